// The pointer as the frame's callbacks and as the physics steps see it, from one stream of events.
#include "platform/core/input.h"

#include <algorithm>

namespace fw {

namespace {
// A step that falls due exactly on an event's time sees the event (times are sums of floats).
constexpr double kTimeSlack = 1e-9;

bool IsMove(const PointerEvent& e) {
  return e.kind == PointerEvent::Kind::MouseMove || e.kind == PointerEvent::Kind::TouchMove;
}
bool IsMouse(const PointerEvent& e) {
  using K = PointerEvent::Kind;
  return e.kind == K::MouseDown || e.kind == K::MouseMove || e.kind == K::MouseUp;
}
bool SamePointer(const PointerEvent& a, const PointerEvent& b) {
  return IsMouse(a) == IsMouse(b) && (IsMouse(a) || a.fingerId == b.fingerId);
}
}  // namespace

bool Input::IsPointerOverControl(int fingerId) const {
  if (!controlTest_) return false;
  const PointerState& v = view();
  if (fingerId >= 0) {
    for (const Touch& t : v.touches)
      if (t.fingerId == fingerId) return controlTest_(t.position);
    return false;
  }
  return controlTest_(v.mouse);
}

void Input::PointerState::ApplyMouse(PointerEvent::Kind kind, Vector2 pos) {
  mouse = pos;
  if (kind == PointerEvent::Kind::MouseDown) {
    if (!held) pressed = true;
    held = true;
  } else if (kind == PointerEvent::Kind::MouseUp) {
    if (held) released = true;
    held = false;
  }
}

void Input::PointerState::BeginPoll() {
  pressed = released = false;
  std::erase_if(touches, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (Touch& t : touches) t.phase = TouchPhase::Stationary;
}

bool Input::PointerState::Apply(const PointerEvent& e, bool touchDrivesMouse) {
  using K = PointerEvent::Kind;
  if (IsMouse(e)) {
    ApplyMouse(e.kind, e.position);
    return true;
  }
  auto it = std::find_if(touches.begin(), touches.end(),
                         [&](const Touch& t) { return t.fingerId == e.fingerId; });
  const bool primary = touches.empty() || (it == touches.begin());
  if (e.kind == K::TouchDown) {
    if (it != touches.end()) return false;  // that finger ended in this poll: begin again next
    touches.push_back({e.fingerId, e.position, TouchPhase::Began});
    if (touchDrivesMouse && primary) ApplyMouse(K::MouseDown, e.position);
  } else if (it == touches.end()) {
    // Move or end of a finger we never saw go down: nothing to report.
  } else if (e.kind == K::TouchMove) {
    if (it->phase == TouchPhase::Ended || it->phase == TouchPhase::Canceled) return false;
    it->position = e.position;
    if (it->phase == TouchPhase::Stationary) it->phase = TouchPhase::Moved;
    if (touchDrivesMouse && primary) ApplyMouse(K::MouseMove, e.position);
  } else {
    if (it->phase == TouchPhase::Began) return false;  // keep the began phase visible for a poll
    if (it->phase == TouchPhase::Ended || it->phase == TouchPhase::Canceled) return false;
    it->position = e.position;
    it->phase = e.kind == K::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
    if (touchDrivesMouse && primary) ApplyMouse(K::MouseUp, e.position);
  }
  return true;
}

std::optional<Vector2> Input::PointerState::PositionOf(const PointerEvent& e) const {
  using K = PointerEvent::Kind;
  if (e.kind == K::MouseMove) return mouse;
  if (e.kind != K::TouchMove) return std::nullopt;
  for (const Touch& t : touches)
    if (t.fingerId == e.fingerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
      return t.position;
  return std::nullopt;
}

bool Input::IsPress(const PointerEvent& e) {
  return e.kind == PointerEvent::Kind::MouseDown || e.kind == PointerEvent::Kind::TouchDown;
}

void Input::FoldStopped(const PointerEvent& e, double time) {
  stoppedTail_ = std::min(stoppedTail_, stepWaiting_.size());
  // The last event of the tail that is `e`'s pointer's and `which` accepts, else end().
  const auto lastOf = [&](auto&& which) {
    const auto tail = stepWaiting_.end() - static_cast<std::ptrdiff_t>(stoppedTail_);
    for (auto it = stepWaiting_.end(); it != tail;)
      if (--it; SamePointer(it->event, e) && which(it->event)) return it;
    return stepWaiting_.end();
  };
  PointerEvent kept = e;
  if (!IsPress(e) && !IsMove(e)) {
    // A press of this stopped time and its release are the interface's tap: neither is news for
    // the steps, nor are the moves between them. The mouse keeps its place.
    if (const auto down = lastOf(IsPress); down != stepWaiting_.end()) {
      const auto gone = std::remove_if(
          down, stepWaiting_.end(), [&](const TimedEvent& t) { return SamePointer(t.event, e); });
      stoppedTail_ -= static_cast<size_t>(stepWaiting_.end() - gone);
      stepWaiting_.erase(gone, stepWaiting_.end());
      if (!IsMouse(e)) return;
      kept.kind = PointerEvent::Kind::MouseMove;
    }
  }
  if (IsMove(kept)) {
    // Only where it went matters: no time passed since its press or its last move.
    const auto last = lastOf([](const PointerEvent&) { return true; });
    if (last != stepWaiting_.end() && (IsMove(last->event) || IsPress(last->event))) {
      last->event.position = kept.position;
      return;
    }
  }
  stepWaiting_.push_back({kept, time});
  ++stoppedTail_;
}

bool Input::IsRelease(const PointerEvent& e) {
  return e.kind == PointerEvent::Kind::MouseUp || e.kind == PointerEvent::Kind::TouchUp ||
         e.kind == PointerEvent::Kind::TouchCancel;
}

void Input::SetSteer(Vector2 steer) {
  steerHeld_ = {Mathf::Clamp(steer.x, -1.0f, 1.0f), Mathf::Clamp(steer.y, -1.0f, 1.0f)};
}

void Input::Sample(double from, double to, bool stopped) {
  down_ = queuedActions_;
  queuedActions_ = taken_ = 0;
  steer_ = steerHeld_;

  // The steps' copy, each event at its time in the frame. Without the backend's time, a press or
  // a release counts from the frame's start (the steps of the frame that sampled it see it) and
  // the moves are spread over the frame, the last at its end; the order stays as it came.
  // While time stands still, only the net effect is kept, so the queue stays short however long
  // the pause.
  const size_t n = queued_.size();
  double last = from;
  if (!stopped) stoppedTail_ = 0;
  for (size_t i = 0; i < n; ++i) {
    const PointerEvent& e = queued_[i];
    if (stopped) {
      FoldStopped(e, from);
      continue;
    }
    const double at = e.at >= 0   ? std::min<double>(e.at, 1.0)
                      : IsMove(e) ? static_cast<double>(i + 1) / static_cast<double>(n)
                                  : 0.0;
    last = std::max(last, from + at * (to - from));
    stepWaiting_.push_back({e, last});
  }
  // The pointer stood still until this frame's time began, as far as the steps can know.
  stepKnownAt_ = std::max(stepKnownAt_, from);
  if (steerSpans_.empty()) steerFrom_ = from;
  if (to > from) steerSpans_.push_back({to, steer_});

  frame_.BeginPoll();
  frameWaiting_.insert(frameWaiting_.end(), queued_.begin(), queued_.end());
  queued_.clear();
  while (!frameWaiting_.empty() && frame_.Apply(frameWaiting_.front(), touchDrivesMouse_))
    frameWaiting_.pop_front();
}

void Input::BeginStep(double at, double length) {
  inStep_ = true;
  step_.BeginPoll();
  bool ended = false;
  while (!stepWaiting_.empty() && stepWaiting_.front().time <= at + kTimeSlack) {
    const TimedEvent& next = stepWaiting_.front();
    if (!step_.Apply(next.event, touchDrivesMouse_)) break;
    stepKnownAt_ = std::max(stepKnownAt_, next.time);
    ended = IsPress(next.event) || IsRelease(next.event);
    stepWaiting_.pop_front();
    // The step reads where it went down, or where it was lifted (so a lift and a press elsewhere
    // are never read as one move between them); the rest is for the next step.
    if (ended) break;
  }
  // A move under way: as far along as this step's time has come.
  if (!ended && !stepWaiting_.empty()) {
    const TimedEvent& next = stepWaiting_.front();
    if (next.time > at + kTimeSlack && next.time > stepKnownAt_) {
      if (const std::optional<Vector2> now = step_.PositionOf(next.event)) {
        const double t = std::clamp((at - stepKnownAt_) / (next.time - stepKnownAt_), 0.0, 1.0);
        PointerEvent partial = next.event;
        partial.position = Vector2::Lerp(*now, next.event.position, static_cast<float>(t));
        step_.Apply(partial, touchDrivesMouse_);
        stepKnownAt_ = std::max(stepKnownAt_, at);
      }
    }
  }

  // The axis averaged over the step, from the values each frame held it at.
  const double start = at - length;
  Vector2 sum;
  double from = steerFrom_;
  for (const SteerSpan& s : steerSpans_) {
    const double overlap = std::min(s.end, at) - std::max(from, start);
    if (overlap > 0) sum += s.value * static_cast<float>(overlap);
    from = s.end;
  }
  if (at > from && !steerSpans_.empty())
    sum += steerSpans_.back().value * static_cast<float>(at - std::max(from, start));
  stepSteer_ = length > 0 ? sum / static_cast<float>(length) : steer_;
  while (!steerSpans_.empty() && steerSpans_.front().end <= at + kTimeSlack) {
    steerFrom_ = steerSpans_.front().end;
    steerSpans_.pop_front();
  }
}

}  // namespace fw
