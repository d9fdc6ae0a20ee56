// Scene objects, their transforms and their components.
//
// A GameObject has a name, a tag, a physics layer, an active flag, one Transform and an ordered
// list of components. The engine owns every object; the transform hierarchy only points. Components
// get their callbacks from the engine in creation order (scene file order, depth first), and only
// while their object is active in the hierarchy. A component's lifecycle:
//   created      once, the first time its object is active in the hierarchy (even if disabled)
//   enabled      each time it becomes active and enabled; disabled on the way back
//   first frame  once, before its first physics-step or frame callback
//   destroyed    once, at the end of the frame in which it was destroyed, if it was created
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace fw {

namespace detail {
class Scheduler;
struct LazyContents;
class ComponentList;
class ComponentIndex;
struct TypeBucket;
/// The ordered lists a component can be in at once (see detail/component_index.h).
inline constexpr size_t kComponentListKinds = 6;
inline constexpr uint32_t kNotListed = UINT32_MAX;
inline constexpr auto kInNoList = [] {
  std::array<uint32_t, kComponentListKinds> slots{};
  slots.fill(kNotListed);
  return slots;
}();
}  // namespace detail
class Engine;
class GameObject;
class Component;
class Collider;
class SceneBuilder;
class Resources;
struct Collision;
struct TypeInfo;

class Transform final : public Object {
 public:
  GameObject& gameObject() const { return *owner_; }

  Transform* parent() const { return parent_; }
  Transform& root();
  /// Re-parents; keeps the world pose when worldPositionStays, else keeps the local values.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform& GetChild(int index) const { return *children_.at(static_cast<size_t>(index)); }
  const std::vector<Transform*>& children() const { return children_; }
  /// The descendant at a '/'-separated path of names ("Arm/Hand"); nullptr if there is none.
  Transform* Find(std::string_view path) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  /// Moves this transform to the end of its parent's children (drawn last, on top).
  void SetAsLastSibling();
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  bool IsChildOf(const Transform& ancestor) const;

  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p) {
    localPosition_ = p;
    ++version_;
  }
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q) {
    localRotation_ = q.normalized();
    ++version_;
  }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalEulerAngles(Vector3 e) {
    localRotation_ = Quaternion::Euler(e);
    ++version_;
  }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) {
    localScale_ = s;
    ++version_;
  }
  /// Grows with every write of this transform's local pose or parent (never with an ancestor's).
  /// Equal versions along the parent chain mean an unchanged world pose, so a cache of world
  /// poses can skip the recomputation.
  uint64_t version() const { return version_; }

  Vector3 position() const;
  void SetPosition(Vector3 p);
  Quaternion rotation() const;
  void SetRotation(Quaternion q);
  /// World Euler angles in degrees, each in [0, 360).
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  /// The world scale, approximated componentwise when a parent is rotated and scaled unevenly.
  Vector3 lossyScale() const;
  void SetPositionAndRotation(Vector3 p, Quaternion q) {
    SetPosition(p);
    SetRotation(q);
  }

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  void SetForward(Vector3 f) { SetRotation(Quaternion::LookRotation(f)); }

  void LookAt(Vector3 worldPoint, Vector3 worldUp = Vector3::up());
  void LookAt(const Transform& target, Vector3 worldUp = Vector3::up()) {
    LookAt(target.position(), worldUp);
  }
  /// Turns by Euler angles in degrees, about the local axes (or the world axes when !local).
  void Rotate(Vector3 eulers, bool local = true);
  /// Orbits the world point about a world axis, turning the transform with it.
  void RotateAround(Vector3 point, Vector3 axis, float degrees);
  /// Moves by a world offset (or a local one when local).
  void Translate(Vector3 offset, bool local = false);

  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const;
  Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint(p); }
  Vector3 InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint(p); }
  Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
  Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }

 private:
  friend class GameObject;
  friend class Engine;
  friend class SceneBuilder;
  explicit Transform(GameObject* owner) : owner_(owner) {}
  void DetachFromParent();

  /// The world pose as last worked out, and what it was worked out from. It holds while this
  /// transform's version and parent and the parent's own pose are what they were, so a read walks
  /// up the chain comparing counters and recomputes only below what changed. The values are those
  /// of the plain recursive formulas, computed in the same order.
  struct WorldPose {
    Matrix4x4 matrix;
    Quaternion rotation;
    Vector3 scale;
    uint64_t version = UINT64_MAX;  // this transform's version it was made from
    const Transform* parent = nullptr;
    uint64_t parentSerial = 0;  // the parent's serial it was made from
    uint64_t serial = 0;        // grows with each recomputation: the children's check
    Matrix4x4 inverse;
    uint64_t inverseSerial = 0;  // the serial the inverse belongs to (0: none yet)
  };
  const WorldPose& World() const;

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::one();
  uint64_t version_ = 0;
  mutable WorldPose world_;
};

class GameObject final : public Object {
 public:
  std::string name;
  std::string tag = "Untagged";
  /// Physics layer, 0-31.
  int layer = 0;

  ~GameObject() override;

  Engine& engine() const { return *engine_; }
  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Activates or deactivates the object; components below change state at once, and routines
  /// owned by components that leave the hierarchy's active part end.
  void SetActive(bool active);
  bool CompareTag(std::string_view t) const { return tag == t; }
  /// True from the frame it was destroyed in until the end of that frame, when it goes away.
  bool destroyPending() const { return destroyPending_; }
  /// True for objects of a loaded template: they never get callbacks and exist to be copied.
  bool isTemplate() const { return isTemplate_; }
  /// True for a lazy template instance whose contents are not built yet: it stands in the scene
  /// with its name and pose, and its template's components and children arrive the first time it
  /// is active in the hierarchy (or through Engine::BuildContents).
  bool awaitingContents() const;
  /// "Root/Child/Name": the path from the top of its scene.
  std::string path() const;

  template <class T>
  T& AddComponent() {
    auto c = std::make_unique<T>();
    T& ref = *c;
    Attach(std::move(c));
    return ref;
  }
  /// Adds a component made elsewhere (by the type registry, for example).
  Component& AddComponent(std::unique_ptr<Component> component) {
    return Attach(std::move(component));
  }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  /// The first T on this object or, failing that, on the nearest ancestor.
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (T* c = t->gameObject().GetComponent<T>()) return c;
    return nullptr;
  }
  /// Every T at or below this object, in hierarchy order.
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(*this, includeInactive, out);
    return out;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    auto all = GetComponentsInChildren<T>(includeInactive);
    return all.empty() ? nullptr : all.front();
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Engine;
  friend class Transform;
  friend class SceneBuilder;
  friend class Resources;
  friend class Component;
  GameObject(Engine* engine, std::string objectName);
  Component& Attach(std::unique_ptr<Component> component);
  void RefreshActiveInHierarchy();

  template <class T>
  static void CollectInChildren(const GameObject& g, bool includeInactive, std::vector<T*>& out) {
    if (!includeInactive && !g.activeInHierarchy_) return;
    for (const auto& c : g.components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (const Transform* child : g.transform_.children())
      CollectInChildren<T>(child->gameObject(), includeInactive, out);
  }

  Engine* engine_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // true once the engine has placed the object in a scene
  bool inScene_ = false;
  bool destroyPending_ = false;
  bool isTemplate_ = false;
  bool survivesLoads_ = false;
  std::unique_ptr<detail::LazyContents> lazy_;  // set on lazy template instances only
};

/// Base of every behaviour. Override the callbacks you need; all are optional.
class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const { return gameObject_->transform(); }
  Engine& engine() const { return gameObject_->engine(); }
  /// The reflection table of the concrete type.
  virtual const TypeInfo& type() const = 0;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const { return live_; }

  template <class T>
  T* GetComponent() const {
    return gameObject_->GetComponent<T>();
  }

  /// Starts a routine owned by this component; it runs at once up to its first wait.
  RoutineHandle StartRoutine(Routine routine);
  /// Calls the operation `operation` of this component after `seconds` of game time.
  void Invoke(std::string_view operation, float seconds);

  // Callbacks, called by the engine.
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnFirstFrame() {}
  virtual void OnPhysicsStep() {}
  virtual void OnFrame() {}
  virtual void OnLateFrame() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}
  virtual void OnDestroy() {}

 private:
  friend class Engine;
  friend class GameObject;
  friend class detail::Scheduler;
  friend class detail::ComponentList;
  friend class detail::ComponentIndex;
  friend class SceneBuilder;
  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool live_ = false;  // enabled-callback state: between OnEnable and OnDisable
  bool started_ = false;
  bool destroyPending_ = false;
  size_t dispatchIndex_ = SIZE_MAX;       // place in the engine's callback order
  detail::TypeBucket* bucket_ = nullptr;  // the engine's listing of this exact type
  // Place in each ordered list.
  std::array<uint32_t, detail::kComponentListKinds> slots_ = detail::kInNoList;
  std::vector<std::shared_ptr<detail::RoutineState>> routines_;
};

namespace detail {

/// What a lazy template instance needs to build its contents later.
struct LazyContents {
  std::string templatePath;  // "Levels/Level01"
  std::string file;          // the file that placed it, for error messages
  // The instance's own keys; the ones it left out come from the template's root when built.
  bool hasTag = false, hasLayer = false;
  bool hasPosition = false, hasRotation = false, hasScale = false;
  bool built = false;
  /// Its place in the callback order while unbuilt (never called): the built components are put
  /// where it stands, so they keep the order they would have had if built with the scene.
  std::unique_ptr<Component> anchor;
};

}  // namespace detail

}  // namespace fw
