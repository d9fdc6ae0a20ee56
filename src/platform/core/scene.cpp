// Transforms, scene objects and components: the parts that need no frame loop.
#include "platform/core/scene.h"

#include <algorithm>

#include "platform/core/detail/component_index.h"
#include "platform/core/detail/scheduler.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace fw {

namespace detail {

// One table serves the whole process. It is a function-local static, so it is built on the first
// call and can be used from other static initialisers.
HandleTable& Handles() {
  static HandleTable table;
  return table;
}

// Freed slots are reused first, last freed first, through a list threaded through the slots
// themselves; UINT32_MAX marks its end. A reused slot keeps the generation that Remove() raised:
// if {3, 1} is removed, the next Add() returns {3, 2}, and the old id no longer matches.
HandleTable::Id HandleTable::Add(Object* object) {
  uint32_t index;
  if (freeHead_ != UINT32_MAX) {
    index = freeHead_;
    freeHead_ = slots_[index].nextFree;
  } else {
    index = static_cast<uint32_t>(slots_.size());
    slots_.push_back({});
  }
  slots_[index].object = object;
  ++live_;
  return {index, slots_[index].generation};
}

void HandleTable::Remove(Id id) {
  Slot& s = slots_[id.index];
  assert(s.generation == id.generation && "object removed twice");
  s.object = nullptr;
  // Generation 0 is the empty handle's; skip it when the counter wraps.
  if (++s.generation == 0) s.generation = 1;
  s.nextFree = freeHead_;
  freeHead_ = id.index;
  --live_;
}

}  // namespace detail

// ---- Transform

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

// Leaves the transform in neither a child list nor the root list, so the caller must put it into
// one again, as SetParent() does.
void Transform::DetachFromParent() {
  ++version_;
  if (parent_) {
    std::erase(parent_->children_, this);
    parent_ = nullptr;
  } else if (owner_->inScene_) {
    std::erase(owner_->engine_->roots_, owner_);
  }
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  GameObject& g = *owner_;
  // A cycle would make the parent walks in root(), path() and World() run forever.
  if (parent && (parent == this || parent->IsChildOf(*this))) {
    Log::Error("transform: cannot put '" + g.path() + "' under its own descendant");
    return;
  }
  // Both objects must be in the scene or both outside it, because root list membership and active
  // state depend on inScene_.
  if (parent && parent->owner_->inScene_ != g.inScene_) {
    Log::Error("transform: cannot put '" + g.path() + "' under an object of a template");
    return;
  }
  // Read the world pose while the old parent is still linked; after the switch these calls would
  // answer relative to the new one.
  const Vector3 wp = position();
  const Quaternion wr = rotation();
  const Vector3 ws = lossyScale();
  DetachFromParent();
  parent_ = parent;
  if (parent) {
    parent->children_.push_back(this);
  } else if (g.inScene_) {
    g.engine_->roots_.push_back(&g);
  }
  // The setters convert through parent_, so they must run after the new link is made. Scale is
  // divided per axis: world scale 2 under a parent scale of 4 becomes local 0.5. A zero parent
  // axis cannot be divided by, so the world value is kept there.
  if (worldPositionStays) {
    SetPosition(wp);
    SetRotation(wr);
    const Vector3 ps = parent ? parent->lossyScale() : Vector3::one();
    auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
    localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    ++version_;
  }
  if (g.inScene_) {
    g.RefreshActiveInHierarchy();
    g.engine_->RefreshSubtree(g);
  }
}

// Matches direct children one segment at a time and takes the first with that name, without
// backtracking: if two children are called "a" and only the second has a "b", "a/b" gives null. An
// empty path gives this transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* t = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    const Transform* next = nullptr;
    for (const Transform* c : t->children_)
      if (c->owner_->name == segment) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    t = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(t);
}

int Transform::GetSiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : std::vector<Transform*>{};
  if (!parent_) {
    const auto& roots = owner_->engine_->roots_;
    return static_cast<int>(std::find(roots.begin(), roots.end(), owner_) - roots.begin());
  }
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

// The index counts the list without this object, since it is erased before clamping. In [A, B, C],
// moving A to 5 clamps to 2 and gives [B, C, A].
void Transform::SetSiblingIndex(int index) {
  if (parent_) {
    auto& list = parent_->children_;
    std::erase(list, this);
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, this);
  } else if (owner_->inScene_) {
    auto& list = owner_->engine_->roots_;
    std::erase(list, owner_);
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, owner_);
  }
}

// Relies on the clamp in SetSiblingIndex().
void Transform::SetAsLastSibling() {
  SetSiblingIndex(INT32_MAX);
}

// The walk starts at this transform, so a transform counts as its own child.
bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

// Computes the world pose lazily. A change raises only this transform's version_; descendants
// notice through serial, which goes up on each recomputation. If a parent's serial goes from 4 to
// 5, a child that stored 4 recomputes on its next read. The parent must be brought up to date
// first, because that call may raise the serial compared here.
const Transform::WorldPose& Transform::World() const {
  WorldPose& w = world_;
  if (parent_) {
    const WorldPose& p = parent_->World();
    if (w.version == version_ && w.parent == parent_ && w.parentSerial == p.serial) return w;
    w.matrix = p.matrix * Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    w.rotation = (p.rotation * localRotation_).normalized();
    w.scale = Vector3::Scale(p.scale, localScale_);
    w.parentSerial = p.serial;
  } else {
    if (w.version == version_ && w.parent == nullptr) return w;
    w.matrix = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    w.rotation = localRotation_;
    w.scale = localScale_;
  }
  w.version = version_;
  w.parent = parent_;
  ++w.serial;
  return w;
}

Matrix4x4 Transform::localToWorldMatrix() const {
  return World().matrix;
}

Matrix4x4 Transform::worldToLocalMatrix() const {
  // Called for its effect: it refreshes the matrix and serial that the inverse is checked against.
  World();
  WorldPose& w = world_;
  if (w.inverseSerial != w.serial) {
    w.inverse = w.matrix.inverse();
    w.inverseSerial = w.serial;
  }
  return w.inverse;
}

Vector3 Transform::position() const {
  // Needs only the parent's matrix, as the object's own rotation and scale do not move its origin.
  return parent_ ? parent_->World().matrix.MultiplyPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 p) {
  localPosition_ = parent_ ? parent_->worldToLocalMatrix().MultiplyPoint(p) : p;
  ++version_;
}

Quaternion Transform::rotation() const {
  return World().rotation;
}

void Transform::SetRotation(Quaternion q) {
  // World rotation is parent * local, so the parent's inverse goes on the left. With the parent at
  // 30 degrees and 90 wanted about the same axis, local becomes 60.
  localRotation_ = (parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q).normalized();
  ++version_;
}

Vector3 Transform::lossyScale() const {
  return World().scale;
}

void Transform::LookAt(Vector3 worldPoint, Vector3 worldUp) {
  const Vector3 d = worldPoint - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation stays as it is.
  if (d.sqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(d, worldUp));
}

void Transform::Rotate(Vector3 eulers, bool local) {
  const Quaternion q = Quaternion::Euler(eulers);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (local)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * rotation());
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float degrees) {
  const Quaternion q = Quaternion::AngleAxis(degrees, axis);
  // Turns the offset from the point: at (3, 0, 0), 180 degrees about y around (1, 0, 0) turns
  // offset 2 into -2 and ends at (-1, 0, 0).
  SetPosition(point + q * (position() - point));
  SetRotation(q * rotation());
}

void Transform::Translate(Vector3 offset, bool local) {
  SetPosition(position() + (local ? TransformDirection(offset) : offset));
}

// ---- GameObject

GameObject::GameObject(Engine* engine, std::string objectName)
    : name(std::move(objectName)), engine_(engine), transform_(this) {}

GameObject::~GameObject() = default;

bool GameObject::awaitingContents() const {
  return lazy_ && !lazy_->built;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // Outside the scene only the flag is stored.
  if (!inScene_) return;
  RefreshActiveInHierarchy();
  engine_->RefreshSubtree(*this);
}

// Works top down, since each child reads its parent's fresh flag. The index is told only of real
// changes.
void GameObject::RefreshActiveInHierarchy() {
  const Transform* p = transform_.parent();
  const bool was = activeInHierarchy_;
  activeInHierarchy_ = inScene_ && activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
  if (activeInHierarchy_ != was) engine_->index_->ActiveInHierarchyChanged(*this);
  for (Transform* c : transform_.children()) c->gameObject().RefreshActiveInHierarchy();
}

std::string GameObject::path() const {
  std::string p = name;
  for (const Transform* t = transform_.parent(); t; t = t->parent())
    p = t->gameObject().name + "/" + p;
  return p;
}

Component& GameObject::Attach(std::unique_ptr<Component> component) {
  // The reference stays valid after the move, because only the owning pointer changes hands.
  Component& c = *component;
  c.gameObject_ = this;
  components_.push_back(std::move(component));
  if (inScene_) {
    engine_->InsertInOrder(engine_->components_.size(), {&c});
    engine_->UpdateState(c);
  }
  return c;
}

// ---- Component

Component::~Component() {
  // Routines hold pointers into this component: end them before the memory goes.
  for (auto& r : routines_)
    if (!r->done) r->scheduler->Cancel(*r);
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // An unattached component has no object yet; Attach() calls UpdateState() when it joins one in
  // the scene.
  if (gameObject_ && gameObject_->inScene_) engine().UpdateState(*this);  // NOLINT
}

// When refused, the routine is destroyed unrun and the empty handle reports not running, so
// awaiting it continues at once. Otherwise Release() hands the coroutine frame to the scheduler,
// and the body runs up to its first wait before this returns.
RoutineHandle Component::StartRoutine(Routine routine) {
  if (!gameObject_->activeInHierarchy()) {
    Log::Warning("routine: not started, '" + gameObject_->path() + "' is inactive");
    return {};
  }
  return RoutineHandle(engine().scheduler().Start(routine.Release(), this));
}

void Component::Invoke(std::string_view operation, float seconds) {
  engine().InvokeLater(*this, operation, seconds);
}

}  // namespace fw
