/*
 * Each poll reads either the first touch or, with no touch down, the primary mouse button, and
 * hands the position to the matching callback. Touches arrive with their phase; for the mouse the
 * phase is worked out from two values kept between polls, the held flag and the previous position.
 */
#include "flow/user_input.h"

namespace fuseway {

// Leaves controlStationary empty; Call skips an empty callback.
UserInput::UserInput(fw::Engine& engine, Callback start, Callback move, Callback end)
    : controlStart(std::move(start)),
      controlMove(std::move(move)),
      controlEnd(std::move(end)),
      engine_(engine) {}

UserInput::UserInput(fw::Engine& engine, Callback start, Callback move, Callback stationary,
                     Callback end)
    : controlStart(std::move(start)),
      controlMove(std::move(move)),
      controlStationary(std::move(stationary)),
      controlEnd(std::move(end)),
      engine_(engine) {}

void UserInput::UserControl(bool isMask) {
  const fw::Input& input = engine_.input();
  if (input.touchCount() > 0) {
    const fw::Touch& touch = input.GetTouch(0);
    if (isMask && input.IsPointerOverControl(touch.fingerId)) return;
    switch (touch.phase) {
      case fw::TouchPhase::Began:
        Call(controlStart, touch.position);
        break;
      case fw::TouchPhase::Moved:
        Call(controlMove, touch.position);
        break;
      case fw::TouchPhase::Stationary:
        Call(controlStationary, touch.position);
        break;
      case fw::TouchPhase::Ended:
        Call(controlEnd, touch.position);
        break;
      case fw::TouchPhase::Canceled:
        break;
    }
    return;
  }

  const fw::Vector3 m = input.mousePosition();
  const fw::Vector2 m2(m.x, m.y);
  if (input.GetMouseButton(0)) {
    if (!(isMask && input.IsPointerOverControl())) {
      // Start fires once per hold, and the same poll goes on to report stationary or move as well.
      if (!moving) {
        moving = true;
        Call(controlStart, m2);
      }
      // Distance since the last poll, not since the press: with threshold 1, a shift of (0.6, 0)
      // is stationary and (3, 4), length 5, is a move.
      if (fw::Vector3::Distance(m, prevPos) < threshold)
        Call(controlStationary, m2);
      else
        Call(controlMove, m2);
    }
  } else if (input.GetMouseButtonUp(0)) {
    if (!(isMask && input.IsPointerOverControl())) {
      moving = false;
      Call(controlEnd, m2);
    }
  }
  prevPos = m;
}

}  // namespace fuseway
