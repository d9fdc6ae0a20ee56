// The tween module: storage of tweens in reusable slots and their frame-by-frame advance.
// Easing curves are in ease.cpp, shakes in shake.cpp, sequences in sequence.cpp.
//
// Ending a tween (kill, completion, a destroyed target) only marks it dead; slots are freed when
// the module compacts its list at the start and end of its frame pass. A callback may therefore
// kill, complete or make any tween, the one being advanced included, without pulling memory out
// from under the pass. Tweens made during the pass wait for the next frame.
#include "platform/tween/tween.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/text.h"
#include "platform/tween/detail/item.h"

namespace fw {

using detail::kSlack;

namespace {

// Interpolates along the arc between two unit quaternions. Both branches normalize the result, and
// t may lie outside 0 to 1 for eases that overshoot.
Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  // b is already on a's side of the sphere (the shortest way); overshooting eases extrapolate.
  const float c = Mathf::Clamp(Quaternion::Dot(a, b), -1.0f, 1.0f);
  // Near-equal rotations are blended linearly, because sin(theta) goes to zero as they meet and
  // the division below would blow up. At 0.9995 theta is about 0.032 radians, where arc and chord
  // hardly differ.
  if (c > 0.9995f) {
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                      a.w + (b.w - a.w) * t}
        .normalized();
  }
  const float theta = std::acos(c);
  const float s = std::sin(theta);
  // The weights are not limited to 0 to 1. With theta at 90 degrees and t = 1.1, wa is sin(-9°) =
  // -0.156 and wb is sin(99°) = 0.988, which carries the result past b.
  const float wa = std::sin((1 - t) * theta) / s;
  const float wb = std::sin(t * theta) / s;
  return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb,
                    a.w * wa + b.w * wb}
      .normalized();
}

Vector3 ToVector3(const float* v) {
  return {v[0], v[1], v[2]};
}
void FromVector3(Vector3 v, float* out) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

}  // namespace

// ---- handles

Tween& Tween::SetEase(Ease ease) {
  // The setters look their tween up through Resolve, so on an empty or outdated handle they do
  // nothing and can still be chained. Ease::Default is replaced by the module's default here, so a
  // later SetDefaultEase does not change this tween.
  if (auto* t = owner_ ? owner_->Resolve(*this) : nullptr)
    t->ease = ease == Ease::Default ? owner_->defaultEase_ : ease;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (auto* t = owner_ ? owner_->Resolve(*this) : nullptr) {
    // AdvanceTween subtracts the delay from the elapsed time on every frame, so changing it after
    // the start would make the tween jump.
    if (t->parent != Tweens::kNone || t->started) {
      Log::Warning("tween: a delay is set before the tween starts or joins a sequence; ignored");
      return *this;
    }
    t->delay = std::max(0.0f, seconds);
  }
  return *this;
}

Tween& Tween::SetSpeed(float unitsPerSecond) {
  if (auto* t = owner_ ? owner_->Resolve(*this) : nullptr) {
    if (t->kind == Tweens::Kind::Shake || t->kind == Tweens::Kind::Sequence) {
      Log::Warning("tween: shakes and sequences cannot be speed-based; speed ignored");
    } else if (t->parent != Tweens::kNone || t->started) {
      Log::Warning("tween: a speed is set before the tween starts or joins a sequence; ignored");
    } else if (!(unitsPerSecond > 0)) {
      // Written as a negated comparison so that NaN is refused along with zero and negative
      // speeds.
      Log::Warning("tween: a speed must be above zero; speed ignored");
    } else {
      // Only stored here: Start turns it into a duration once the distance is known, replacing the
      // duration the tween was made with.
      t->speed = unitsPerSecond;
    }
  }
  return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
  if (auto* t = owner_ ? owner_->Resolve(*this) : nullptr) t->unscaled = unscaled;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  // Holds a single callback, so a second call replaces the first. Finish runs it; a killed tween
  // never does.
  if (auto* t = owner_ ? owner_->Resolve(*this) : nullptr) t->onComplete = std::move(callback);
  return *this;
}

bool Tween::IsAlive() const {
  return owner_ && owner_->Resolve(*this) != nullptr;
}

void Tween::Kill() {
  // Acts on the outermost sequence: killing the handle of a tween inside a sequence ends that
  // whole sequence, not just the one step.
  if (owner_ && owner_->Resolve(*this)) owner_->KillNow(owner_->RootOf(index_));
}

void Tween::Complete() {
  if (owner_ && owner_->Resolve(*this)) owner_->CompleteNow(owner_->RootOf(index_));
}

// ---- the module

Tweens& InstallTweens(Engine& engine) {
  // The ease used when the project file cannot be read or parsed, has no defaultEase key, or names
  // something unusable. Only the last case is logged here.
  Ease ease = Ease::OutQuad;
  const auto file = engine.assetsDir() / "project.json";
  // Not a regular file, or no JSON: the app reports that project file itself.
  const Result<std::string> text = ReadRegularFile(file);
  const Result<Json> parsed = text.ok() ? ParseJsonText(*text, kRecordJsonDepth) : text.status();
  if (parsed.ok()) {
    const Json& doc = *parsed;
    if (doc.is_object() && doc.contains("defaultEase")) {
      const Json& value = doc["defaultEase"];
      const auto named = value.is_string() ? EaseFromName(value.get<std::string>()) : std::nullopt;
      // The name of Ease::Default itself is refused too, as the default cannot refer to itself.
      if (named && *named != Ease::Default) {
        ease = *named;
      } else {
        Log::Error(
            "tween: " + file.string() + ": defaultEase " + value.dump() +
            " is not an ease name such as \"OutQuad\", \"Linear\" or \"InOutSine\"; using OutQuad");
      }
    }
  }
  return static_cast<Tweens&>(engine.AddModule(std::make_unique<Tweens>(engine, ease)));
}

Tweens& Tweens::Of(Engine& engine) {
  if (auto* t = engine.GetModule<Tweens>()) return *t;
  FailMissingModule("tween", "InstallTweens(engine)");
}

// defaultEase_ must always be a real curve, since SetEase and Make copy it into tweens as it is.
// Ease::Default therefore becomes OutQuad here and in SetDefaultEase.
Tweens::Tweens(Engine& engine, Ease defaultEase)
    : engine_(engine), defaultEase_(defaultEase == Ease::Default ? Ease::OutQuad : defaultEase) {}

Tweens::~Tweens() = default;

void Tweens::SetDefaultEase(Ease ease) {
  defaultEase_ = ease == Ease::Default ? Ease::OutQuad : ease;
}

// The one test of whether a handle still means a tween. Release raises the slot's generation, so a
// handle to an earlier tween in a reused slot fails the comparison; a dead tween is refused even
// before its slot is freed.
Tweens::Item* Tweens::Resolve(const Tween& handle) {
  if (handle.index_ >= items_.size()) return nullptr;
  Item& t = *items_[handle.index_];
  return t.inUse && !t.dead && t.generation == handle.generation_ ? &t : nullptr;
}

const Tweens::Item* Tweens::Resolve(const Tween& handle) const {
  return const_cast<Tweens*>(this)->Resolve(handle);
}

// Climbs the parent links to the outermost sequence; a tween outside any sequence is its own root.
uint32_t Tweens::RootOf(uint32_t index) const {
  while (items_[index]->parent != kNone) index = items_[index]->parent;
  return index;
}

uint32_t Tweens::AcquireSlot() {
  if (!free_.empty()) {
    const uint32_t index = free_.back();
    free_.pop_back();
    return index;
  }
  // Each Item is allocated on its own, so growing items_ leaves references to existing items
  // valid. Methods here hold an Item& across callbacks that may make tweens, and depend on this.
  items_.push_back(std::make_unique<Item>());
  return static_cast<uint32_t>(items_.size() - 1);
}

// Fills a slot that is in its freshly constructed state apart from the generation, and queues it
// in running_. The start value is not read here but in Start, once any delay has passed.
Tween Tweens::Make(Kind kind, Object& target, float duration, int width, const float* to) {
  const uint32_t index = AcquireSlot();
  Item& t = *items_[index];
  t.inUse = true;
  t.kind = kind;
  t.target = &target;
  t.duration = std::max(0.0f, duration);
  t.width = width;
  // For a shake the ease shapes each segment separately, in ShakeOffset, so the module's default
  // is not applied to it.
  t.ease = kind == Kind::Shake || kind == Kind::Sequence ? Ease::Linear : defaultEase_;
  if (to) std::copy(to, to + width, t.to);
  running_.push_back(index);
  return Tween(this, index, t.generation);
}

Tween Tweens::Move(Transform& target, Vector3 to, float duration) {
  float v[3];
  FromVector3(to, v);
  return Make(Kind::Position, target, duration, 3, v);
}

Tween Tweens::LocalMove(Transform& target, Vector3 to, float duration) {
  float v[3];
  FromVector3(to, v);
  return Make(Kind::LocalPosition, target, duration, 3, v);
}

Tween Tweens::MoveAxis(Transform& target, int axis, float to, float duration, bool local) {
  assert(axis >= 0 && axis <= 2 && "Tweens::MoveAxis: axis is 0 (x), 1 (y) or 2 (z)");
  Tween t = Make(local ? Kind::LocalAxis : Kind::Axis, target, duration, 1, &to);
  // The assert is gone in release builds; there the clamp keeps the index inside the vector, so
  // axis 5 acts as 2.
  items_[t.index_]->axis = std::clamp(axis, 0, 2);
  return t;
}

Tween Tweens::RotateTo(Transform& target, Vector3 euler, float duration) {
  float v[3];
  FromVector3(euler, v);
  return Make(Kind::Rotation, target, duration, 3, v);
}

Tween Tweens::LocalRotateTo(Transform& target, Vector3 euler, float duration) {
  float v[3];
  FromVector3(euler, v);
  return Make(Kind::LocalRotation, target, duration, 3, v);
}

Tween Tweens::ScaleTo(Transform& target, Vector3 to, float duration) {
  float v[3];
  FromVector3(to, v);
  return Make(Kind::Scale, target, duration, 3, v);
}

Tween Tweens::To(Object& owner, std::function<float()> get, std::function<void(float)> set,
                 float to, float duration) {
  Tween t = Make(Kind::Value, owner, duration, 1, &to);
  Item& item = *items_[t.index_];
  // The typed getter and setter are wrapped to work on a float array, so Start and Apply handle
  // every value type by its width alone. The four overloads differ only in this packing.
  item.get = [get = std::move(get)](float* v) { v[0] = get(); };
  item.set = [set = std::move(set)](const float* v) { set(v[0]); };
  return t;
}

Tween Tweens::To(Object& owner, std::function<Color()> get, std::function<void(Color)> set,
                 Color to, float duration) {
  const float v[4] = {to.r, to.g, to.b, to.a};
  Tween t = Make(Kind::Value, owner, duration, 4, v);
  Item& item = *items_[t.index_];
  item.get = [get = std::move(get)](float* out) {
    const Color c = get();
    out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
  };
  item.set = [set = std::move(set)](const float* in) { set(Color(in[0], in[1], in[2], in[3])); };
  return t;
}

Tween Tweens::To(Object& owner, std::function<Vector2()> get, std::function<void(Vector2)> set,
                 Vector2 to, float duration) {
  const float v[2] = {to.x, to.y};
  Tween t = Make(Kind::Value, owner, duration, 2, v);
  Item& item = *items_[t.index_];
  item.get = [get = std::move(get)](float* out) {
    const Vector2 p = get();
    out[0] = p.x, out[1] = p.y;
  };
  item.set = [set = std::move(set)](const float* in) { set(Vector2(in[0], in[1])); };
  return t;
}

Tween Tweens::To(Object& owner, std::function<Vector3()> get, std::function<void(Vector3)> set,
                 Vector3 to, float duration) {
  float v[3];
  FromVector3(to, v);
  Tween t = Make(Kind::Value, owner, duration, 3, v);
  Item& item = *items_[t.index_];
  item.get = [get = std::move(get)](float* out) { FromVector3(get(), out); };
  item.set = [set = std::move(set)](const float* in) { set(ToVector3(in)); };
  return t;
}

bool Tweens::TargetAlive(const Item& item) const {
  // A sequence has no target of its own to lose, so it counts as alive; its children are checked
  // for theirs.
  return item.kind == Kind::Sequence || item.target.get() != nullptr;
}

// For a sequence, searches its children and any sequences nested in it, so one matching step makes
// the whole sequence match.
bool Tweens::Targets(uint32_t index, const Object& target) const {
  const Item& t = *items_[index];
  if (t.kind != Kind::Sequence) return t.target.get() == &target;
  for (const auto& e : t.entries)
    if (e.child != kNone && Targets(e.child, target)) return true;
  return false;
}

// Captures the start value at the moment motion begins, so a delayed tween sets out from wherever
// its target is by then. The caller must have checked that the target is alive.
void Tweens::Start(Item& t) {
  t.started = true;
  if (t.kind == Kind::Sequence) return;
  Object* object = t.target.get();
  // Null for a Value tween whose owner is no Transform; that case below does not use it.
  auto* transform = dynamic_cast<Transform*>(object);
  switch (t.kind) {
    case Kind::Position:
      FromVector3(transform->position(), t.from);
      break;
    case Kind::LocalPosition:
      FromVector3(transform->localPosition(), t.from);
      break;
    case Kind::Axis:
      t.from[0] = transform->position()[t.axis];
      break;
    case Kind::LocalAxis:
      t.from[0] = transform->localPosition()[t.axis];
      break;
    case Kind::Scale:
      FromVector3(transform->localScale(), t.from);
      break;
    case Kind::Value:
      t.get(t.from);
      break;
    case Kind::Rotation:
    case Kind::LocalRotation: {
      t.qFrom = t.kind == Kind::Rotation ? transform->rotation() : transform->localRotation();
      t.qTo = Quaternion::Euler(ToVector3(t.to));
      // A quaternion and its negation are the same rotation. Flipping the goal when the dot
      // product is negative picks the shorter way round, which SlerpUnclamped relies on.
      if (Quaternion::Dot(t.qFrom, t.qTo) < 0) t.qTo = {-t.qTo.x, -t.qTo.y, -t.qTo.z, -t.qTo.w};
      break;
    }
    case Kind::Shake: {
      t.origin = transform->localPosition();
      PlanShake(t);
      break;
    }
    case Kind::Sequence:
      break;
  }
  // From (0, 0, 0) to (3, 4, 0) at speed 2 the distance is 5 and the duration 2.5 seconds. A tween
  // already at its goal gets duration 0 and finishes at once.
  if (t.speed > 0) {
    float distance = 0;
    if (t.kind == Kind::Rotation || t.kind == Kind::LocalRotation) {
      distance = Quaternion::Angle(t.qFrom, t.qTo);
    } else {
      for (int i = 0; i < t.width; ++i) distance += (t.to[i] - t.from[i]) * (t.to[i] - t.from[i]);
      distance = std::sqrt(distance);
    }
    t.duration = distance / t.speed;
  }
}

// Writes the value for a fraction of the duration. At 1 or above the goal itself is used instead
// of the interpolated value, so rounding or the shape of the ease cannot leave the target slightly
// off.
void Tweens::Apply(Item& t, float fraction) {
  const bool end = fraction >= 1.0f;
  const float e = end ? 1.0f : Evaluate(t.ease, fraction);
  float v[4] = {};
  for (int i = 0; i < t.width; ++i) v[i] = end ? t.to[i] : t.from[i] + (t.to[i] - t.from[i]) * e;
  if (t.kind == Kind::Value) {
    t.set(v);
    return;
  }
  auto* transform = static_cast<Transform*>(t.target.get());
  switch (t.kind) {
    case Kind::Position:
      transform->SetPosition(ToVector3(v));
      break;
    case Kind::LocalPosition:
      transform->SetLocalPosition(ToVector3(v));
      break;
    case Kind::Axis: {
      // The position is read afresh and only one component replaced, so tweens on different axes
      // of the same object can run together.
      Vector3 p = transform->position();
      p[t.axis] = v[0];
      transform->SetPosition(p);
      break;
    }
    case Kind::LocalAxis: {
      Vector3 p = transform->localPosition();
      p[t.axis] = v[0];
      transform->SetLocalPosition(p);
      break;
    }
    case Kind::Scale:
      transform->SetLocalScale(ToVector3(v));
      break;
    case Kind::Rotation:
    case Kind::LocalRotation: {
      const Quaternion q =
          end ? Quaternion::Euler(ToVector3(t.to)) : SlerpUnclamped(t.qFrom, t.qTo, e);
      if (t.kind == Kind::Rotation) {
        transform->SetRotation(q);
      } else {
        transform->SetLocalRotation(q);
      }
      break;
    }
    case Kind::Shake: {
      Vector3 offset;
      if (!end) {
        // Takes the plain fraction, not e: ShakeOffset finds the segment by time and applies the
        // ease inside it.
        offset = ShakeOffset(t, fraction);
      }
      Vector3 p = t.origin + offset;
      if (t.snapping) p = {Mathf::Round(p.x), Mathf::Round(p.y), Mathf::Round(p.z)};
      transform->SetLocalPosition(p);
      break;
    }
    case Kind::Value:
    case Kind::Sequence:
      break;
  }
}

void Tweens::Finish(uint32_t index) {
  Item& t = *items_[index];
  // Marked before the callback runs, so a Kill or Complete on this tween's own handle from inside
  // it finds nothing and cannot finish it twice.
  t.dead = true;
  // Moved out first: the callback may make tweens that reuse nothing of this one, or end others.
  auto callback = std::move(t.onComplete);
  t.onComplete = nullptr;
  if (callback) callback();
}

void Tweens::AdvanceTween(uint32_t index, double dt) {
  Item& t = *items_[index];
  if (!TargetAlive(t)) {
    KillNow(index);
    return;
  }
  t.elapsed += dt;
  // The slack lets a delay of 0.5 count as over when the frame lengths add up to 0.4999999.
  if (t.elapsed + kSlack < t.delay) return;
  // Must come before the duration test below, because a speed-based tween gets its duration only
  // in Start.
  if (!t.started) Start(t);
  // Time beyond the delay is kept: with a delay of 0.5 and 0.53 elapsed, the first step is already
  // 0.03 into the motion.
  const double local = t.elapsed - t.delay;
  if (local + kSlack >= t.duration) {
    Apply(t, 1.0f);
    Finish(index);
  } else {
    // The duration is above zero here, as a zero duration has taken the branch above.
    Apply(t, static_cast<float>(local / t.duration));
  }
}

void Tweens::CompleteNow(uint32_t index) {
  Item& t = *items_[index];
  if (!t.inUse || t.dead) return;
  if (t.kind == Kind::Sequence) {
    if (t.busy) {
      // A callback inside the sequence's own pass asked for this. Moving it now would re-enter
      // that pass, so only the request is recorded.
      t.completeRequested = true;
      return;
    }
    Goto(index, t.length);
    // A callback run on the way to the end may have killed the sequence, and then it must not
    // finish as well.
    if (!t.dead) Finish(index);
    return;
  }
  if (!TargetAlive(t)) {
    KillNow(index);
    return;
  }
  // Needed even when jumping straight to the end: a shake returns to the origin that Start
  // records.
  if (!t.started) Start(t);
  Apply(t, 1.0f);
  Finish(index);
}

// Ends a tween and everything nested in it where they stand, without callbacks. Nothing is freed
// here, so it can be called during a pass and repeatedly on the same slot.
void Tweens::KillNow(uint32_t index) {
  Item& t = *items_[index];
  t.dead = true;
  for (const auto& e : t.entries)
    if (e.child != kNone) KillNow(e.child);
}

int Tweens::KillTweensOf(const Object& target) {
  int n = 0;
  for (uint32_t index : running_) {
    if (items_[index]->dead || !Targets(index, target)) continue;
    KillNow(index);
    ++n;
  }
  return n;
}

int Tweens::CompleteTweensOf(const Object& target) {
  // Handles are collected first because completion callbacks may add to running_, which would
  // invalidate a loop over it.
  std::vector<Tween> matching;
  for (uint32_t index : running_)
    if (!items_[index]->dead && Targets(index, target))
      // Tween's constructor is private to Tweens, out of emplace_back's reach.
      // NOLINTNEXTLINE(modernize-use-emplace)
      matching.push_back(Tween(this, index, items_[index]->generation));
  // Completion callbacks may end or make tweens: each one is looked up again before it completes.
  for (Tween& t : matching) t.Complete();
  // Counts the tweens that matched at the call, including one that an earlier callback ended
  // first.
  return static_cast<int>(matching.size());
}

void Tweens::KillAll() {
  for (uint32_t index : running_) KillNow(index);
}

int Tweens::activeCount() const {
  int n = 0;
  for (uint32_t index : running_)
    if (!items_[index]->dead) ++n;
  return n;
}

int Tweens::CountTweensOf(const Object& target) const {
  int n = 0;
  for (uint32_t index : running_)
    if (!items_[index]->dead && Targets(index, target)) ++n;
  return n;
}

// Frees a slot together with its children's, which are reached only through the entries, so they
// must be released before the item is reset.
void Tweens::Release(uint32_t index) {
  Item& t = *items_[index];
  for (const auto& e : t.entries)
    if (e.child != kNone) Release(e.child);
  const uint32_t generation = t.generation + 1;
  t = Item();
  // After the counter wraps round, 0 is skipped, so no slot ever carries generation 0.
  t.generation = generation == 0 ? 1 : generation;
  free_.push_back(index);
}

// Closes the gaps in place and keeps the order of the remaining tweens, which is the order they
// advance in.
void Tweens::Compact() {
  size_t kept = 0;
  for (uint32_t index : running_) {
    if (items_[index]->dead) {
      Release(index);
    } else {
      running_[kept++] = index;
    }
  }
  running_.resize(kept);
}

void Tweens::AdvanceFrame(Engine& engine) {
  // Frees what was killed since the last pass, before the count below is taken.
  Compact();
  const double scaled = engine.time().deltaTime;
  const double unscaled = engine.time().unscaledDeltaTime;
  // The count is fixed before the loop, so tweens that callbacks append are left for the next
  // frame. The loop goes by index because appending may move the list's storage.
  const size_t n = running_.size();
  for (size_t i = 0; i < n; ++i) {
    const uint32_t index = running_[i];
    Item& t = *items_[index];
    // An earlier tween's callback in this same pass may have ended this one.
    if (t.dead) continue;
    const double dt = t.unscaled ? unscaled : scaled;
    if (t.kind == Kind::Sequence) {
      AdvanceSequence(index, dt);
    } else {
      AdvanceTween(index, dt);
    }
  }
  Compact();
}

}  // namespace fw
