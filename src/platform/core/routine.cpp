// Routine scheduling. Each queue is swapped out before it is resumed, so waits made during a pass
// land in the next pass; frame waits also remember the frame they were made in, so a wait made
// before this frame's routine pass still lasts until the next frame.
#include <cstdio>
#include <exception>
#include <utility>

#include "platform/core/detail/scheduler.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace fw {

void Routine::promise_type::unhandled_exception() {
  // Game code raises no errors; an exception escaping a routine is a programming fault.
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("routine: uncaught exception: ") + e.what());
  } catch (...) {
    Log::Error("routine: uncaught exception");
  }
  std::terminate();
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

bool Routine::await_suspend(Handle awaiting) {
  detail::RoutineState* parent = awaiting.promise().state;
  auto child = parent->scheduler->Start(Release(), parent->owner);
  if (!child || child->done) return false;  // finished at once: carry on without suspending
  parent->scheduler->WaitOn(*parent, *child);
  return true;
}

bool RoutineHandle::running() const {
  auto s = state_.lock();
  return s && !s->done;
}

void RoutineHandle::await_suspend(Routine::Handle awaiting) {
  detail::RoutineState* parent = awaiting.promise().state;
  parent->scheduler->WaitOn(*parent, *state_.lock());
}

namespace detail {

void SimpleWait::await_suspend(Routine::Handle awaiting) const {
  RoutineState* s = awaiting.promise().state;
  s->scheduler->Enqueue(*s, kind, seconds);
}

Scheduler::~Scheduler() {
  for (auto* q : {&frameQueue_, &endQueue_, &physicsQueue_})
    for (auto& s : *q) Destroy(*s);
}

std::shared_ptr<RoutineState> Scheduler::Start(Routine::Handle handle, Component* owner) {
  if (!handle) return nullptr;
  auto state = std::make_shared<RoutineState>();
  state->handle = handle;
  state->scheduler = this;
  state->owner = owner;
  handle.promise().state = state.get();
  auto& owned = owner->routines_;
  std::erase_if(owned, [](const auto& r) { return r->done; });
  owned.push_back(state);
  Resume(state);
  return state;
}

void Scheduler::Enqueue(RoutineState& s, WaitKind kind, double seconds) {
  s.wait = kind;
  s.waitFrame = time_.frameCount;
  switch (kind) {
    case WaitKind::NextFrame:
      frameQueue_.push_back(s.shared_from_this());
      break;
    case WaitKind::GameSeconds:
      s.wakeTime = time_.time + seconds;
      frameQueue_.push_back(s.shared_from_this());
      break;
    case WaitKind::RealSeconds:
      s.wakeTime = time_.unscaledTime + seconds;
      frameQueue_.push_back(s.shared_from_this());
      break;
    case WaitKind::EndOfFrame:
      endQueue_.push_back(s.shared_from_this());
      break;
    case WaitKind::PhysicsStep:
      physicsQueue_.push_back(s.shared_from_this());
      break;
    case WaitKind::None:
    case WaitKind::Routine:
      break;
  }
}

void Scheduler::WaitOn(RoutineState& waiter, RoutineState& target) {
  waiter.wait = WaitKind::Routine;
  target.waiters.push_back(waiter.weak_from_this());
}

void Scheduler::Cancel(RoutineState& s) {
  if (s.done) return;
  s.cancelled = true;
  if (s.running) return;  // Resume() finishes it once it suspends
  Finish(s.shared_from_this());
}

void Scheduler::Resume(const std::shared_ptr<RoutineState>& s) {
  if (s->done || s->cancelled) return;
  s->wait = WaitKind::None;
  s->running = true;
  s->handle.resume();
  s->running = false;
  if (s->handle.done() || s->cancelled) Finish(s);
}

void Scheduler::Destroy(RoutineState& s) {
  if (s.handle) {
    s.handle.destroy();
    s.handle = {};
  }
  s.done = true;
}

void Scheduler::Finish(const std::shared_ptr<RoutineState>& s) {
  Destroy(*s);
  auto waiters = std::move(s->waiters);
  for (auto& w : waiters) {
    auto waiter = w.lock();
    if (!waiter || waiter->done || waiter->wait != WaitKind::Routine) continue;
    if (s->cancelled) {
      // Ended from outside (a deactivation inside some callback): pick the waiter up at the next
      // routine pass rather than running its code in the middle of that callback.
      waiter->wait = WaitKind::NextFrame;
      waiter->waitFrame = -1;
      frameQueue_.push_back(waiter);
    } else {
      Resume(waiter);
    }
  }
}

void Scheduler::ResumeFrameWaits() {
  auto pending = std::exchange(frameQueue_, {});
  std::vector<std::shared_ptr<RoutineState>> keep;
  constexpr double kSlack = 1e-6;  // time is a sum of frame lengths; forgive its rounding
  for (auto& s : pending) {
    if (s->done) continue;
    bool ready = s->waitFrame < time_.frameCount;
    if (ready && s->wait == WaitKind::GameSeconds) ready = time_.time + kSlack >= s->wakeTime;
    if (ready && s->wait == WaitKind::RealSeconds)
      ready = time_.unscaledTime + kSlack >= s->wakeTime;
    if (ready)
      Resume(s);
    else
      keep.push_back(std::move(s));
  }
  keep.insert(keep.end(), frameQueue_.begin(), frameQueue_.end());
  frameQueue_ = std::move(keep);
}

void Scheduler::ResumeEndOfFrameWaits() {
  auto pending = std::exchange(endQueue_, {});
  for (auto& s : pending) Resume(s);
}

void Scheduler::ResumePhysicsStepWaits() {
  auto pending = std::exchange(physicsQueue_, {});
  for (auto& s : pending) Resume(s);
}

}  // namespace detail
}  // namespace fw
