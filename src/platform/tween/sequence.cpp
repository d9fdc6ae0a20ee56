// Sequences: tweens, intervals and callbacks placed on one timeline when they are appended
// (joined ones start with the one before), played by moving the timeline's position and bringing
// every entry up to it in order.
#include <algorithm>

#include "platform/core/log.h"
#include "platform/tween/detail/item.h"

namespace fw {

using detail::kSlack;

// A handle that no longer resolves is ignored, and the same handle is returned either way so calls
// can be chained.
Sequence& Sequence::Append(Tween tween) {
  if (owner_ && owner_->Resolve(*this)) owner_->Append(index_, tween, false);
  return *this;
}

Sequence& Sequence::Join(Tween tween) {
  if (owner_ && owner_->Resolve(*this)) owner_->Append(index_, tween, true);
  return *this;
}

namespace {
// Returns `started` unchanged, so callers can warn and skip their edit in one condition.
bool RefuseGrowth(bool started) {
  if (started) Log::Warning("tween: a sequence cannot grow once it has started; ignored");
  return started;
}
}  // namespace

Sequence& Sequence::AppendInterval(float seconds) {
  if (auto* s = owner_ ? owner_->Resolve(*this) : nullptr; s && !RefuseGrowth(s->started)) {
    // A tween joined next starts with the interval, not after it: at length 2, an interval of 1
    // gives lastAt 2 and length 3, so Join places at 2 and Append at 3.
    s->lastAt = s->length;
    s->length += std::max(0.0f, seconds);
  }
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
  if (auto* s = owner_ ? owner_->Resolve(*this) : nullptr; s && !RefuseGrowth(s->started)) {
    Tweens::Item::Entry e;
    // lastAt stays as it was, so a later Join still lines up with the tween or interval before the
    // callback.
    e.at = s->length;
    e.call = std::move(callback);
    s->entries.push_back(std::move(e));
  }
  return *this;
}

Sequence Tweens::NewSequence() {
  const uint32_t index = AcquireSlot();
  Item& s = *items_[index];
  s.inUse = true;
  s.kind = Kind::Sequence;
  s.ease = Ease::Linear;
  running_.push_back(index);
  return Sequence(this, index, s.generation);
}

void Tweens::Append(uint32_t sequence, const Tween& tween, bool join) {
  Item& s = *items_[sequence];
  if (tween.owner_ != this || !Resolve(tween) || tween.index_ == sequence) return;
  const uint32_t child = tween.index_;
  Item& c = *items_[child];
  if (s.started) {
    Log::Warning("tween: a sequence cannot grow once it has started; the tween plays on its own");
    return;
  }
  if (c.parent != kNone || c.started || c.elapsed > 0) {
    Log::Warning("tween: only a tween that has not started and is in no sequence can join one");
    return;
  }
  // Refuses a child that already contains this sequence; the parent links would form a loop and
  // Goto would recurse without end.
  for (uint32_t p = sequence; p != kNone; p = items_[p]->parent)
    if (p == child) return;
  if (c.speed > 0) {
    Log::Warning("tween: a speed-based tween inside a sequence plays for its given duration");
    c.speed = 0;
  }
  // From here only the parent's Goto moves the child; left in running_ it would be advanced twice.
  if (auto it = std::find(running_.rbegin(), running_.rend(), child); it != running_.rend())
    running_.erase(std::next(it).base());
  c.parent = sequence;
  const double at = join ? s.lastAt : s.length;
  s.lastAt = at;
  // With length 2, a tween joined at 1.5 with delay 0.5 and duration 1 extends the sequence to 3;
  // a shorter one leaves it at 2.
  s.length = std::max(s.length, at + c.delay + c.span());
  Item::Entry e;
  e.child = child;
  e.at = at;
  s.entries.push_back(std::move(e));
}

void Tweens::AdvanceSequence(uint32_t index, double dt) {
  Item& s = *items_[index];
  s.elapsed += dt;
  if (s.elapsed + kSlack < s.delay) return;
  s.started = true;
  const double local = s.elapsed - s.delay;
  // A zero-length sequence always ends here, so the division below never sees a zero length.
  const bool end = local + kSlack >= s.length;
  Goto(index, end ? s.length : Evaluate(s.ease, static_cast<float>(local / s.length)) * s.length);
  if (end && !s.dead) Finish(index);
}

void Tweens::Goto(uint32_t index, double position) {
  Item& s = *items_[index];
  s.started = true;
  s.busy = true;
  for (size_t i = 0; i < s.entries.size(); ++i) {
    if (s.dead) break;
    // A callback earlier in this pass may have asked for completion; the remaining entries then
    // run to their ends.
    if (s.completeRequested) position = s.length;
    Item::Entry& e = s.entries[i];
    if (e.done) continue;
    if (e.child == kNone) {
      if (position + kSlack < e.at) continue;
      e.done = true;
      auto call = e.call;  // a copy: the callback may end this sequence
      if (call) call();
      continue;
    }
    Item& c = *items_[e.child];
    const double local = position - e.at - c.delay;
    if (local + kSlack < 0) continue;
    // One lost target ends the whole tree from its outermost sequence, not just this entry.
    if (!TargetAlive(c)) {
      s.busy = false;
      KillNow(RootOf(index));
      return;
    }
    if (!c.started) Start(c);
    const bool end = local + kSlack >= c.span();
    if (c.kind == Kind::Sequence) {
      Goto(e.child,
           end ? c.length : Evaluate(c.ease, static_cast<float>(local / c.length)) * c.length);
      if (c.dead) {  // ended with one of its targets, and this sequence with it
        s.busy = false;
        return;
      }
    } else {
      Apply(c, end ? 1.0f : static_cast<float>(local / c.duration));
    }
    if (end) {
      // Marked done before the callback runs, so a further pass skips this entry and cannot report
      // its completion twice.
      e.done = true;
      auto callback = std::move(c.onComplete);
      c.onComplete = nullptr;
      if (callback) callback();
    }
  }
  s.busy = false;
  // Entries passed before the request may still be partway, so a second pass takes them to the
  // end; done ones are skipped.
  if (s.completeRequested && !s.dead && s.parent == kNone) {
    s.completeRequested = false;
    Goto(index, s.length);
    if (!s.dead) Finish(index);
  }
}

}  // namespace fw
