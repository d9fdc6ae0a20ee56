// The frame loop and the lifecycle of scene objects and components.
#include "platform/core/engine.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/detail/component_index.h"
#include "platform/core/detail/scheduler.h"
#include "platform/core/log.h"

namespace fw {

namespace {
// Time is a sum of frame lengths in floating point; a step or a delayed call that falls due
// exactly on a frame must not slip to the next one because of rounding.
constexpr double kTimeSlack = 1e-6;
// Frame lengths that add up to one step may sum to a hair less; with this slack the step still
// runs, and the tiny negative remainder carries over in the accumulator.
constexpr double kStepSlack = 1e-9;

/// Holds an unbuilt lazy instance's place in the callback order. It is never created or enabled,
/// so no pass calls it, and no object lists it among its components.
const TypeInfo& AnchorType() {
  // One shared instance: InsertInOrder tells anchors from real components by this object's
  // address.
  static const TypeInfo info = [] {
    TypeInfo t;
    t.name = "(place of a lazy instance)";
    return t;
  }();
  return info;
}
class OrderAnchor final : public Component {
 public:
  const TypeInfo& type() const override { return AnchorType(); }
};

// Copies every reflected field as it stands, so references in the clone still point into the
// original until RemapReferences runs; `map` and `made` collect what that needs.
std::unique_ptr<Component> CloneComponent(Component& c, RemapTable& map,
                                          std::vector<Component*>& made) {
  const TypeInfo& type = c.type();
  auto clone = type.create();
  for (const FieldInfo& f : type.fields) f.copy(type.self(c), type.self(*clone));
  clone->SetEnabled(c.enabled());
  map[&c] = clone.get();
  made.push_back(clone.get());
  return clone;
}

// Runs once the whole tree is cloned, because a field may refer to an object or component that is
// copied after its own.
void RemapReferences(const std::vector<Component*>& made, const RemapTable& map) {
  for (Component* c : made) {
    const TypeInfo& type = c->type();
    for (const FieldInfo& f : type.fields)
      if (f.remap) f.remap(type.self(*c), map);
  }
}
}  // namespace

Engine::Engine(EngineSettings settings)
    : settings_(std::move(settings)),
      random_(settings_.seed),
      resources_(*this),
      scheduler_(std::make_unique<detail::Scheduler>(time_)),
      index_(std::make_unique<detail::ComponentIndex>()),
      awaitingFirstFrame_(
          std::make_unique<detail::ComponentList>(detail::kAwaitingFirstFrame, &AwaitsFirstFrame)),
      physicsStepList_(std::make_unique<detail::ComponentList>(detail::kPhysicsStepList, &IsLive)),
      frameList_(std::make_unique<detail::ComponentList>(detail::kFrameList, &IsLive)),
      lateFrameList_(std::make_unique<detail::ComponentList>(detail::kLateFrameList, &IsLive)) {}

// `components_` has null holes where something was destroyed since the last DestroyPending, hence
// the check.
Engine::~Engine() {
  // Routines first (their frames may refer to components), then every object.
  for (Component* c : components_)
    if (c) EndRoutines(*c);
  components_.clear();
  roots_.clear();
  objects_.clear();
}

detail::Scheduler& Engine::scheduler() {
  return *scheduler_;
}

const std::vector<Component*>& Engine::ComponentsOfExactType(const TypeInfo& type) const {
  return index_->OfExactType(type);
}

const std::vector<Component*>& Engine::ActiveOfType(const std::type_info& key,
                                                    bool (*matches)(Component&)) const {
  return index_->Active(key, matches);
}

// Does not return. Quiet mode is lifted first so that the reason is logged before the abort.
void FailMissingModule(std::string_view module, std::string_view install) {
  Log::SetQuiet(false);
  Log::Error("engine: no " + std::string(module) + " module in this engine: call " +
             std::string(install) + " at start-up, before scenes are loaded");
  std::abort();
}

EngineModule& Engine::AddModule(std::unique_ptr<EngineModule> module) {
  modules_.push_back(std::move(module));
  // Lookups remembered so far were answered without this module.
  moduleLookups_.clear();
  return *modules_.back();
}

// ---- objects

GameObject& Engine::NewDetached(std::string name, Transform* parent) {
  auto object = std::unique_ptr<GameObject>(new GameObject(this, std::move(name)));
  // Taken before ownership moves into `objects_`, which is keyed by the object's address so that
  // DestroyNow can erase by pointer.
  GameObject& g = *object;
  objects_.emplace(&g, std::move(object));
  if (parent) {
    g.transform_.parent_ = parent;
    parent->children_.push_back(&g.transform_);
  }
  return g;
}

GameObject& Engine::CreateObject(std::string name, Transform* parent) {
  // A parent outside the scene, such as a template's transform, is ignored and the object becomes
  // a root.
  if (parent && !parent->gameObject().inScene_) parent = nullptr;
  GameObject& g = NewDetached(std::move(name), parent);
  PlaceInScene({&g});
  return g;
}

// Copies depth first, entering each object, transform and component in `map`. The copy is not in
// the scene, so no lifecycle callback runs on it until PlaceInScene.
GameObject& Engine::CloneDetached(const GameObject& original, RemapTable& map,
                                  std::vector<Component*>& made) {
  GameObject& copy = NewDetached(original.name, nullptr);
  copy.tag = original.tag;
  copy.layer = original.layer;
  copy.activeSelf_ = original.activeSelf_;
  const Transform& from = original.transform();
  copy.transform_.localPosition_ = from.localPosition_;
  copy.transform_.localRotation_ = from.localRotation_;
  copy.transform_.localScale_ = from.localScale_;
  map[&original] = &copy;
  map[&from] = &copy.transform_;
  if (original.awaitingContents()) {
    // An unbuilt lazy instance copies as one: its contents come from its template when built.
    copy.lazy_ = std::make_unique<detail::LazyContents>();
    // The anchor is not copied: Register makes a new one when the copy enters the scene.
    const detail::LazyContents& lazy = *original.lazy_;
    copy.lazy_->templatePath = lazy.templatePath;
    copy.lazy_->file = lazy.file;
    copy.lazy_->hasTag = lazy.hasTag;
    copy.lazy_->hasLayer = lazy.hasLayer;
    copy.lazy_->hasPosition = lazy.hasPosition;
    copy.lazy_->hasRotation = lazy.hasRotation;
    copy.lazy_->hasScale = lazy.hasScale;
  }
  for (const auto& c : original.components_) copy.Attach(CloneComponent(*c, map, made));
  for (const Transform* child : from.children()) {
    GameObject& childCopy = CloneDetached(child->gameObject(), map, made);
    childCopy.transform_.parent_ = &copy.transform_;
    copy.transform_.children_.push_back(&childCopy.transform_);
  }
  return copy;
}

GameObject& Engine::CopyDetached(const GameObject& original, Transform* parent) {
  RemapTable map;
  std::vector<Component*> made;
  GameObject& copy = CloneDetached(original, map, made);
  RemapReferences(made, map);
  if (parent && parent->gameObject().inScene_) {
    copy.transform_.parent_ = parent;
    parent->children_.push_back(&copy.transform_);
  }
  return copy;
}

GameObject& Engine::Instantiate(const GameObject& original, Transform* parent) {
  GameObject& copy = CopyDetached(original, parent);
  PlaceInScene({&copy});
  return copy;
}

GameObject& Engine::Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                                Transform* parent) {
  GameObject& copy = CopyDetached(original, parent);
  // The pose is set after the parent is linked and before the object is placed, so OnCreate and
  // OnEnable already see it.
  copy.transform_.SetPosition(position);
  copy.transform_.SetRotation(rotation);
  PlaceInScene({&copy});
  return copy;
}

// Collects components depth first, an object's own before its children's; `order` becomes their
// callback order. An unbuilt lazy instance contributes an anchor, which marks where its contents
// will go.
void Engine::Register(GameObject& g, std::vector<Component*>& order) {
  g.inScene_ = true;
  if (g.awaitingContents()) {
    g.lazy_->anchor = std::make_unique<OrderAnchor>();
    g.lazy_->anchor->gameObject_ = &g;
    order.push_back(g.lazy_->anchor.get());
    ++unbuilt_;
  }
  for (const auto& c : g.components_) order.push_back(c.get());
  for (Transform* child : g.transform_.children()) Register(child->gameObject(), order);
}

// Inserts `list` at place `at` and renumbers what follows: three components put in at 5 take 5 to
// 7, and the one that stood at 5 moves to 8. The relative order of the others is unchanged.
void Engine::InsertInOrder(size_t at, const std::vector<Component*>& list) {
  if (list.empty()) return;
  components_.insert(components_.begin() + static_cast<std::ptrdiff_t>(at), list.begin(),
                     list.end());
  for (size_t i = at; i < components_.size(); ++i)
    if (components_[i]) components_[i]->dispatchIndex_ = i;
  // A pass that is running sees them where they would have stood had they been there all along.
  for (detail::ComponentList* l :
       {awaitingFirstFrame_.get(), physicsStepList_.get(), frameList_.get(), lateFrameList_.get()})
    l->Shift(at, list.size());
  for (Component* c : list) {
    // Anchors enter no type bucket, so lookups by type do not return them.
    if (&c->type() == &AnchorType()) continue;
    index_->Add(*c);
  }
}

void Engine::Unregister(Component& c) {
  if (!c.bucket_) return;  // never placed in the scene (a template's)
  if (c.dispatchIndex_ < components_.size() && components_[c.dispatchIndex_] == &c) {
    // Leaves a hole instead of erasing, so every other `dispatchIndex_` stays valid, even in the
    // middle of a pass; DestroyPending closes the holes at the end of the frame.
    components_[c.dispatchIndex_] = nullptr;
    firstHole_ = std::min(firstHole_, c.dispatchIndex_);
  }
  index_->Remove(c);
  awaitingFirstFrame_->Remove(c);
  physicsStepList_->Remove(c);
  frameList_->Remove(c);
  lateFrameList_->Remove(c);
}

// Needs a component that already has its bucket. Leaving only marks the lists, while joining adds
// at once: an unstarted component goes to the first-frame list alone, and Start calls this again
// to put it in the lists of its callbacks.
void Engine::SetLive(Component& c, bool live) {
  c.live_ = live;
  if (!live) {
    awaitingFirstFrame_->MaybeLeft(c);
    physicsStepList_->MaybeLeft(c);
    frameList_->MaybeLeft(c);
    lateFrameList_->MaybeLeft(c);
    return;
  }
  const uint8_t callbacks = c.bucket_->type.frameCallbacks;
  if (!c.started_) {
    // A type without frame callbacks has nothing to start: its start would go unseen.
    if (callbacks) awaitingFirstFrame_->Add(c);
    return;
  }
  if (callbacks & kOnPhysicsStep) physicsStepList_->Add(c);
  if (callbacks & kOnFrame) frameList_->Add(c);
  if (callbacks & kOnLateFrame) lateFrameList_->Add(c);
}

void Engine::Start(Component& c) {
  // Set before SetLive, which would otherwise send the component back to the first-frame list.
  // Since first frames run ahead of physics steps and OnFrame, a component gets those callbacks in
  // the same frame it starts.
  c.started_ = true;
  awaitingFirstFrame_->MaybeLeft(c);
  SetLive(c, true);
  if (c.bucket_->type.frameCallbacks & kOnFirstFrame) c.OnFirstFrame();
}

// Works in stages over all roots together: register and number everything, build the active lazy
// instances, and only then run callbacks, so an OnCreate in the first root can already find
// objects of the last.
void Engine::PlaceInScene(const std::vector<GameObject*>& roots) {
  std::vector<Component*> order;
  for (GameObject* r : roots) {
    if (!r->transform_.parent_) roots_.push_back(r);
    Register(*r, order);
    // BuildActiveContents and UpdateState go by `activeInHierarchy_`, so it is brought up to date
    // before either runs.
    r->RefreshActiveInHierarchy();
  }
  InsertInOrder(components_.size(), order);
  // Every lazy instance that starts active exists before the first callback, as if built with
  // the rest.
  if (unbuilt_ > 0)
    for (GameObject* r : roots) BuildActiveContents(*r);
  for (GameObject* r : roots) UpdateSubtree(*r);
}

// Replaces a lazy instance's anchor with copies of its template's contents at the same place in
// the callback order. Calling it on an object with nothing to build is Ok. It does not call
// UpdateState: OnCreate and OnEnable come from the UpdateSubtree that follows in PlaceInScene and
// RefreshSubtree.
Status Engine::BuildContents(GameObject& g) {
  if (!g.awaitingContents()) return Status::Ok();
  if (!g.inScene_)
    return Status::Error("scene: '" + g.path() + "' is not in the scene, so it builds nothing");
  detail::LazyContents& lazy = *g.lazy_;
  // Built once, whatever happens: a broken template is reported once and leaves the object empty.
  lazy.built = true;
  // Moved to a local so that the anchor lives until this method returns; its place in
  // `components_` is cleared below, before it is freed.
  const std::unique_ptr<Component> anchor = std::move(lazy.anchor);
  --unbuilt_;
  const size_t at = anchor->dispatchIndex_;
  components_[at] = nullptr;
  firstHole_ = std::min(firstHole_, at);
  auto fail = [&](const std::string& why) {
    const std::string message = lazy.file + ": object '" + g.path() + "', field 'template': " + why;
    ReportDataError(message);
    return Status::Error(message);
  };
  // A template holding a lazy instance of itself, however deep, would build without end.
  for (const Transform* t = g.transform_.parent_; t; t = t->parent_)
    if (const auto& up = t->owner_->lazy_; up && up->templatePath == lazy.templatePath)
      return fail("template '" + lazy.templatePath + "' contains itself");
  Result<GameObject&> loaded = resources_.LoadTemplateChecked(lazy.templatePath);
  if (!loaded.ok()) return fail(loaded.message());
  GameObject* original = &*loaded;

  // The template's root is this object: its keys fill what the instance left out, its components
  // come before any added since, its children before any put under it since.
  const Transform& from = original->transform_;
  // A value the instance set for itself wins over the template's; the same holds for layer,
  // position, rotation and scale.
  if (!lazy.hasTag) g.tag = original->tag;
  if (!lazy.hasLayer) g.layer = original->layer;
  if (!lazy.hasPosition) g.transform_.localPosition_ = from.localPosition_;
  if (!lazy.hasRotation) g.transform_.localRotation_ = from.localRotation_;
  if (!lazy.hasScale) g.transform_.localScale_ = from.localScale_;
  ++g.transform_.version_;  // its pose may have been read before it was built
  // Seeded with the root, which is not cloned: references to the template's root and its transform
  // then lead to `g`.
  RemapTable map{{original, &g}, {&from, &g.transform_}};
  std::vector<Component*> made;
  std::vector<std::unique_ptr<Component>> own;
  for (const auto& c : original->components_) {
    own.push_back(CloneComponent(*c, map, made));
    own.back()->gameObject_ = &g;
  }
  // Copied now, while `made` holds only the root's components. The children's are added to `made`
  // below too, but reach `order` through Register, which also places anchors for lazy instances
  // nested in them; copying later would list them twice.
  std::vector<Component*> order = made;
  g.components_.insert(g.components_.begin(), std::make_move_iterator(own.begin()),
                       std::make_move_iterator(own.end()));
  std::vector<Transform*> children;
  for (const Transform* child : from.children()) {
    GameObject& copy = CloneDetached(child->gameObject(), map, made);
    copy.transform_.parent_ = &g.transform_;
    children.push_back(&copy.transform_);
  }
  g.transform_.children_.insert(g.transform_.children_.begin(), children.begin(), children.end());
  RemapReferences(made, map);
  for (Transform* child : children) Register(child->gameObject(), order);
  // The contents go in just before the anchor's hole: with the anchor at 5 and three components,
  // they take 5 to 7 and the hole moves to 8. `firstHole_` is then at most 5, still low enough for
  // DestroyPending to find it.
  InsertInOrder(at, order);
  g.RefreshActiveInHierarchy();
  return Status::Ok();
}

// Brings one component in line with its object's activity and its own enabled flag, making only
// the callbacks that the change calls for; with nothing changed it makes none.
void Engine::UpdateState(Component& c) {
  GameObject& g = *c.gameObject_;
  if (!g.inScene_) return;
  // OnCreate needs only an active object, so it also runs on a disabled component, once; OnEnable
  // waits until the component is enabled.
  if (g.activeInHierarchy_ && !c.created_) {
    c.created_ = true;
    c.OnCreate();
  }
  // Worked out after OnCreate, which may itself have disabled the component or deactivated the
  // object.
  const bool live = g.activeInHierarchy_ && c.enabled_ && c.created_;
  if (live && !c.live_) {
    // The flag changes before the callback, so a nested UpdateState from inside OnEnable does not
    // enable the component a second time.
    SetLive(c, true);
    c.OnEnable();
  } else if (!live && c.live_) {
    SetLive(c, false);
    c.OnDisable();
  }
  // Routines end when the object becomes inactive; disabling just the component leaves them
  // running.
  if (!g.activeInHierarchy_) EndRoutines(c);
}

void Engine::RefreshSubtree(GameObject& g) {
  if (unbuilt_ > 0) BuildActiveContents(g);
  UpdateSubtree(g);
}

// Inactive subtrees are left unbuilt until they are activated. An object is built before its
// children are walked, so lazy instances inside its new contents are built in the same walk.
void Engine::BuildActiveContents(GameObject& g) {
  if (!g.activeInHierarchy_) return;
  if (g.awaitingContents()) (void)BuildContents(g);  // a failure is reported as a data error
  for (Transform* child : g.transform_.children()) BuildActiveContents(child->gameObject());
}

void Engine::UpdateSubtree(GameObject& g) {
  // Index loops and a copy of the children: callbacks may add components or re-parent.
  for (size_t i = 0; i < g.components_.size(); ++i) UpdateState(*g.components_[i]);
  const std::vector<Transform*> children = g.transform_.children();
  for (Transform* child : children) UpdateSubtree(child->gameObject());
}

void Engine::EndRoutines(Component& c) {
  // Moved out first, so the component's own list may change while its routines are being
  // cancelled.
  auto routines = std::move(c.routines_);
  c.routines_.clear();
  for (auto& r : routines) scheduler_->Cancel(*r);
}

void Engine::KeepAcrossLoads(GameObject& root) {
  if (root.transform_.parent_) {
    Log::Warning("scene: only a root object can survive scene loads, not '" + root.path() + "'");
    return;
  }
  root.survivesLoads_ = true;
}

void Engine::DestroyAtFrameEnd(GameObject& object) {
  if (object.isTemplate_) {
    Log::Warning("scene: a template cannot be destroyed ('" + object.path() + "')");
    return;
  }
  if (object.destroyPending_) return;
  // The whole subtree is marked, but only its root is queued, since DestroyNow takes the
  // descendants along. A later request for one of them returns early above.
  std::vector<GameObject*> stack{&object};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    g->destroyPending_ = true;
    for (Transform* c : g->transform_.children()) stack.push_back(&c->gameObject());
  }
  pendingObjects_.emplace_back(object);
}

void Engine::DestroyAtFrameEnd(Component& component) {
  if (component.destroyPending_) return;
  component.destroyPending_ = true;
  pendingComponents_.emplace_back(component);
}

// The order matters: OnDisable, routines, OnDestroy, then out of the lists, and last the erase
// that frees `c`. Nothing may use `c` after that.
void Engine::DestroyNow(Component& c) {
  if (c.live_) {
    SetLive(c, false);
    c.OnDisable();
  }
  EndRoutines(c);
  if (c.created_) {
    c.created_ = false;
    c.OnDestroy();
  }
  Unregister(c);
  auto& list = c.gameObject_->components_;
  std::erase_if(list, [&](const auto& p) { return p.get() == &c; });
}

void Engine::DestroyNow(GameObject& object) {
  // Tells, after the callbacks have run, whether one of them has already destroyed this object.
  const Ref<GameObject> self(object);
  // Lists parents before their children, so the reversed loop at the end frees descendants before
  // ancestors.
  auto collect = [](GameObject& root) {
    std::vector<GameObject*> all{&root};
    for (size_t i = 0; i < all.size(); ++i)
      for (Transform* c : all[i]->transform_.children()) all.push_back(&c->gameObject());
    return all;
  };
  // Callbacks while the whole tree still exists: disable everything, then destroy everything.
  std::vector<GameObject*> tree = collect(object);
  for (GameObject* g : tree) g->destroyPending_ = true;
  // Index loops, because a callback may add components to the object being walked. The whole tree
  // is disabled before the first OnDestroy.
  for (GameObject* g : tree)
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component& c = *g->components_[i];
      if (c.live_) {
        SetLive(c, false);
        c.OnDisable();
      }
      EndRoutines(c);
    }
  for (GameObject* g : tree)
    for (size_t i = 0; i < g->components_.size(); ++i) {
      Component& c = *g->components_[i];
      if (c.created_) {
        c.created_ = false;
        c.OnDestroy();
      }
    }
  if (!self) return;
  tree = collect(object);  // callbacks may have added children; they go too
  object.transform_.DetachFromParent();
  for (GameObject* g : tree) {
    // A lazy instance that was never built still holds a place in the order; it must be cleared
    // before the anchor is freed, or `components_` would keep a dangling pointer.
    if (g->lazy_ && g->lazy_->anchor) {
      Component& anchor = *g->lazy_->anchor;
      if (anchor.dispatchIndex_ < components_.size() &&
          components_[anchor.dispatchIndex_] == &anchor) {
        components_[anchor.dispatchIndex_] = nullptr;
        firstHole_ = std::min(firstHole_, anchor.dispatchIndex_);
      }
      g->lazy_->anchor.reset();
      --unbuilt_;
    }
    for (const auto& c : g->components_) {
      // Once more, since an OnDestroy above may have started new routines.
      EndRoutines(*c);
      Unregister(*c);
    }
  }
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) objects_.erase(*it);
}

// Repeats until both queues are empty, because OnDisable and OnDestroy may ask for more to be
// destroyed.
void Engine::DestroyPending() {
  while (!pendingObjects_.empty() || !pendingComponents_.empty()) {
    // Taken out before the loop: callbacks append to the member queue, which would invalidate the
    // iteration. Entries whose target is already gone yield null and are skipped.
    auto components = std::move(pendingComponents_);
    pendingComponents_.clear();
    for (auto& r : components)
      if (Component* c = r.get()) DestroyNow(*c);
    auto objects = std::move(pendingObjects_);
    pendingObjects_.clear();
    for (auto& r : objects)
      if (GameObject* g = r.get()) DestroyNow(*g);
  }
  // Closing the holes moves only what comes after the first of them: the things destroyed are
  // mostly the newest (bombs, shards), so a frame pays for them, not for the scene. The lists keep
  // their order, which is all they rely on.
  if (firstHole_ < components_.size()) {
    // With 12 places and holes at 7 and 9, places 0 to 6 stay, those at 8, 10 and 11 become 7, 8
    // and 9, and the size drops to 10.
    const auto from = components_.begin() + static_cast<std::ptrdiff_t>(firstHole_);
    components_.erase(std::remove(from, components_.end(), nullptr), components_.end());
    for (size_t i = firstHole_; i < components_.size(); ++i) components_[i]->dispatchIndex_ = i;
  }
  // Means no hole, and lets the next std::min take any index.
  firstHole_ = SIZE_MAX;
}

// Finds active objects only. A name with a slash is a path from a root: "A/B/C" looks for "B/C"
// under each active root named "A" until one has it. A plain name matches at any depth.
GameObject* Engine::Find(std::string_view name) const {
  if (name.find('/') != std::string_view::npos) {
    const size_t slash = name.find('/');
    for (GameObject* r : roots_) {
      if (r->name != name.substr(0, slash) || !r->activeInHierarchy_) continue;
      Transform* t = r->transform_.Find(name.substr(slash + 1));
      if (t && t->gameObject().activeInHierarchy_) return &t->gameObject();
    }
    return nullptr;
  }
  // Pushing in reverse makes the stack yield objects in hierarchy order, so the first match is the
  // one nearest the top of a depth-first listing.
  std::vector<GameObject*> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    if (!g->activeInHierarchy_) continue;
    if (g->name == name) return g;
    const auto& children = g->transform_.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      stack.push_back(&(*it)->gameObject());
  }
  return nullptr;
}

void Engine::InvokeLater(Component& target, std::string_view operation, float seconds) {
  // Due in game time, so the call waits while the time scale is 0. Asked for in a physics step,
  // the delay counts from that step's time. The Ref lets the call lapse if the target is destroyed
  // first.
  delayed_.push_back({Ref<Component>(target), std::string(operation), time_.time + seconds});
}

void Engine::ReportDataError(std::string message) {
  Log::Error(message);
  // Every error is logged, but only the first is kept.
  if (!dataError_) dataError_ = std::move(message);
}

// ---- the frame

void Engine::Dispatch(detail::ComponentList& list, void (Component::*callback)()) {
  // Only started components are listed: those added during the pass wait for their first frame.
  list.Pass(components_.size(), [callback](Component& c) {
    // An earlier callback in the same pass may have disabled this one, which is still in the list
    // until the next read.
    if (c.live_) (c.*callback)();
  });
}

void Engine::RunFrame(double realSeconds) {
  ++time_.frameCount;

  // 1. scene load
  if (pendingScene_) {
    // Taken and cleared before loading, so a scene requested during the load is kept for the next
    // frame.
    const std::string name = std::move(*pendingScene_);
    pendingScene_.reset();
    if (Status s = LoadSceneNow(name); !s.ok()) ReportDataError(s.message());
  }

  // 2. time
  const double unscaled = std::clamp(realSeconds, 0.0, 0.1);
  // A frame of 0.25 s counts as 0.1 s at most; at a time scale of 0.5 game time then advances 0.05
  // s, while `realDeltaTime` still says 0.25.
  const double scaled = unscaled * time_.timeScale;
  const double frameStart = time_.time;
  time_.unscaledDeltaTime = static_cast<float>(unscaled);
  time_.realDeltaTime = static_cast<float>(std::max(realSeconds, 0.0));
  time_.deltaTime = static_cast<float>(scaled);
  time_.time += scaled;
  time_.unscaledTime += unscaled;

  // 3. input: what happened over the time this frame covers
  for (auto& m : modules_) m->SampleInput(*this);
  input_.Sample(frameStart, time_.time, time_.timeScale <= 0);

  // 4. first frames; components placed in the scene during this pass wait for the next frame
  awaitingFirstFrame_->Pass(components_.size(), [this](Component& c) {
    if (c.live_ && !c.started_) Start(c);
  });

  // 5. physics steps
  physicsAccumulator_ += scaled;
  const double step = time_.fixedDeltaTime;
  // With a step of 0.02 and 0.05 accumulated, two steps run and 0.01 is left for the next frame. A
  // step of zero or less runs none, where it would otherwise loop without end.
  while (step > 0 && physicsAccumulator_ + kStepSlack >= step) {
    physicsAccumulator_ -= step;
    ++time_.stepCount;
    time_.fixedTime += step;
    // During a step `time` and `deltaTime` hold the step's values, so code reading them works the
    // same in either kind of callback; the frame's own values are put back after it.
    const float frameDelta = time_.deltaTime;
    const double frameTime = time_.time;
    time_.deltaTime = static_cast<float>(step);
    time_.time = time_.fixedTime;
    time_.inPhysicsStep = true;
    input_.BeginStep(time_.fixedTime, step);
    Dispatch(*physicsStepList_, &Component::OnPhysicsStep);
    for (auto& m : modules_) m->StepPhysics(*this, static_cast<float>(step));
    // Resumed after the modules have stepped, so these routines see the step's results, and still
    // on the step's clock.
    scheduler_->ResumePhysicsStepWaits();
    input_.EndStep();
    time_.inPhysicsStep = false;
    time_.deltaTime = frameDelta;
    time_.time = frameTime;
  }

  // 6. frame callbacks, tweens, routines, delayed calls
  Dispatch(*frameList_, &Component::OnFrame);
  for (auto& m : modules_) m->AdvanceFrame(*this);
  scheduler_->ResumeFrameWaits();
  if (!delayed_.empty()) {
    // Split before any call is made: an operation may call InvokeLater, which appends to
    // `delayed_`, and such a new call waits for a later frame even with a delay of 0.
    std::vector<DelayedCall> due;
    std::vector<DelayedCall> later;
    for (auto& d : delayed_)
      (d.due <= time_.time + kTimeSlack ? due : later).push_back(std::move(d));
    delayed_ = std::move(later);
    // Calls run in order of due time, and those due at the same moment in the order they were
    // asked for.
    std::stable_sort(due.begin(), due.end(),
                     [](const auto& a, const auto& b) { return a.due < b.due; });
    for (auto& d : due)
      if (Component* c = d.target.get()) CallOperation(*c, d.operation);
  }

  // 7. animation
  for (auto& m : modules_) m->Animate(*this);

  // 8. after the frame's updates
  Dispatch(*lateFrameList_, &Component::OnLateFrame);

  // 9. rendering
  for (auto& m : modules_) m->Render(*this);

  // 10. end of frame
  scheduler_->ResumeEndOfFrameWaits();
  // Comes after rendering and the end-of-frame routines, so an object destroyed during this frame
  // exists until all of them have run; modules get FrameEnded once it is gone.
  DestroyPending();
  for (auto& m : modules_) m->FrameEnded(*this);
}

}  // namespace fw
