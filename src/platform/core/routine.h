// Timed routines: C++20 coroutines that run across frames.
//
//   Routine Blink() {
//     co_await WaitForSeconds(0.5f);   // game time
//     light->SetActive(false);
//   }
//   StartRoutine(Blink());             // from a component: runs at once up to the first wait
//
// A routine belongs to the component it was started on and ends when that component's object is
// destroyed or leaves the active part of the hierarchy; disabling the component alone does not stop
// it, and nothing else does. Waits resume in fixed places of the frame (see engine.h):
//   WaitForNextFrame      the next frame's routine pass, after the frame callbacks
//   WaitForEndOfFrame     the end of this frame, after rendering
//   WaitForPhysicsStep    after the next physics step's contact callbacks
//   WaitForSeconds(s)     the first frame at which s seconds of game time have passed
//   WaitForRealSeconds(s) the same in unscaled time
//   co_await handle       when another started routine ends; co_await Sub() starts Sub and waits
// A wait made while resuming from a wait of the same kind is for the next such turn, so a loop can
// never spin inside one frame or one step.
#pragma once

#include <coroutine>
#include <memory>
#include <vector>

#include "platform/core/object.h"

namespace fw {

class Component;
class Routine;

namespace detail {

class Scheduler;

enum class WaitKind { None, NextFrame, EndOfFrame, PhysicsStep, GameSeconds, RealSeconds, Routine };

struct RoutineState;

}  // namespace detail

/// The return type of a timed routine.
class [[nodiscard]] Routine {
 public:
  struct promise_type {
    detail::RoutineState* state = nullptr;
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();

  Handle Release() {
    Handle h = h_;
    h_ = {};
    return h;
  }

  // co_await on a routine that was not started: start it under the awaiting routine's owner and
  // wait until it ends.
  bool await_ready() const noexcept { return false; }
  bool await_suspend(Handle awaiting);
  void await_resume() const noexcept {}

 private:
  explicit Routine(Handle h) : h_(h) {}
  Handle h_;
};

/// A started routine; waitable, and empty once the routine has ended.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<detail::RoutineState> s) : state_(std::move(s)) {}
  bool running() const;

  bool await_ready() const noexcept { return !running(); }
  void await_suspend(Routine::Handle awaiting);
  void await_resume() const noexcept {}

 private:
  std::weak_ptr<detail::RoutineState> state_;
};

namespace detail {

struct RoutineState : std::enable_shared_from_this<RoutineState> {
  Routine::Handle handle;
  Scheduler* scheduler = nullptr;
  Component* owner = nullptr;
  WaitKind wait = WaitKind::None;
  int64_t waitFrame = 0;
  double wakeTime = 0;
  bool running = false;
  bool done = false;
  bool cancelled = false;
  std::vector<std::weak_ptr<RoutineState>> waiters;
};

struct SimpleWait {
  WaitKind kind = WaitKind::None;
  double seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle awaiting) const;
  void await_resume() const noexcept {}
};

}  // namespace detail

/// Resumes in the next frame, after its frame callbacks.
inline detail::SimpleWait WaitForNextFrame() {
  return {detail::WaitKind::NextFrame};
}
/// Resumes at the end of the current frame, after rendering.
inline detail::SimpleWait WaitForEndOfFrame() {
  return {detail::WaitKind::EndOfFrame};
}
/// Resumes after the next physics step (after its contact callbacks).
inline detail::SimpleWait WaitForPhysicsStep() {
  return {detail::WaitKind::PhysicsStep};
}
/// Resumes at the first frame at which `seconds` of game (scaled) time have passed.
inline detail::SimpleWait WaitForSeconds(float seconds) {
  return {detail::WaitKind::GameSeconds, seconds};
}
/// Resumes at the first frame at which `seconds` of real (unscaled) time have passed.
inline detail::SimpleWait WaitForRealSeconds(float seconds) {
  return {detail::WaitKind::RealSeconds, seconds};
}

}  // namespace fw
