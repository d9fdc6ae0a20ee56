// The engine's ordered listings of components (see detail/component_index.h).
#include "platform/core/detail/component_index.h"

#include <algorithm>
#include <cassert>

#include "platform/core/reflect.h"

namespace fw::detail {

// ---- ComponentList

void ComponentList::Add(Component& c) {
  // Each component stores its own position for every list kind, so Listed and Remove need no
  // search. Being a reference, it also records the new position below.
  uint32_t& slot = c.slots_[kind_];
  if (slot != kNotListed) return;
  // Against the last member's place now, not a remembered number: places move when components
  // are put into the middle of the order.
  if (!items_.empty() && (!items_.back() || items_.back()->dispatchIndex_ > c.dispatchIndex_))
    unsorted_ = true;
  slot = static_cast<uint32_t>(items_.size());
  items_.push_back(&c);
  ++version_;
  // After the pass visits place 4, cursor_ is 5: a component at place 7 is queued as an arrival,
  // while one at place 3 waits in items_ for the next pass.
  if (inPass_ && c.dispatchIndex_ >= cursor_) {
    const auto from = arrivals_.begin() + static_cast<std::ptrdiff_t>(nextArrival_);
    const auto at =
        std::upper_bound(from, arrivals_.end(), c.dispatchIndex_,
                         [](size_t o, const Component* a) { return o < a->dispatchIndex_; });
    arrivals_.insert(at, &c);
  }
}

void ComponentList::Remove(Component& c) {
  uint32_t& slot = c.slots_[kind_];
  if (slot == kNotListed) return;
  // Clearing in place keeps every other member's slot valid and moves nothing under a running
  // pass, which skips null entries.
  items_[slot] = nullptr;
  slot = kNotListed;
  dirty_ = true;
  ++version_;
  ++holes_;
  if (inPass_) {
    const auto from = arrivals_.begin() + static_cast<std::ptrdiff_t>(nextArrival_);
    // An arrival still waiting must go too, or the pass would visit a destroyed component. Entries
    // before nextArrival_ were already visited and stay, so that index remains right.
    arrivals_.erase(std::remove(from, arrivals_.end(), &c), arrivals_.end());
  } else if (holes_ >= 64 && holes_ * 2 >= items_.size()) {
    // A list that nobody reads (a type no lookup or pass asks for) is never put in order, and
    // would keep a hole for every member it ever had: level after level, without end.
    std::erase(items_, nullptr);
    // Erasing shifted the members, so their slots are rewritten. With 64 holes, a list of 128
    // places is compacted and one of 129 is not yet.
    for (size_t i = 0; i < items_.size(); ++i) items_[i]->slots_[kind_] = static_cast<uint32_t>(i);
    holes_ = 0;
  }
}

void ComponentList::Normalize() {
  assert(!inPass_ && "a frame pass cannot reorder the list it walks");
  holes_ = 0;
  std::erase_if(items_, [this](Component* c) {
    if (!c) return true;
    if (!belongs_ || belongs_(*c)) return false;
    // Without this reset, a later Add would take the component for listed and leave it out.
    c->slots_[kind_] = kNotListed;
    return true;
  });
  // The sort follows the erase because its comparison dereferences each entry, and holes are null.
  if (unsorted_)
    std::sort(items_.begin(), items_.end(), [](const Component* a, const Component* b) {
      return a->dispatchIndex_ < b->dispatchIndex_;
    });
  for (size_t i = 0; i < items_.size(); ++i) items_[i]->slots_[kind_] = static_cast<uint32_t>(i);
  dirty_ = unsorted_ = false;
}

// ---- buckets and queries

namespace {
bool OnActiveObject(const Component& c) {
  return c.gameObject().activeInHierarchy();
}
}  // namespace

TypeBucket::TypeBucket(const TypeInfo& t)
    : type(t), all(kOfType, nullptr), active(kActiveOfType, &OnActiveObject) {}

void ComponentIndex::Add(Component& c) {
  const TypeInfo& type = c.type();
  // The bucket stands for one C++ class: a subclass that borrowed its base's table would be
  // found as the base and get the base's frame callbacks.
  assert((!type.cppType || *type.cppType == typeid(c)) &&
         "a component class needs its own FW_COMPONENT line");
  std::unique_ptr<TypeBucket>& slot = byType_[&type];
  if (!slot) {
    slot = std::make_unique<TypeBucket>(type);
    buckets_.push_back(slot.get());
  }
  // A set bucket_ also marks the component as placed in the scene; Remove and Engine::Unregister
  // do nothing without it.
  c.bucket_ = slot.get();
  slot->all.Add(c);
  if (c.gameObject().activeInHierarchy()) slot->active.Add(c);
}

void ComponentIndex::Remove(Component& c) {
  if (!c.bucket_) return;
  c.bucket_->all.Remove(c);
  c.bucket_->active.Remove(c);
  c.bucket_ = nullptr;
}

void ComponentIndex::ActiveInHierarchyChanged(const GameObject& g) {
  const bool active = g.activeInHierarchy();
  for (const auto& c : g.components()) {
    // Engine::PlaceInScene refreshes the active flags before it indexes the components, so new
    // ones have no bucket here; Add then reads the flag itself.
    if (!c->bucket_) continue;
    if (active)
      c->bucket_->active.Add(*c);
    else
      c->bucket_->active.MaybeLeft(*c);
  }
}

const std::vector<Component*>& ComponentIndex::OfExactType(const TypeInfo& type) {
  auto it = byType_.find(&type);
  return it == byType_.end() ? none_ : it->second->all.Ordered();
}

void ComponentIndex::Learn(Query& q) {
  // Returns whether the bucket is settled, matching or not. An empty one has no component to cast,
  // so it stays undecided and is tried again on the next query.
  auto decide = [&q](TypeBucket& b) {
    const std::vector<Component*>& members = b.all.Ordered();
    if (members.empty()) return false;
    if (q.matches(*members.front())) q.matching.push_back(&b);
    return true;
  };
  for (; q.bucketsSeen < buckets_.size(); ++q.bucketsSeen)
    if (TypeBucket& b = *buckets_[q.bucketsSeen]; !decide(b)) q.undecided.push_back(&b);
  std::erase_if(q.undecided, [&](TypeBucket* b) { return decide(*b); });
}

const std::vector<Component*>& ComponentIndex::Active(const std::type_info& key,
                                                      bool (*matches)(Component&)) {
  Query& q = queries_[&key];
  q.matches = matches;
  if (q.bucketsSeen < buckets_.size() || !q.undecided.empty()) Learn(q);
  if (q.matching.empty()) return none_;
  // This is the bucket's own list, not a copy, so later additions and removals show through the
  // reference.
  if (q.matching.size() == 1) return q.matching.front()->active.Ordered();
  // Versions and the number of matching buckets only grow, so any change raises the sum: two
  // buckets at versions 3 and 5 give 10, and one more addition gives 11.
  uint64_t stamp = q.matching.size();
  for (TypeBucket* b : q.matching) stamp += b->active.version();
  if (stamp != q.mergedStamp) {
    q.merged.clear();
    for (TypeBucket* b : q.matching) {
      const std::vector<Component*>& part = b->active.Ordered();
      // insert returns the first element added, which is the border between the two sorted runs
      // that inplace_merge needs.
      const auto middle = q.merged.insert(q.merged.end(), part.begin(), part.end());
      std::inplace_merge(q.merged.begin(), middle, q.merged.end(),
                         [](const Component* a, const Component* b) {
                           return a->dispatchIndex_ < b->dispatchIndex_;
                         });
    }
    q.mergedStamp = stamp;
  }
  return q.merged;
}

std::vector<Component*> ComponentIndex::All() {
  std::vector<Component*> out;
  for (TypeBucket* b : buckets_) {
    const std::vector<Component*>& part = b->all.Ordered();
    out.insert(out.end(), part.begin(), part.end());
  }
  // Each bucket is in order by itself, but the buckets follow one another by creation, so the
  // joined list needs sorting.
  std::sort(out.begin(), out.end(), [](const Component* a, const Component* b) {
    return a->dispatchIndex_ < b->dispatchIndex_;
  });
  return out;
}

}  // namespace fw::detail
