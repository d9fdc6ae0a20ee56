/*
 * Turns the events queued during a frame into pointer, touch and action state that then holds
 * until the next Sample. Events are applied in arrival order; one that would overwrite a touch
 * phase the game has yet to see stops the loop, so it and everything behind it wait a frame. While
 * touchDrivesMouse_ is on, the first listed finger's events also go through ApplyMouse.
 */
#include "platform/core/input.h"

#include <algorithm>

namespace fw {

// False until a control test is set, and for a finger that is not in the touch list.
bool Input::IsPointerOverControl(int fingerId) const {
  if (!controlTest_) return false;
  if (fingerId >= 0) {
    for (const Touch& t : touches_)
      if (t.fingerId == fingerId) return controlTest_(t.position);
    return false;
  }
  return controlTest_(mouse_);
}

void Input::ApplyMouse(PointerEvent::Kind kind, Vector2 pos) {
  mouse_ = pos;
  if (kind == PointerEvent::Kind::MouseDown) {
    // Only a change of held_ counts, so a repeated MouseDown is not a second press. Down and up in
    // one frame leave pressed_ and released_ both true and held_ false.
    if (!held_) pressed_ = true;
    held_ = true;
  } else if (kind == PointerEvent::Kind::MouseUp) {
    if (held_) released_ = true;
    held_ = false;
  }
}

void Input::SetSteer(Vector2 steer) {
  steer_ = {Mathf::Clamp(steer.x, -1.0f, 1.0f), Mathf::Clamp(steer.y, -1.0f, 1.0f)};
}

void Input::Sample() {
  pressed_ = released_ = false;
  down_ = queuedActions_;
  queuedActions_ = taken_ = 0;
  std::erase_if(touches_, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (Touch& t : touches_) t.phase = TouchPhase::Stationary;

  while (!queued_.empty()) {
    const PointerEvent e = queued_.front();
    using K = PointerEvent::Kind;
    if (e.kind == K::MouseDown || e.kind == K::MouseMove || e.kind == K::MouseUp) {
      ApplyMouse(e.kind, e.position);
      queued_.pop_front();
      continue;
    }
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [&](const Touch& t) { return t.fingerId == e.fingerId; });
    // Worked out before push_back, which may invalidate the iterator. A finger that ended last
    // frame is already gone, so it does not block a new first finger.
    const bool primary = touches_.empty() || (it == touches_.begin());
    if (e.kind == K::TouchDown) {
      if (it != touches_.end()) break;  // that finger ended this frame: begin again next frame
      touches_.push_back({e.fingerId, e.position, TouchPhase::Began});
      if (touchDrivesMouse_ && primary) ApplyMouse(K::MouseDown, e.position);
    } else if (it == touches_.end()) {
      // Move or end of a finger we never saw go down: nothing to report.
    } else if (e.kind == K::TouchMove) {
      if (it->phase == TouchPhase::Ended || it->phase == TouchPhase::Canceled) break;
      it->position = e.position;
      if (it->phase == TouchPhase::Stationary) it->phase = TouchPhase::Moved;
      if (touchDrivesMouse_ && primary) ApplyMouse(K::MouseMove, e.position);
    } else {
      if (it->phase == TouchPhase::Began) break;  // keep the began phase visible for one frame
      if (it->phase == TouchPhase::Ended || it->phase == TouchPhase::Canceled) break;
      it->position = e.position;
      it->phase = e.kind == K::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
      if (touchDrivesMouse_ && primary) ApplyMouse(K::MouseUp, e.position);
    }
    queued_.pop_front();
  }
}

}  // namespace fw
