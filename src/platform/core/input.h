// Pointer input as the game reads it: the mouse (position, primary button held, pressed this frame,
// released this frame) and touches (finger id, phase, position). Positions are pixels of the
// drawable area, origin bottom-left, y up.
//
// Backends (the window's event pump, a headless input script) queue raw events during a frame; the
// frame loop applies them in one go when it samples input, so every callback of a frame sees the
// same pointer state. A touch that does not move in a frame is stationary; an ended or cancelled
// touch is listed for the frame of its end and gone in the next. A touch that begins and ends in
// one frame is seen as began in that frame and ended in the next, so no press is lost.
//
// Beyond the pointer, backends report actions (Submit: Enter, Space, a gamepad's A; Back: Escape,
// a gamepad's B or Back; Pause: a gamepad's Start, the window losing focus) and a steering axis
// (keys, d-pad, stick; each component -1..1). An action is down for the frame it was sampled in;
// the first reader that acts on it takes it, so one press does one thing.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include "platform/core/math.h"

namespace fw {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  TouchPhase phase = TouchPhase::Began;
};

enum class InputAction { Submit, Back, Pause };

struct PointerEvent {
  enum class Kind { MouseDown, MouseMove, MouseUp, TouchDown, TouchMove, TouchUp, TouchCancel };
  Kind kind;
  Vector2 position;
  int fingerId = 0;
};

class Input {
 public:
  // ---- what the game reads
  /// Primary button (0) held; other buttons are not tracked.
  bool GetMouseButton(int button) const { return button == 0 && held_; }
  bool GetMouseButtonDown(int button) const { return button == 0 && pressed_; }
  bool GetMouseButtonUp(int button) const { return button == 0 && released_; }
  Vector3 mousePosition() const { return {mouse_.x, mouse_.y, 0.0f}; }
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int index) const { return touches_.at(static_cast<size_t>(index)); }
  /// Whether the pointer (a finger, or the mouse when fingerId < 0) is over an interface control.
  bool IsPointerOverControl(int fingerId = -1) const;
  /// Whether the action was pressed this frame and nobody has taken it yet.
  bool GetActionDown(InputAction a) const { return (down_ & ~taken_ & Bit(a)) != 0; }
  /// Takes this frame's press of the action: true once, for the reader that acts on it.
  bool TakeAction(InputAction a) {
    const bool down = GetActionDown(a);
    taken_ |= Bit(a);
    return down;
  }
  /// Keys, d-pad and stick: x -1 (left) to 1 (right), y -1 (down) to 1 (up).
  Vector2 steer() const { return steer_; }

  // ---- what backends feed
  void Queue(const PointerEvent& e) { queued_.push_back(e); }
  void QueueAction(InputAction a) { queuedActions_ |= Bit(a); }
  /// The steering axis as the backend holds it now (each component clamped to -1..1).
  void SetSteer(Vector2 steer);
  /// When true, the first touch also drives the mouse state (a touch screen's primary pointer).
  void SetTouchDrivesMouse(bool on) { touchDrivesMouse_ = on; }
  /// The interface's test whether a screen point is over a control.
  void SetControlTest(std::function<bool(Vector2)> test) { controlTest_ = std::move(test); }
  /// Applies the queued events; the frame loop calls it once per frame.
  void Sample();

  // ---- what a recorder reads: this frame's events before they are applied
  const std::deque<PointerEvent>& queued() const { return queued_; }
  bool ActionQueued(InputAction a) const { return (queuedActions_ & Bit(a)) != 0; }

 private:
  void ApplyMouse(PointerEvent::Kind kind, Vector2 pos);
  static unsigned Bit(InputAction a) { return 1u << static_cast<unsigned>(a); }

  std::deque<PointerEvent> queued_;
  std::vector<Touch> touches_;
  Vector2 mouse_;
  bool held_ = false, pressed_ = false, released_ = false;
  bool touchDrivesMouse_ = true;
  unsigned queuedActions_ = 0, down_ = 0, taken_ = 0;
  Vector2 steer_;
  std::function<bool(Vector2)> controlTest_;
};

}  // namespace fw
