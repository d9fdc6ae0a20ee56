// The Animator's state machine and the module that advances every animator once per frame.
//
// Event timing: the clip's time only grows within a state (loops count passes instead of
// wrapping), and each advance covers the interval (from, to] of it, closed at the start for the
// first advance after entering the state. Consecutive intervals tile the time line, so an event
// fires exactly once per pass whatever the frame rate; a small slack absorbs the rounding of summed
// frame times, so an event due on a frame's exact time fires on that frame, not the next.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/anim/anim.h"
#include "platform/anim/detail/controller.h"
#include "platform/core/text.h"

namespace fw {

namespace {
// Seconds of tolerance, used alike at both ends of an interval. With `to` at 0.4999995, an event
// at 0.5 still fires on that frame; the next frame has that same time as its `from` and refuses
// the event, because 0.5 is not above `from` plus the slack.
constexpr double kSlack = 1e-6;

// Gives the path relative to the working directory for messages, or the full path when that cannot
// be worked out.
std::string Shown(const std::filesystem::path& file) {
  std::error_code ec;
  const auto rel = std::filesystem::proximate(file, ec);
  return ec ? file.string() : rel.string();
}
}  // namespace

using anim::Controller;
using anim::Property;

Animator::Animator() = default;
Animator::~Animator() = default;

// There is no matching unregister: the module holds references and drops the dead ones after its
// pass in Animate.
void Animator::OnCreate() {
  if (auto* module = engine().GetModule<AnimationModule>()) {
    module->Register(*this);
  } else {
    Log::Warning("anim: no animation module is installed; the animator on '" + gameObject().path() +
                 "' stays still");
  }
}

// Leaves `triggers_` alone, so that those set while disabled are tried on the first step.
void Animator::OnEnable() {
  current_ = -1;  // the next step enters the entry state
  previous_ = -1;
  fadeLength_ = 0;
  fadeElapsed_ = 0;
  // If an event's operation disables this animator and enables it again, isActiveAndEnabled() is
  // true once more. The changed number is then what stops FireEvents, which would otherwise go on
  // with `current_` at -1.
  ++epoch_;
}

void Animator::OnDisable() {
  triggers_.clear();
  current_ = -1;
  ++epoch_;
}

void Animator::SetTrigger(const std::string& name) {
  // Until the controller is loaded a name cannot be checked, so it is accepted here and sorted out
  // at the end of Bind.
  if (ctl_ && !ctl_->HasTrigger(name)) {
    Log::Warning("anim: " + ctl_->file + " has no trigger '" + name + "' (animator on '" +
                 gameObject().path() + "')");
    return;
  }
  // A trigger set twice before it is used counts once and keeps its first place in the queue.
  if (!IsTriggerSet(name)) triggers_.push_back(name);
}

void Animator::ResetTrigger(const std::string& name) {
  std::erase(triggers_, name);
}

bool Animator::IsTriggerSet(std::string_view name) const {
  return std::find(triggers_.begin(), triggers_.end(), name) != triggers_.end();
}

void Animator::Play(const std::string& stateName) {
  // Play may come before the first step, so it binds on demand, just as Step does.
  if (!bound_ && !Bind()) return;
  const int s = ctl_->FindState(stateName);
  if (s < 0) {
    Log::Warning("anim: " + ctl_->file + " has no state '" + stateName + "' (animator on '" +
                 gameObject().path() + "')");
    return;
  }
  // Only the state changes here; the transforms follow at the next Step, which first looks for a
  // transition out of the new state. On a disabled animator the jump does not last, since OnEnable
  // resets `current_`.
  Enter(s, 0, false);
}

// Three seconds into a loop of 2 s gives 1.5. A state with no clip, or with a clip of zero length,
// counts as one finished pass, which also avoids dividing by zero.
double Animator::normalizedTime() const {
  if (!ctl_ || current_ < 0) return 0;
  const int clip = ctl_->states[static_cast<size_t>(current_)].clip;
  if (clip < 0) return 1;
  const float length = ctl_->clips[static_cast<size_t>(clip)].length;
  return length > 0 ? time_ / length : 1;
}

// Nothing resets `failed_`, and Bind returns early on it, so bad data is reported once and not
// every frame.
void Animator::Fail(const std::string& message) {
  failed_ = true;
  engine().ReportDataError(message);
}

// Loads the controller, resolves each channel to a transform and records the rest poses. It runs
// on the first Step or Play, so the rest pose is whatever the transforms hold at that moment.
bool Animator::Bind() {
  if (failed_) return false;
  if (bound_) return true;
  auto* module = engine().GetModule<AnimationModule>();
  // A missing module is not bad data: `failed_` stays clear and a later call tries again.
  if (!module) return false;
  const std::string where = " (animator on '" + gameObject().path() + "')";
  if (controller.empty()) {
    Fail("anim: no controller is set" + where);
    return false;
  }
  Result<std::shared_ptr<const anim::Controller>> loaded =
      module->LoadController(engine(), controller);
  if (!loaded.ok()) {
    Fail(loaded.message() + where);
    return false;
  }
  ctl_ = std::move(loaded).value();
  channelBone_.clear();
  bones_.clear();
  // Channels on the same transform share one bone. Channels for Arm position, Arm rotation and Leg
  // rotation make two bones and a `channelBone_` of 0, 0, 1.
  for (const anim::Channel& ch : ctl_->channels) {
    Transform* t = ch.path.empty() ? &transform() : transform().Find(ch.path);
    if (!t) {
      Fail("anim: " + ctl_->file + ": a track animates '" + ch.path + "', which is no child of '" +
           gameObject().path() + "'");
      ctl_.reset();
      bones_.clear();
      return false;
    }
    auto it =
        std::find_if(bones_.begin(), bones_.end(), [t](const Bone& b) { return b.transform == t; });
    if (it == bones_.end()) {
      // The rest pose must be read before Apply first writes to the transform, because Evaluate
      // builds every later pose on it.
      bones_.push_back(
          {Ref<Transform>(t), {t->localPosition(), t->localRotation(), t->localScale()}});
      it = bones_.end() - 1;
    }
    (ch.property == Property::Position   ? it->position
     : ch.property == Property::Rotation ? it->rotation
                                         : it->scale) = true;
    channelBone_.push_back(static_cast<int>(it - bones_.begin()));
  }
  pose_.resize(bones_.size());
  from_.resize(bones_.size());
  // A trigger already waiting can start a fade on the very first step, before Evaluate has run;
  // the fade then blends from the rest pose.
  for (size_t i = 0; i < bones_.size(); ++i) pose_[i] = bones_[i].rest;
  for (const std::string& t : triggers_)
    if (!ctl_->HasTrigger(t))
      Log::Warning("anim: " + ctl_->file + " has no trigger '" + t + "'" + where);
  // No transition could use these up, so they would only linger in the queue.
  std::erase_if(triggers_, [this](const std::string& t) { return !ctl_->HasTrigger(t); });
  bound_ = true;
  return true;
}

// Makes a state current from its clip's start. `keepPrevious` is for entering the same state
// again: if Hit was reached from Idle and restarts, "toPrevious" must still lead to Idle and not
// to Hit.
void Animator::Enter(int stateIndex, float fade, bool keepPrevious) {
  if (fade > 0 && current_ >= 0) {
    // `pose_` holds the last pose worked out, including any unfinished blend, so a fade that cuts
    // into another starts from what is on screen without a jump. The copy is frozen: the old clip
    // does not play on beneath the fade.
    from_ = pose_;
    fadeLength_ = fade;
  } else {
    fadeLength_ = 0;
  }
  fadeElapsed_ = 0;
  if (!keepPrevious) previous_ = current_;
  current_ = stateIndex;
  state = ctl_->states[static_cast<size_t>(stateIndex)].name;
  time_ = 0;
  fresh_ = true;
  passEnded_ = false;
  ++epoch_;
}

// A state without a clip has ended as soon as it is entered. For a loop, "ended" means that the
// last Step crossed the end of a pass, so it holds until the next Step works it out anew.
bool Animator::ClipEnded() const {
  const int clip = ctl_->states[static_cast<size_t>(current_)].clip;
  if (clip < 0) return true;
  const anim::Clip& c = ctl_->clips[static_cast<size_t>(clip)];
  return c.loop ? passEnded_ : time_ + kSlack >= c.length;
}

// Runs before this frame's advance and so judges the clip by the previous one: the last pose has
// been applied and its events raised before the state is left. It returns after the first
// transition it takes.
void Animator::TakeTransition() {
  const anim::State& here = ctl_->states[static_cast<size_t>(current_)];
  const bool ended = ClipEnded();
  // Where "toPrevious" leads; with no earlier state since enabling, that is the entry state.
  const int back = previous_ >= 0 ? previous_ : ctl_->entry;
  for (size_t i = 0; i < triggers_.size(); ++i) {
    // For one trigger, the first transition in the file's order that applies wins.
    for (const anim::Transition& t : ctl_->transitions) {
      if (t.trigger != triggers_[i] || !t.AppliesFrom(current_)) continue;
      const int to = t.to >= 0 ? t.to : back;
      const bool self = to == current_;
      // A held-back trigger stays queued, and the search goes on, so a newer trigger with an
      // `interrupt` transition can overtake it. In a 1 s clip at 0.4 s, the older one waits until
      // the clip reaches 1 s. Transitions to the state itself are exempt.
      if (!self && here.playToEnd && !ended && !t.interrupt) continue;
      triggers_.erase(triggers_.begin() + static_cast<std::ptrdiff_t>(i));
      if (!self) {
        Enter(to, t.fade, false);
      } else if (here.restart) {
        Enter(to, t.fade, true);
      }
      return;
    }
  }
  if (!ended) return;
  for (const anim::Transition& t : ctl_->transitions) {
    // An empty trigger name marks a transition on the clip's end.
    if (!t.trigger.empty() || !t.AppliesFrom(current_)) continue;
    const int to = t.to >= 0 ? t.to : back;
    // A transition to the state itself restarts the clip here whatever the state's `restart` says;
    // that flag concerns triggers only.
    Enter(to, t.fade, to == current_);
    return;
  }
}

void Animator::Step(float dt) {
  if (!bound_ && !Bind()) return;
  // Also the path after OnEnable, which leaves no current state. The entry state can be left again
  // in the same step if a transition applies.
  if (current_ < 0) Enter(ctl_->entry, 0, false);
  TakeTransition();

  const anim::State& s = ctl_->states[static_cast<size_t>(current_)];
  const double from = time_;
  // The paces multiply: 0.02 s at animator speed 2 and state speed 0.5 moves the clip by 0.02 s.
  double to = time_ + static_cast<double>(dt) * speed * s.speed;
  const anim::Clip* clip = s.clip >= 0 ? &ctl_->clips[static_cast<size_t>(s.clip)] : nullptr;
  // A one-shot clip stops at its length and holds its last pose. Later frames then cover an
  // interval from the length to the length, which passes no event again.
  if (clip && !clip->loop) to = std::min(to, static_cast<double>(clip->length));
  if (clip && clip->loop) {
    const double length = clip->length;
    // Compares whole passes before and after. With a length of 1, going from 0.98 to 1.01 changes
    // the count from 0 to 1, so a pass has ended.
    passEnded_ = std::floor((to + kSlack) / length) > std::floor((from + kSlack) / length);
  }
  const bool includeStart = fresh_;
  // The clock and `fresh_` must be settled before the events: an operation may call Play, and
  // writing them afterwards would overwrite what Enter set for the new state.
  time_ = to;
  fresh_ = false;
  // Fades follow the animator's speed but not the state's, so a slow state does not stretch its
  // fade.
  fadeElapsed_ += dt * speed;

  Evaluate();
  Apply();
  if (clip && !clip->events.empty()) FireEvents(from, to, includeStart);
}

void Animator::Evaluate() {
  // Starting from rest returns a property that another clip moved but this one does not key. If
  // Walk swings an arm and Idle has no track for it, the arm goes back to rest in Idle.
  for (size_t i = 0; i < bones_.size(); ++i) pose_[i] = bones_[i].rest;
  const anim::State& s = ctl_->states[static_cast<size_t>(current_)];
  if (s.clip >= 0) {
    const anim::Clip& clip = ctl_->clips[static_cast<size_t>(s.clip)];
    float local = static_cast<float>(time_);
    if (clip.loop) {
      // The remainder is taken in double and only then narrowed, so a loop that has run for hours
      // keeps its precision. At 2.5 s in a 1 s loop the clip is sampled at 0.5; at exactly 2 s it
      // is sampled at 0.
      local = static_cast<float>(std::fmod(time_, static_cast<double>(clip.length)));
    }
    for (const anim::Track& track : clip.tracks) {
      const Vector3 v = anim::Sample(track, clip, local);
      Pose& p = pose_[static_cast<size_t>(channelBone_[static_cast<size_t>(track.channel)])];
      switch (ctl_->channels[static_cast<size_t>(track.channel)].property) {
        case Property::Position:
          p.position = v;
          break;
        case Property::Rotation:
          p.rotation = Quaternion::Euler(v);
          break;
        case Property::Scale:
          p.scale = v;
          break;
      }
    }
  }
  if (IsInTransition()) {
    // The share of the new state: 0.05 s into a fade of 0.2 s gives 0.25. IsInTransition keeps it
    // below 1 and rules out a zero length.
    const float w = fadeElapsed_ / fadeLength_;
    for (size_t i = 0; i < pose_.size(); ++i) {
      pose_[i].position = Vector3::LerpUnclamped(from_[i].position, pose_[i].position, w);
      pose_[i].rotation = Quaternion::Slerp(from_[i].rotation, pose_[i].rotation, w);
      pose_[i].scale = Vector3::LerpUnclamped(from_[i].scale, pose_[i].scale, w);
    }
  }
}

void Animator::Apply() {
  for (size_t i = 0; i < bones_.size(); ++i) {
    Transform* t = bones_[i].transform.get();
    if (!t) continue;  // a child destroyed by game code: the rest animates on
    // The flags, set in Bind, cover the channels of all clips and not just the current one; that
    // is how a property the current clip leaves out gets its rest value written back.
    if (bones_[i].position) t->SetLocalPosition(pose_[i].position);
    if (bones_[i].rotation) t->SetLocalRotation(pose_[i].rotation);
    if (bones_[i].scale) t->SetLocalScale(pose_[i].scale);
  }
}

void Animator::FireEvents(double from, double to, bool includeStart) {
  const anim::Clip& clip =
      ctl_->clips[static_cast<size_t>(ctl_->states[static_cast<size_t>(current_)].clip)];
  const uint64_t epoch = epoch_;
  const double length = clip.length;
  // Passes the interval touches; a one-shot clip has only the first.
  int64_t firstPass = 0, lastPass = 0;
  if (clip.loop) {
    // At a loop point the pass just finished is looked at again. With a length of 1 and `from` at
    // 1.0 this gives pass 0, where the test on `after` refuses what has already fired. At `from` 0
    // the floor is -1, hence the lower bound.
    firstPass = std::max<int64_t>(0, static_cast<int64_t>(std::floor((from - kSlack) / length)));
    lastPass = static_cast<int64_t>(std::floor((to + kSlack) / length));
  }
  for (int64_t pass = firstPass; pass <= lastPass; ++pass) {
    // The reader sorted the events by time, so they are raised in order, and an event at a pass's
    // end comes before one at the start of the next.
    for (size_t i = 0; i < clip.events.size(); ++i) {
      // An event at 0.25 in a clip of length 1 falls due at 2.25 in pass 2.
      const double at = clip.events[i].time + static_cast<double>(pass) * length;
      const bool after = includeStart ? at + kSlack >= from : at > from + kSlack;
      if (!after || at > to + kSlack) continue;
      Raise(i);
      // An operation that disabled the animator or moved it to another state ends this pass.
      if (epoch_ != epoch || !isActiveAndEnabled()) return;
    }
  }
}

// Calls the operation on each component that has it, so several may answer one event.
void Animator::Raise(size_t eventIndex) {
  const anim::Clip& clip =
      ctl_->clips[static_cast<size_t>(ctl_->states[static_cast<size_t>(current_)].clip)];
  const anim::ClipEvent& ev = clip.events[eventIndex];
  // An event without an argument, or with an explicit null, passes a null pointer.
  const Json* argument = ev.argument.is_null() ? nullptr : &ev.argument;
  // An operation may destroy the object, so the loop tests this reference before each use of it.
  const Ref<GameObject> owner(gameObject());
  bool answered = false;
  // By index: an operation may add components to the object.
  for (size_t i = 0; owner && i < gameObject().components().size(); ++i) {
    Component& c = *gameObject().components()[i];
    if (!c.type().FindOperation(ev.operation)) continue;
    answered = true;
    CallOperation(c, ev.operation, argument);
  }
  // With no answer, no operation was called, so the object is still there to be named in the
  // warning.
  if (!answered && std::find(warned_.begin(), warned_.end(), ev.operation) == warned_.end()) {
    warned_.push_back(ev.operation);
    Log::Warning("anim: event '" + ev.operation + "' of clip '" + clip.name +
                 "' has no receiver on '" + gameObject().path() + "'");
  }
}

// ---- the module

namespace {

// Each stage turns its failure into an error status naming the file or path. The parsed controller
// is const and shared: animators keep their run-time state to themselves.
Result<std::shared_ptr<const Controller>> ReadController(Engine& engine, const std::string& path) {
  const Result<std::filesystem::path> file = engine.resources().Locate(path, ".json");
  if (!file.ok()) return file.status().Within("anim");
  // Never a pipe or a device, which could keep us waiting.
  const Result<std::string> text = ReadRegularFile(*file);
  if (!text.ok()) return Status::Error("anim: controller '" + path + "': no file " + Shown(*file));
  const Result<Json> doc = ParseJsonText(*text, kRecordJsonDepth);
  if (!doc.ok()) return Status::Error("anim: " + Shown(*file) + ": malformed JSON");
  Result<Controller> c = anim::ParseController(*doc, Shown(*file));
  if (!c.ok()) return c.status().Within("anim");
  return std::make_shared<const Controller>(std::move(c).value());
}

}  // namespace

Result<std::shared_ptr<const Controller>> AnimationModule::LoadController(Engine& engine,
                                                                          const std::string& path) {
  auto it = controllers_.find(path);
  // Errors are stored like successes, so a path is read from disk once and later changes to the
  // file are not seen.
  if (it == controllers_.end()) it = controllers_.emplace(path, ReadController(engine, path)).first;
  return it->second;
}

void AnimationModule::Animate(Engine& engine) {
  bool gaps = false;
  // By index and up to the count at the start: an event may create animators, which start
  // next frame.
  const size_t n = animators_.size();
  for (size_t i = 0; i < n; ++i) {
    Animator* a = animators_[i].get();
    if (!a) {
      gaps = true;
      continue;
    }
    if (!a->isActiveAndEnabled()) continue;
    a->Step(a->unscaledTime ? engine.time().unscaledDeltaTime : engine.time().deltaTime);
  }
  // Done after the loop, since erasing inside it would shift the indices and skip an animator. The
  // order of the rest is kept.
  if (gaps) std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
}

// ---- cues

void AnimatorCues::OnFrame() {
  Animator* target = animator ? animator.get() : GetComponent<Animator>();
  // Returns before `elapsed` moves, so the cue clock stands still while there is no animator.
  if (!target) return;
  // The same tiling as clip events: each cue once per round, also when a frame skips over it.
  const double from = elapsed;
  const double to = from + engine().time().deltaTime;
  const bool includeStart = fresh_;
  fresh_ = false;
  int64_t first = 0, last = 0;
  if (repeat > 0) {
    // With a repeat of 2, a cue at 0.5 comes at 0.5, 2.5 and 4.5. Without a repeat only round 0 is
    // visited, and the cue's own time counts.
    first = std::max<int64_t>(0, static_cast<int64_t>(std::floor((from - kSlack) / repeat)));
    last = static_cast<int64_t>(std::floor((to + kSlack) / repeat));
  }
  for (int64_t round = first; round <= last; ++round) {
    for (const AnimatorCue& cue : cues) {
      const double at = cue.time + static_cast<double>(round) * repeat;
      const bool after = includeStart ? at + kSlack >= from : at > from + kSlack;
      if (after && at <= to + kSlack) target->SetTrigger(cue.trigger);
    }
  }
  elapsed = to;
}

// Call this before any animator is created: OnCreate looks for the module once, and an animator
// that misses it is not registered later. The engine owns the module; the caller gets a reference.
AnimationModule& InstallAnimation(Engine& engine) {
  RegisterAnimationComponents(engine.types());
  return static_cast<AnimationModule&>(engine.AddModule(std::make_unique<AnimationModule>()));
}

void RegisterAnimationComponents(TypeRegistry& types) {
  types.Add<Animator>();
  types.Add<AnimatorCues>();
}

}  // namespace fw
