// The engine's routine scheduler: queues of suspended routines by the kind of wait.
#pragma once

#include <memory>
#include <vector>

#include "platform/core/routine.h"
#include "platform/core/time.h"

namespace fw::detail {

class Scheduler {
 public:
  explicit Scheduler(const Time& time) : time_(time) {}
  ~Scheduler();

  /// Adopts a coroutine owned by `owner` and runs it up to its first wait.
  std::shared_ptr<RoutineState> Start(Routine::Handle handle, Component* owner);
  void Enqueue(RoutineState& state, WaitKind kind, double seconds);
  void WaitOn(RoutineState& waiter, RoutineState& target);
  /// Ends a routine: now if it is suspended, or as soon as it suspends if it is running.
  void Cancel(RoutineState& state);

  void ResumeFrameWaits();
  void ResumeEndOfFrameWaits();
  void ResumePhysicsStepWaits();

 private:
  void Resume(const std::shared_ptr<RoutineState>& state);
  void Finish(const std::shared_ptr<RoutineState>& state);
  static void Destroy(RoutineState& state);

  const Time& time_;
  std::vector<std::shared_ptr<RoutineState>> frameQueue_;
  std::vector<std::shared_ptr<RoutineState>> endQueue_;
  std::vector<std::shared_ptr<RoutineState>> physicsQueue_;
};

}  // namespace fw::detail
