// The engine: owns the scene objects, runs the frame loop, loads scenes and templates.
//
// One frame, in this order:
//   1. a scene load requested in the previous frame is carried out
//   2. time advances: min(real time since the last frame, 0.1 s) times the time scale
//   3. input is sampled: what happened over the time the frame covers (inside each physics step
//      the pointer then reads as of that step, see input.h)
//   4. first-frame callbacks of components that have not had theirs
//   5. physics steps of fixedDeltaTime while the accumulated game time allows; each step runs the
//      physics-step callbacks, advances the world and sends its contact callbacks (the physics
//      module), then resumes routines waiting for the physics step
//   6. frame callbacks; modules' frame work (tweens); routines waiting for the next frame or for
//      seconds resume; delayed calls that are due run
//   7. modules animate
//   8. after-the-frame callbacks
//   9. modules render
//  10. routines waiting for the end of the frame resume; destruction requested this frame happens
// Physics, tweens, animation and rendering are modules (EngineModule) so the core runs headless
// and knows nothing of Bullet, SDL or GL.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/debug_draw.h"
#include "platform/core/input.h"
#include "platform/core/random.h"
#include "platform/core/reflect.h"
#include "platform/core/result.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"

namespace fw {

class Engine;
namespace detail {
class ComponentIndex;
class ComponentList;
class Scheduler;
}  // namespace detail

/// A pluggable part of the frame loop. Every hook is optional.
class EngineModule {
 public:
  virtual ~EngineModule() = default;
  /// Stage 3: queue this frame's pointer events on engine.input() (the frame's time is known).
  virtual void SampleInput(Engine&) {}
  /// Stage 5: advance the world by one step and send contact callbacks.
  virtual void StepPhysics(Engine&, float /*step*/) {}
  /// Stage 6, after the frame callbacks: per-frame work such as tweens.
  virtual void AdvanceFrame(Engine&) {}
  /// Stage 7.
  virtual void Animate(Engine&) {}
  /// Stage 9.
  virtual void Render(Engine&) {}
  /// After stage 10: the frame is complete (traces, screenshots).
  virtual void FrameEnded(Engine&) {}
  /// A scene's objects are about to be destroyed for a scene load.
  virtual void SceneUnloading(Engine&) {}
  /// While the engine's debug view is on, when the renderer collects a frame: lines to show.
  virtual void DrawDebug(Engine&, DebugDraw&) {}
};

/// A module that code asked for (`Physics::Of`, `Tweens::Of`, ...) is not in the engine: a
/// programming error in the app or a test, fatal in every build. Logs which module is missing and
/// the call that installs it, then ends the process.
[[noreturn]] void FailMissingModule(std::string_view module, std::string_view install);

/// The drawable area in pixels that the game reads as the screen. The window sets it from its
/// drawable size every frame; a headless run keeps the size it was given.
struct Screen {
  int width = 1080;
  int height = 1920;
};

struct EngineSettings {
  /// The folder holding scenes/ and resources/.
  std::filesystem::path assetsDir;
  uint64_t seed = 1;
};

/// Templates and texts loaded by path from the assets' resources/ folder, confined to it.
class Resources {
 public:
  /// The root of the template at `path` ("Items/box"), loaded once and kept; an error naming the
  /// problem when it is missing, broken or outside resources/, also reported as the run's data
  /// error (Engine::dataError) and logged.
  Result<GameObject&> LoadTemplate(std::string_view path);
  /// The text of `path` + ".json" (or ".txt"); an error when it cannot be read.
  Result<std::string> LoadText(std::string_view path);
  /// The file for a resource path, or an error when the path leaves resources/.
  Result<std::filesystem::path> Locate(std::string_view path, std::string_view extension) const;
  /// Reads every template from its file again at its next use (a designer edited them). The
  /// templates loaded so far stay alive, unlisted, for what still refers to them.
  void ForgetTemplates() { templates_.clear(); }

 private:
  friend class Engine;
  friend class SceneBuilder;
  explicit Resources(Engine& engine) : engine_(engine) {}
  Result<GameObject&> LoadTemplateChecked(std::string_view path);

  Engine& engine_;
  std::unordered_map<std::string, GameObject*> templates_;
  std::vector<std::string> loading_;  // template paths being loaded, to refuse cycles
};

class Engine {
 public:
  explicit Engine(EngineSettings settings);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  TypeRegistry& types() { return types_; }
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Random& random() { return random_; }
  Input& input() { return input_; }
  Resources& resources() { return resources_; }
  Screen& screen() { return screen_; }
  const Screen& screen() const { return screen_; }
  const std::filesystem::path& assetsDir() const { return settings_.assetsDir; }

  /// Adds a module; modules run in the order they were added.
  EngineModule& AddModule(std::unique_ptr<EngineModule> module);
  /// Whether modules' debug lines are drawn (a key, a button or a PhysicsDebugView sets it).
  bool debugView() const { return debugView_; }
  void SetDebugView(bool visible) { debugView_ = visible; }
  /// Every module draws its debug view into `draw`, in module order.
  void DrawDebug(DebugDraw& draw) {
    for (const auto& m : modules_) m->DrawDebug(*this, draw);
  }
  /// The first module that is a T, or nullptr; cheap enough to call every frame.
  template <class T>
  T* GetModule() const {
    for (const auto& [type, module] : moduleLookups_)
      if (type == &typeid(T)) return static_cast<T*>(module);
    T* found = nullptr;
    for (const auto& m : modules_)
      if ((found = dynamic_cast<T*>(m.get()))) break;
    moduleLookups_.emplace_back(&typeid(T), found);
    return found;
  }

  // ---- scenes
  /// Replaces the loaded scene now (start-up only: inside a frame use LoadScene). On bad data the
  /// current scene stays and the error names the file, object and field.
  Status LoadSceneNow(std::string_view name);
  /// Replaces the loaded scene at the start of the next frame.
  void LoadScene(std::string_view name) { pendingScene_ = std::string(name); }
  void ReloadScene() { pendingScene_ = activeScene_; }
  const std::string& activeScene() const { return activeScene_; }
  /// Keeps a root object (and everything below it) through scene loads.
  void KeepAcrossLoads(GameObject& root);

  // ---- objects
  /// A new, empty, active object in the scene.
  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  /// Copies an object or a template with all its component fields; references inside the copied
  /// tree point into the copy. Local pose as the original's, under `parent`.
  GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
  GameObject& Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                          Transform* parent = nullptr);
  /// Builds a lazy template instance's contents now, in their place in the callback order,
  /// without activating it (so a tool or a test can inspect an inactive one). Nothing to do for
  /// other objects. A template that cannot be built is a data error naming the file, object and
  /// field; the instance then stays empty.
  Status BuildContents(GameObject& g);
  /// Destroys an object and everything below it at the end of the frame; until then it is listed.
  void DestroyAtFrameEnd(GameObject& object);
  void DestroyAtFrameEnd(Component& component);
  /// The first active object with this name (or "Root/Child" path), in scene order.
  GameObject* Find(std::string_view name) const;
  /// Scene roots in order (survivors of earlier loads first).
  const std::vector<GameObject*>& roots() const { return roots_; }

  // ---- lookups by type: they read an index, at a cost that follows what they find
  /// Every T (a component type or a base of some) on an object active in the hierarchy, enabled or
  /// not, in callback order.
  template <class T>
  std::vector<T*> FindObjectsOfType() const {
    const std::vector<Component*>& found = ActiveOfType<T>();
    std::vector<T*> out;
    out.reserve(found.size());
    for (Component* c : found) out.push_back(DownCast<T>(c));
    return out;
  }
  /// The first of FindObjectsOfType<T>(), or nullptr.
  template <class T>
  T* FindObjectOfType() const {
    const std::vector<Component*>& found = ActiveOfType<T>();
    return found.empty() ? nullptr : DownCast<T>(found.front());
  }
  /// The first of FindObjectsOfType<T>() for which `pred(T&)` holds; `pred` must not change
  /// the scene.
  template <class T, class Pred>
  T* FindObjectOfType(Pred&& pred) const {
    for (Component* c : ActiveOfType<T>())
      if (T* t = DownCast<T>(c); pred(*t)) return t;
    return nullptr;
  }
  /// Every component in callback order, for tools and tests (nothing walks it per frame);
  /// destroyed ones read as nullptr until the frame ends.
  const std::vector<Component*>& components() const { return components_; }
  /// Every component of exactly this type in the scene, on active objects or not, in callback
  /// order. Read it before changing the scene again.
  const std::vector<Component*>& ComponentsOfExactType(const TypeInfo& type) const;

  // ---- the wall clock
  /// The date and time now. A run on a fixed clock reads its start instant plus the real time the
  /// frames have covered, so headless runs repeat whatever the day.
  std::chrono::system_clock::time_point Now() const {
    if (!fixedClock_) return std::chrono::system_clock::now();
    return *fixedClock_ + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                              std::chrono::duration<double>(time_.unscaledTime));
  }
  void UseFixedClock(std::chrono::system_clock::time_point start) { fixedClock_ = start; }

  // ---- the frame
  /// Runs one frame that follows `realSeconds` of real time since the previous one.
  void RunFrame(double realSeconds);
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }

  /// Delayed call of an operation by name (see Component::Invoke).
  void InvokeLater(Component& target, std::string_view operation, float seconds);

  // ---- data problems seen during the run
  /// Records bad data found at run time (a broken template, say); the first one is kept.
  void ReportDataError(std::string message);
  const std::optional<std::string>& dataError() const { return dataError_; }

  // ---- hooks for modules and tools
  /// The screen centre of an interface element, from the canvas module.
  void SetScreenLocator(std::function<std::optional<Vector2>(GameObject&)> f) {
    locator_ = std::move(f);
  }
  std::optional<Vector2> ScreenCenterOf(GameObject& g) const {
    return locator_ ? locator_(g) : std::nullopt;
  }
  /// Called after a scene was loaded, with its name.
  void OnSceneLoaded(std::function<void(const std::string&)> f) {
    sceneLoaded_.push_back(std::move(f));
  }
  /// Called by the preference store on every write, for traces.
  void OnPreferenceWritten(std::function<void(const std::string&, const Json&)> f) {
    prefWritten_.push_back(std::move(f));
  }
  void NotifyPreferenceWritten(const std::string& key, const Json& value) {
    for (auto& f : prefWritten_) f(key, value);
  }

  /// The routine queues; Component::StartRoutine hands its routines to them.
  detail::Scheduler& scheduler();

 private:
  friend class GameObject;
  friend class Transform;
  friend class Component;
  friend class SceneBuilder;
  friend class Resources;

  /// An object outside any scene: no callbacks until PlaceInScene.
  GameObject& NewDetached(std::string name, Transform* parent);
  GameObject& CloneDetached(const GameObject& original, RemapTable& map,
                            std::vector<Component*>& made);
  /// A copy outside the scene with its references remapped, under `parent` when it is in the scene.
  GameObject& CopyDetached(const GameObject& original, Transform* parent);
  void PlaceInScene(const std::vector<GameObject*>& roots);
  /// Marks a tree as in the scene and lists its components (and the places of its unbuilt lazy
  /// instances) in callback order.
  void Register(GameObject& g, std::vector<Component*>& order);
  /// Puts components into the callback order at `at`, keeping running passes and the index
  /// consistent.
  void InsertInOrder(size_t at, const std::vector<Component*>& list);
  void Unregister(Component& c);
  void UpdateState(Component& c);
  void SetLive(Component& c, bool live);
  void Start(Component& c);
  /// Builds the lazy instances that are now active at or below g, then brings every component's
  /// state up to date.
  void RefreshSubtree(GameObject& g);
  void BuildActiveContents(GameObject& g);
  void UpdateSubtree(GameObject& g);
  void EndRoutines(Component& c);
  void DestroyNow(GameObject& object);
  void DestroyNow(Component& c);
  void DestroyPending();
  void Dispatch(detail::ComponentList& list, void (Component::*callback)());

  template <class T>
  const std::vector<Component*>& ActiveOfType() const {
    return ActiveOfType(typeid(T), [](Component& c) { return dynamic_cast<T*>(&c) != nullptr; });
  }
  const std::vector<Component*>& ActiveOfType(const std::type_info& key,
                                              bool (*matches)(Component&)) const;
  template <class T>
  static T* DownCast(Component* c) {
    // The index has checked the type once for the whole bucket.
    if constexpr (std::is_base_of_v<Component, T>)
      return static_cast<T*>(c);
    else
      return dynamic_cast<T*>(c);
  }

  EngineSettings settings_;
  TypeRegistry types_;
  Time time_;
  Random random_;
  Input input_;
  Screen screen_;
  Resources resources_;
  std::unique_ptr<detail::Scheduler> scheduler_;
  std::vector<std::unique_ptr<EngineModule>> modules_;
  mutable std::vector<std::pair<const std::type_info*, void*>> moduleLookups_;
  bool debugView_ = false;

  std::unordered_map<const GameObject*, std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;
  // Every component (and the place of every unbuilt lazy instance) in callback order, with holes
  // where some were destroyed; nothing walks it per frame.
  std::vector<Component*> components_;
  size_t firstHole_ = SIZE_MAX;  // no hole before it
  size_t unbuilt_ = 0;           // lazy instances in the scene waiting for their contents
  // The index and the lists are the core's own (platform/core/detail), kept out of this header.
  // Lookups read the index from const functions; reading only puts its lists in order.
  std::unique_ptr<detail::ComponentIndex> index_;
  // The frame passes: components waiting for their first frame, and the started, live ones of
  // the types that override each callback.
  std::unique_ptr<detail::ComponentList> awaitingFirstFrame_;
  std::unique_ptr<detail::ComponentList> physicsStepList_;
  std::unique_ptr<detail::ComponentList> frameList_;
  std::unique_ptr<detail::ComponentList> lateFrameList_;
  static bool AwaitsFirstFrame(const Component& c) { return c.live_ && !c.started_; }
  static bool IsLive(const Component& c) { return c.live_; }
  std::vector<Ref<GameObject>> pendingObjects_;
  std::vector<Ref<Component>> pendingComponents_;

  struct DelayedCall {
    Ref<Component> target;
    std::string operation;
    double due;
  };
  std::vector<DelayedCall> delayed_;

  std::string activeScene_;
  std::optional<std::chrono::system_clock::time_point> fixedClock_;
  std::optional<std::string> pendingScene_;
  double physicsAccumulator_ = 0;
  bool quitRequested_ = false;
  std::optional<std::string> dataError_;
  std::function<std::optional<Vector2>(GameObject&)> locator_;
  std::vector<std::function<void(const std::string&)>> sceneLoaded_;
  std::vector<std::function<void(const std::string&, const Json&)>> prefWritten_;
};

}  // namespace fw
