// Tweens: values of transforms (and anything with a getter and a setter) eased from where they are
// to where they should be, over a duration or at a speed.
//
//   auto& tweens = fw::Tweens::Of(engine());
//   tweens.Move(transform(), {0, 2, 10}, 0.5f).SetDelay(0.2f).OnComplete([this] { Land(); });
//   tweens.NewSequence()
//       .Append(tweens.ScaleTo(transform(), 1.2f, 0.1f))
//       .Append(tweens.ScaleTo(transform(), 1.0f, 0.1f))
//       .Join(tweens.RotateTo(transform(), {0, 180, 0}, 0.1f));
//   tweens.KillTweensOf(transform());        // values stay where they are
//   tweens.CompleteTweensOf(transform());    // values jump to their ends, callbacks run
//
// Rules:
// - Tweens advance once per frame in game time (unscaled time when asked), after the frame
//   callbacks. A tween made before that point of a frame advances in that frame.
// - A tween starts after its delay: its start values are read then, and a speed-based tween's
//   duration becomes the distance from those values to the end divided by the speed.
// - The ease is the project's default (assets/project.json, "defaultEase"; OutQuad when unset)
//   unless set. Shakes ease each of their segments linearly; sequences map their own time
//   linearly unless told otherwise, while the tweens inside keep their own eases.
// - A tween whose target (a Transform, or the owner object of a getter/setter tween) is destroyed
//   ends silently: no completion callback. A sequence ends with any of its targets.
// - Moves along one axis write only that axis, so other code may move the other two meanwhile.
// - Killing or completing tweens is safe at any time, including from a completion callback.
// - A handle (Tween, Sequence) is a weak reference: once its tween has ended, calls on it do
//   nothing. Tweens inside a sequence are driven by it; Kill or Complete on them acts on the
//   sequence.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace fw {

/// Easing curves, named as designers know them. Default stands for the project's default ease.
enum class Ease {
  Default,
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};

/// The eased fraction for a linear fraction t in [0, 1]; 0 at 0 and 1 at 1 for every curve.
/// Default evaluates as OutQuad (resolve it through Tweens::defaultEase() first).
float Evaluate(Ease ease, float t);
/// The ease of that name ("OutQuad", "Linear", "InOutSine"...); nullopt for an unknown name.
std::optional<Ease> EaseFromName(std::string_view name);
std::string_view NameOf(Ease ease);

class Tweens;

/// A weak handle to a running tween. Setters return the handle so calls chain.
class Tween {
 public:
  Tween() = default;

  /// Sets the easing curve (Ease::Default: the project's).
  Tween& SetEase(Ease ease);
  /// Waits this many seconds before starting (and before reading the start values).
  Tween& SetDelay(float seconds);
  /// Makes the tween speed-based: its duration becomes the distance at the start divided by this
  /// speed (units, degrees or scale per second).
  Tween& SetSpeed(float unitsPerSecond);
  /// Advances in real time, unaffected by the time scale (menus while the game is paused).
  Tween& SetUnscaled(bool unscaled = true);
  /// Called once when the tween reaches its end (or is completed); not when it is killed or its
  /// target is destroyed. Replaces an earlier callback.
  Tween& OnComplete(std::function<void()> callback);

  /// True until the tween ends, is killed or dies with its target.
  bool IsAlive() const;
  explicit operator bool() const { return IsAlive(); }
  /// Ends the tween now; values stay where they are and no callback runs.
  void Kill();
  /// Jumps the tween to its end values, runs its completion callback, and ends it.
  void Complete();

 protected:
  friend class Tweens;
  Tween(Tweens* owner, uint32_t index, uint32_t generation)
      : owner_(owner), index_(index), generation_(generation) {}

  Tweens* owner_ = nullptr;  // not owned: the engine's tween module outlives the game's handles
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

/// Tweens played one after another (Append) or together with the previous one (Join).
class Sequence : public Tween {
 public:
  Sequence() = default;

  /// Plays `tween` after everything added so far has ended.
  Sequence& Append(Tween tween);
  /// Plays `tween` at the same time as the previously added one.
  Sequence& Join(Tween tween);
  /// Leaves a pause of this many seconds after everything added so far.
  Sequence& AppendInterval(float seconds);
  /// Calls `callback` once everything added so far has ended.
  Sequence& AppendCallback(std::function<void()> callback);

  Sequence& SetEase(Ease ease) {
    Tween::SetEase(ease);
    return *this;
  }
  Sequence& SetDelay(float seconds) {
    Tween::SetDelay(seconds);
    return *this;
  }
  Sequence& SetUnscaled(bool unscaled = true) {
    Tween::SetUnscaled(unscaled);
    return *this;
  }
  Sequence& OnComplete(std::function<void()> callback) {
    Tween::OnComplete(std::move(callback));
    return *this;
  }

 private:
  friend class Tweens;
  using Tween::Tween;
};

/// The tween module: makes, advances and ends every tween of an engine.
class Tweens final : public EngineModule {
 public:
  /// The engine's tween module; without one (no InstallTweens) a fatal error naming it.
  static Tweens& Of(Engine& engine);

  Tweens(Engine& engine, Ease defaultEase);
  ~Tweens() override;

  Ease defaultEase() const { return defaultEase_; }
  void SetDefaultEase(Ease ease);

  // ---- transforms
  /// To a world position.
  Tween Move(Transform& target, Vector3 to, float duration);
  /// To a local position.
  Tween LocalMove(Transform& target, Vector3 to, float duration);
  /// One axis of the world position (0 x, 1 y, 2 z); the other two are left alone.
  Tween MoveX(Transform& target, float to, float duration) {
    return MoveAxis(target, 0, to, duration, false);
  }
  Tween MoveY(Transform& target, float to, float duration) {
    return MoveAxis(target, 1, to, duration, false);
  }
  Tween MoveZ(Transform& target, float to, float duration) {
    return MoveAxis(target, 2, to, duration, false);
  }
  Tween LocalMoveX(Transform& target, float to, float duration) {
    return MoveAxis(target, 0, to, duration, true);
  }
  Tween LocalMoveY(Transform& target, float to, float duration) {
    return MoveAxis(target, 1, to, duration, true);
  }
  Tween LocalMoveZ(Transform& target, float to, float duration) {
    return MoveAxis(target, 2, to, duration, true);
  }
  Tween MoveAxis(Transform& target, int axis, float to, float duration, bool local);
  /// To world Euler angles (degrees), turning the shortest way.
  Tween RotateTo(Transform& target, Vector3 euler, float duration);
  /// To local Euler angles (degrees), turning the shortest way.
  Tween LocalRotateTo(Transform& target, Vector3 euler, float duration);
  /// To a local scale.
  Tween ScaleTo(Transform& target, Vector3 to, float duration);
  Tween ScaleTo(Transform& target, float to, float duration) {
    return ScaleTo(target, Vector3(to, to, to), duration);
  }
  /// Shakes the local position around where it is at the start and ends exactly there.
  /// `strength` bounds the offset on each axis; `vibrato` is segments per second; `randomness`
  /// (degrees, 0-180) turns each segment's direction away from straight back; `snapping` rounds
  /// positions to whole units; `fadeOut` shrinks the offsets towards the end.
  Tween ShakePosition(Transform& target, float duration, Vector3 strength, int vibrato = 10,
                      float randomness = 90, bool snapping = false, bool fadeOut = true);
  Tween ShakePosition(Transform& target, float duration, float strength = 1, int vibrato = 10,
                      float randomness = 90, bool snapping = false, bool fadeOut = true) {
    return ShakePosition(target, duration, Vector3(strength, strength, strength), vibrato,
                         randomness, snapping, fadeOut);
  }

  // ---- anything else: material colours, canvas values
  /// Tweens a value read by `get` and written by `set`. The tween lives while `owner` does, so
  /// the functions may refer to it (a component, a material's object).
  Tween To(Object& owner, std::function<float()> get, std::function<void(float)> set, float to,
           float duration);
  Tween To(Object& owner, std::function<Color()> get, std::function<void(Color)> set, Color to,
           float duration);
  Tween To(Object& owner, std::function<Vector2()> get, std::function<void(Vector2)> set,
           Vector2 to, float duration);
  Tween To(Object& owner, std::function<Vector3()> get, std::function<void(Vector3)> set,
           Vector3 to, float duration);

  // ---- sequences and control
  /// An empty sequence, playing (it waits for what is appended to it in the same frame).
  Sequence NewSequence();
  /// Ends every tween on `target` (and every sequence holding one); values stay. Returns how many.
  int KillTweensOf(const Object& target);
  /// Jumps every tween on `target` (and every sequence holding one) to its end, runs the
  /// completion callbacks, and ends them. Returns how many.
  int CompleteTweensOf(const Object& target);
  /// Ends every tween; values stay.
  void KillAll();
  /// Running tweens and sequences, not counting those inside sequences.
  int activeCount() const;
  /// Running tweens (and sequences) on `target`.
  int CountTweensOf(const Object& target) const;

  void AdvanceFrame(Engine& engine) override;

 private:
  friend class Tween;
  friend class Sequence;
  struct Item;
  enum class Kind : uint8_t;
  static constexpr uint32_t kNone = UINT32_MAX;

  /// A free item slot (reused, or a new one at the end).
  uint32_t AcquireSlot();
  Tween Make(Kind kind, Object& target, float duration, int width, const float* to);
  Item* Resolve(const Tween& handle);
  const Item* Resolve(const Tween& handle) const;
  uint32_t RootOf(uint32_t index) const;
  bool TargetAlive(const Item& item) const;
  bool Targets(uint32_t index, const Object& target) const;
  void Start(Item& t);
  /// A shake's segments: their end offsets and the fractions of the duration they end at.
  void PlanShake(Item& t);
  /// A shake's offset from its origin at a fraction of its duration before the end.
  static Vector3 ShakeOffset(const Item& t, float fraction);
  void Apply(Item& t, float fraction);
  void AdvanceTween(uint32_t index, double dt);
  void AdvanceSequence(uint32_t index, double dt);
  void Goto(uint32_t index, double position);
  void Finish(uint32_t index);
  void CompleteNow(uint32_t index);
  void KillNow(uint32_t index);
  void Compact();
  void Release(uint32_t index);
  void Append(uint32_t sequence, const Tween& tween, bool join);

  Engine& engine_;
  Ease defaultEase_;
  // Slots reused through free_; each item stays at one address, as callbacks may add tweens while
  // another is being advanced.
  std::vector<std::unique_ptr<Item>> items_;
  std::vector<uint32_t> free_;
  std::vector<uint32_t> running_;  // top-level tweens in the order they were made
};

/// Adds the tween module to the engine, with the default ease of the project file in its assets
/// (a bad value is logged and OutQuad used). Call once at start-up.
Tweens& InstallTweens(Engine& engine);

}  // namespace fw

FW_ENUM_NAMES(fw::Ease, "Default", "Linear", "InSine", "OutSine", "InOutSine", "InQuad", "OutQuad",
              "InOutQuad", "InCubic", "OutCubic", "InOutCubic", "InQuart", "OutQuart", "InOutQuart",
              "InQuint", "OutQuint", "InOutQuint", "InExpo", "OutExpo", "InOutExpo", "InCirc",
              "OutCirc", "InOutCirc", "InBack", "OutBack", "InOutBack", "InElastic", "OutElastic",
              "InOutElastic", "InBounce", "OutBounce", "InOutBounce")
