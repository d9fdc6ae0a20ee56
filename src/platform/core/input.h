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
// Inside a physics step the same calls read the pointer as of that step instead: each event has a
// time in the frame it was sampled in (the backend's; else a press or release counts from the
// frame's start and the moves are spread evenly over it), and a step sees the events up to its own
// time, pressed and released since the previous step, and a move under way as far as it got by
// then. So every press, move and release reaches the steps exactly once whether a frame runs no
// step or several, and a frame's motion is shared among its steps by their times. A press or a
// release ends what a step sees: the step reads where it went down or was lifted, and what followed
// waits for the next step (so a press and its release between two steps are a press at one and a
// release at the next, and a lift and a press elsewhere are never one step's move). The steering
// axis inside a step is its average over the step's time.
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
  /// When it happened in the frame that samples it: 0 at the previous frame, 1 at this one.
  /// Negative when the backend cannot tell: a press or release then counts from the frame's
  /// start, and the frame's moves are spread evenly over it.
  float at = -1;
};

class Input {
 public:
  // ---- what the game reads
  /// Primary button (0) held; other buttons are not tracked.
  bool GetMouseButton(int button) const { return button == 0 && view().held; }
  bool GetMouseButtonDown(int button) const { return button == 0 && view().pressed; }
  bool GetMouseButtonUp(int button) const { return button == 0 && view().released; }
  Vector3 mousePosition() const { return {view().mouse.x, view().mouse.y, 0.0f}; }
  int touchCount() const { return static_cast<int>(view().touches.size()); }
  const Touch& GetTouch(int index) const { return view().touches.at(static_cast<size_t>(index)); }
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
  /// Keys, d-pad and stick: x -1 (left) to 1 (right), y -1 (down) to 1 (up); inside a physics
  /// step, its average over the step.
  Vector2 steer() const { return inStep_ ? stepSteer_ : steer_; }

  // ---- what backends feed
  void Queue(const PointerEvent& e) { queued_.push_back(e); }
  void QueueAction(InputAction a) { queuedActions_ |= Bit(a); }
  /// The steering axis as the backend holds it now (each component clamped to -1..1).
  void SetSteer(Vector2 steer);
  /// When true, the first touch also drives the mouse state (a touch screen's primary pointer).
  void SetTouchDrivesMouse(bool on) { touchDrivesMouse_ = on; }
  /// The interface's test whether a screen point is over a control.
  void SetControlTest(std::function<bool(Vector2)> test) { controlTest_ = std::move(test); }
  /// Applies the queued events; the frame loop calls it once per frame, once the frame's time is
  /// known: it covers the game time from `from` to `to`. `stopped`: the game's time stands still
  /// (a time scale of 0, a pause), so the pointer is the interface's alone: the steps after it
  /// see no press or release of that time, only where the pointer ended up (a change of held or
  /// not is then a press or a release at the next step).
  void Sample(double from, double to, bool stopped = false);
  void Sample() { Sample(0, 0); }
  /// The frame loop, around each physics step that ends at game time `at` and lasts `length`:
  /// the calls above then read the pointer as of that step.
  void BeginStep(double at, double length);
  void EndStep() { inStep_ = false; }

  // ---- what a recorder reads: this frame's events before they are applied
  const std::deque<PointerEvent>& queued() const { return queued_; }
  bool ActionQueued(InputAction a) const { return (queuedActions_ & Bit(a)) != 0; }

 private:
  /// The pointer as one kind of reader sees it: the frame's callbacks, or the physics steps.
  struct PointerState {
    std::vector<Touch> touches;
    Vector2 mouse;
    bool held = false, pressed = false, released = false;
    /// Starts a new poll: presses and releases are news for one poll only.
    void BeginPoll();
    /// Applies one event; false when it has to wait for the next poll (a finger that ends and
    /// goes down again, or ends as it begins, is seen over two polls).
    bool Apply(const PointerEvent& e, bool touchDrivesMouse);
    void ApplyMouse(PointerEvent::Kind kind, Vector2 pos);
    /// Where the pointer that `e` moves is now (a finger's, or the mouse's).
    std::optional<Vector2> PositionOf(const PointerEvent& e) const;
  };
  struct TimedEvent {
    PointerEvent event;
    double time = 0;  // game time
  };
  struct SteerSpan {
    double end = 0;  // the axis held this value from the previous span's end to this one
    Vector2 value;
  };
  const PointerState& view() const { return inStep_ ? step_ : frame_; }
  static bool IsPress(const PointerEvent& e);
  /// Queues `e`, sampled while time stood still, for the steps as its net effect on what the steps
  /// will see: a release undoes its pointer's press of that time, a move replaces the one before.
  void FoldStopped(const PointerEvent& e, double time);
  static bool IsRelease(const PointerEvent& e);
  static unsigned Bit(InputAction a) { return 1u << static_cast<unsigned>(a); }

  std::deque<PointerEvent> queued_;
  PointerState frame_;
  std::deque<PointerEvent> frameWaiting_;  // what the frame view saw begin or end: next frame
  PointerState step_;
  std::deque<TimedEvent> stepWaiting_;
  size_t stoppedTail_ = 0;  // how many of stepWaiting_'s last events came while time stood still
  double stepKnownAt_ = 0;  // the game time at which the steps' pointer position holds
  bool inStep_ = false;
  bool touchDrivesMouse_ = true;
  unsigned queuedActions_ = 0, down_ = 0, taken_ = 0;
  Vector2 steerHeld_;  // as the backend holds it now
  Vector2 steer_;      // as the frame sampled it
  Vector2 stepSteer_;
  std::deque<SteerSpan> steerSpans_;
  double steerFrom_ = 0;  // the start of the first span
  std::function<bool(Vector2)> controlTest_;
};

}  // namespace fw
