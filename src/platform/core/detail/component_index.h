// The engine's listings of components: by type for lookups, and by frame callback for the frame
// passes, so neither a lookup nor a frame walks the scene.
//
// Every listing is a ComponentList: components in callback order (their place in the engine's
// order of all components), changed in constant time and put in order when read. Adding appends
// (and notes when the append broke the order), destroying clears the entry in place, and a
// component that may no longer belong (its object was deactivated, it was disabled) is only marked;
// the next read drops what no longer belongs and sorts if needed, so a batch of changes (a level of
// two thousand objects activated at once) costs one pass over that list, not one per change.
//
// A frame pass walks its list in order while callbacks change it. A component that is destroyed or
// leaves before the pass reaches it is skipped; one that joins behind the pass's position waits for
// the next pass; one that joins ahead of it is visited in its place (the pass merges such arrivals
// with the list as it goes).
//
// Lookups by type: each exact type has a bucket with every component of that type in the scene
// and those whose object is active in the hierarchy. A query by a C++ type (which may be a base
// such as Collider) learns once per bucket whether that bucket's type is one, by casting one of its
// components, and reads the matching buckets' active lists (merged in order when there are
// several).
#pragma once

#include <cstdint>
#include <memory>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/core/scene.h"

namespace fw {

struct TypeInfo;

namespace detail {

enum ListKind : uint8_t {
  kOfType,              // every component of the bucket's type in the scene
  kActiveOfType,        // those whose object is active in the hierarchy
  kAwaitingFirstFrame,  // live, not yet started, of a type with frame callbacks
  kPhysicsStepList,     // started, live, of a type with OnPhysicsStep
  kFrameList,
  kLateFrameList,
};
static_assert(kLateFrameList + 1 == kComponentListKinds);

class ComponentList {
 public:
  /// Whether a listed component still belongs; nullptr: it belongs until it is removed.
  using Belongs = bool (*)(const Component&);
  ComponentList(ListKind kind, Belongs belongs) : kind_(kind), belongs_(belongs) {}
  ComponentList(const ComponentList&) = delete;
  ComponentList& operator=(const ComponentList&) = delete;

  bool Listed(const Component& c) const { return c.slots_[kind_] != kNotListed; }
  /// Lists `c` (a no-op when it is listed, even if marked as maybe leaving).
  void Add(Component& c);
  /// Takes `c` out now: it is being destroyed.
  void Remove(Component& c);
  /// `c` may no longer belong; the next read decides.
  void MaybeLeft(const Component& c) {
    if (!Listed(c)) return;
    dirty_ = true;
    ++version_;
  }
  /// The members that belong, in callback order.
  const std::vector<Component*>& Ordered() {
    if (dirty_ || unsorted_) Normalize();
    return items_;
  }
  /// Changes whenever the membership may have changed.
  uint64_t version() const { return version_; }
  /// Places taken, by members and by the holes destroyed members left.
  size_t places() const { return items_.size(); }
  /// Visits the members in order, those placed before `limit` only, as the file's opening
  /// explains.
  template <class Visit>
  void Pass(size_t limit, Visit&& visit);
  /// `by` components were put into the callback order at `at`, moving everything from there on:
  /// a running pass moves with it.
  void Shift(size_t at, size_t by) {
    if (!inPass_) return;
    if (at < cursor_) cursor_ += by;
    if (at < limit_) limit_ += by;
  }

 private:
  void Normalize();

  ListKind kind_;
  Belongs belongs_;
  std::vector<Component*> items_;  // nullptr where a member was destroyed
  size_t holes_ = 0;               // how many of those
  bool unsorted_ = false;
  bool dirty_ = false;
  uint64_t version_ = 0;
  // While a pass runs: where it is, and members that joined ahead of it.
  bool inPass_ = false;
  size_t cursor_ = 0;  // the first place in the order still ahead of the pass
  size_t limit_ = 0;
  std::vector<Component*> arrivals_;
  size_t nextArrival_ = 0;
};

struct TypeBucket {
  explicit TypeBucket(const TypeInfo& t);
  const TypeInfo& type;
  ComponentList all;
  ComponentList active;
};

class ComponentIndex {
 public:
  /// Puts a component that has just been placed in the scene in its type's bucket.
  void Add(Component& c);
  /// Takes a component that is being destroyed out of its bucket.
  void Remove(Component& c);
  /// The object's activeInHierarchy flag changed: its components join or leave the active lists.
  void ActiveInHierarchyChanged(const GameObject& g);

  /// Every component of exactly this type in the scene, active or not, in callback order.
  const std::vector<Component*>& OfExactType(const TypeInfo& type);
  /// Every component that `matches` (a cast to the C++ type `key`) on an object active in the
  /// hierarchy, in callback order.
  const std::vector<Component*>& Active(const std::type_info& key, bool (*matches)(Component&));
  /// Every component in the scene, in callback order (made on demand: for shutting down).
  std::vector<Component*> All();

 private:
  struct Query {
    bool (*matches)(Component&) = nullptr;
    size_t bucketsSeen = 0;
    std::vector<TypeBucket*> matching;
    std::vector<TypeBucket*> undecided;  // empty when first seen: nothing to cast yet
    std::vector<Component*> merged;      // when several buckets match
    uint64_t mergedStamp = UINT64_MAX;
  };
  void Learn(Query& q);

  std::unordered_map<const TypeInfo*, std::unique_ptr<TypeBucket>> byType_;
  std::vector<TypeBucket*> buckets_;  // in the order they were made
  // Keyed by the address of the type's type_info; should a type have two, it gets two equal
  // queries.
  std::unordered_map<const std::type_info*, Query> queries_;
  const std::vector<Component*> none_{};
};

// ---- the frame pass

template <class Visit>
void ComponentList::Pass(size_t limit, Visit&& visit) {
  Ordered();
  limit_ = limit;
  struct InPass {
    ComponentList& list;
    explicit InPass(ComponentList& l) : list(l) {
      list.inPass_ = true;
      list.cursor_ = 0;
    }
    ~InPass() {
      list.inPass_ = false;
      list.arrivals_.clear();
      list.nextArrival_ = 0;
    }
  } guard(*this);
  // Members appended during the pass lie past `n`, out of order; those that count are also in
  // arrivals_, in order.
  const size_t n = items_.size();
  size_t i = 0;
  for (;;) {
    while (i < n && !items_[i]) ++i;
    Component* c;
    if (i < n && (nextArrival_ == arrivals_.size() ||
                  items_[i]->dispatchIndex_ < arrivals_[nextArrival_]->dispatchIndex_))
      c = items_[i++];
    else if (nextArrival_ < arrivals_.size())
      c = arrivals_[nextArrival_++];
    else
      break;
    if (c->dispatchIndex_ >= limit_) break;
    cursor_ = c->dispatchIndex_ + 1;
    visit(*c);
  }
}

}  // namespace detail
}  // namespace fw
