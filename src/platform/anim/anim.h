// Animation: state machines of keyframed clips that move an object's child transforms.
//
// An Animator plays a controller, a JSON file under assets/resources/ (format in docs/engine.md):
// states that each play a clip, transitions fired by named triggers or by a clip's end, and an
// entry state. Clips key the local position, rotation (Euler degrees) and scale of named child
// transforms and raise events that call an operation by name on every component of the animator's
// object.
//
// The rules it keeps:
// - Animators advance once per frame in the animation stage (after the frame callbacks, tweens,
//   routines and delayed calls), in game time, in creation order. Each frame an animator first
//   takes at most one transition, then advances its clip, poses the transforms, then raises the
//   events its clip passed; so an event's operation sees the pose of its own time.
// - A trigger stays set until a transition uses it. Pending triggers are tried oldest first, then
//   the transitions on the clip's end. A state that plays to its end holds trigger transitions back
//   until its clip has ended, except those marked `interrupt`.
// - A trigger that leads to the current state restarts its clip when the state says `restart`;
//   otherwise the machine is already there and the trigger is simply used up.
// - Each event fires exactly once per pass of its clip, also when a frame skips over its time, and
//   an event at the clip's very end fires on the frame that reaches it.
// - Enabling the animator starts it from the entry state; disabling it clears its triggers and
//   leaves the transforms where they are. Triggers set while it is disabled wait for it.
// - Transforms that some clip animates get, each frame, the current state's pose; properties no
//   clip animates are never written, so game code may move the animated object's root freely.
// Bad data (a broken controller, a track naming a missing child) is reported as a data error
// naming the file and the place; the animator then stays still.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core.h"

namespace fw {

namespace anim {
struct Controller;
}

class Animator final : public Component {
  FW_COMPONENT(Animator)
 public:
  /// Resource path of the controller ("Models/Runner.controller").
  std::string controller;
  /// Multiplies the pace of clips and fades.
  float speed = 1;
  /// Advance in real time, unaffected by the time scale (interface elements during a pause).
  bool unscaledTime = false;
  /// Run-time state: the current state's name, for traces; empty until the animator first runs.
  std::string state;

  static void Reflect(TypeBuilder<Animator>& t) {
    t.Field("controller", &Animator::controller)
        .Field("speed", &Animator::speed)
        .Field("unscaledTime", &Animator::unscaledTime)
        .Field("state", &Animator::state)
        .Op("SetTrigger", &Animator::SetTrigger)
        .Op("ResetTrigger", &Animator::ResetTrigger)
        .Op("Play", &Animator::Play);
  }

  Animator();
  ~Animator() override;

  /// Sets a trigger; it stays set until a transition uses it.
  void SetTrigger(const std::string& name);
  /// Clears a trigger that no transition has used yet.
  void ResetTrigger(const std::string& name);
  [[nodiscard]] bool IsTriggerSet(std::string_view name) const;
  /// Jumps to a state at once, from its clip's start, without a fade.
  void Play(const std::string& stateName);

  /// Seconds into the current state's clip (growing past the length for loops).
  [[nodiscard]] double stateTime() const { return time_; }
  /// Passes of the current clip so far: 0.5 is half-way through the first.
  [[nodiscard]] double normalizedTime() const;
  [[nodiscard]] bool IsInTransition() const {
    return fadeLength_ > 0 && fadeElapsed_ < fadeLength_;
  }
  /// True when the controller could not be read or bound: the animator does nothing.
  [[nodiscard]] bool failed() const { return failed_; }

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class AnimationModule;
  struct Pose {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1, 1, 1};
  };
  /// A transform some clip animates, with the pose it had when the animator first ran.
  struct Bone {
    Ref<Transform> transform;
    Pose rest;
    bool position = false, rotation = false, scale = false;
  };

  void Step(float dt);
  bool Bind();
  void Fail(const std::string& message);
  void TakeTransition();
  void Enter(int stateIndex, float fade, bool keepPrevious);
  void Evaluate();
  void Apply();
  void FireEvents(double from, double to, bool includeStart);
  void Raise(size_t eventIndex);
  bool ClipEnded() const;

  std::shared_ptr<const anim::Controller> ctl_;
  std::vector<Bone> bones_;
  std::vector<int> channelBone_;  // per controller channel
  std::vector<Pose> pose_, from_;
  std::vector<std::string> triggers_;  // in the order they were set
  std::vector<std::string> warned_;    // event operations nobody answered, reported once
  int current_ = -1;
  int previous_ = -1;
  double time_ = 0;
  bool fresh_ = true;       // the next advance includes the clip's time 0
  bool passEnded_ = false;  // the last advance crossed the end of a looping clip's pass
  float fadeLength_ = 0;
  float fadeElapsed_ = 0;
  uint64_t epoch_ = 0;  // changes whenever the state is entered anew, to stop stale event loops
  bool bound_ = false;
  bool failed_ = false;
};

/// A trigger to set at a time, for AnimatorCues.
struct AnimatorCue {
  FW_RECORD(AnimatorCue)
 public:
  float time = 0;
  std::string trigger;
  static void Reflect(TypeBuilder<AnimatorCue>& t) {
    t.Field("time", &AnimatorCue::time).Field("trigger", &AnimatorCue::trigger);
  }
};

/// Sets triggers on an animator at given seconds after it is enabled, once or round and round:
/// props and showcases that animate without game code. Cues go in the frame callbacks, so the
/// animator takes them in the same frame.
class AnimatorCues final : public Component {
  FW_COMPONENT(AnimatorCues)
 public:
  /// Empty: the animator on this object.
  Ref<Animator> animator;
  std::vector<AnimatorCue> cues;
  /// Seconds from one round of cues to the next; 0 plays them once.
  float repeat = 0;
  /// Run-time state: seconds since it was enabled.
  double elapsed = 0;

  static void Reflect(TypeBuilder<AnimatorCues>& t) {
    t.Field("animator", &AnimatorCues::animator)
        .Field("cues", &AnimatorCues::cues)
        .Field("repeat", &AnimatorCues::repeat)
        .Field("elapsed", &AnimatorCues::elapsed);
  }
  void OnEnable() override {
    elapsed = 0;
    fresh_ = true;
  }
  void OnFrame() override;

 private:
  bool fresh_ = true;
};

/// Advances every animator in the animation stage and keeps the controllers read so far.
class AnimationModule final : public EngineModule {
 public:
  void Animate(Engine& engine) override;

  /// The controller at a resource path, read once (a bad one too: its error is kept).
  Result<std::shared_ptr<const anim::Controller>> LoadController(Engine& engine,
                                                                 const std::string& path);

 private:
  friend class Animator;
  void Register(Animator& animator) { animators_.emplace_back(animator); }

  std::vector<Ref<Animator>> animators_;
  std::unordered_map<std::string, Result<std::shared_ptr<const anim::Controller>>> controllers_;
};

/// Registers the animation component types with the scene loader.
void RegisterAnimationComponents(TypeRegistry& types);
/// Registers the animation component types and adds the animation module.
AnimationModule& InstallAnimation(Engine& engine);

}  // namespace fw
