// Contacts after a step: the pairs that touch now (ghosts' touches, sweeps and Bullet's
// manifolds between solids), merged into one sorted list, compared with the last step's list;
// the differences are the exits and enters the components hear.
#include "platform/physics/detail/world.h"

#include <algorithm>

#include "platform/physics/detail/convert.h"

namespace fw::detail {

bool PhysicsWorld::AddPair(ColliderRec& x, ColliderRec& y, bool trigger) {
  if (&x == &y) return false;
  if (x.body && x.body == y.body) return false;
  if (trigger) {
    if (!x.isTrigger && !y.isTrigger) return false;
    if (!x.body && !y.body) return false;
  } else {
    if (x.isTrigger || y.isTrigger) return false;
    if (!IsDynamic(x.body) && !IsDynamic(y.body)) return false;
  }
  const bool xFirst = x.serial < y.serial;
  Sighting& k = sightings_.emplace_back();
  k.first = xFirst ? &x : &y;
  k.second = xFirst ? &y : &x;
  k.a = k.first->serial;
  k.b = k.second->serial;
  k.trigger = trigger;
  // A manifold's points mostly name one pair: note it once.
  if (distinctPairs_.empty() || !distinctPairs_.back().SamePair(k)) distinctPairs_.push_back(k);
  return true;
}

void PhysicsWorld::FindContacts(std::vector<Contact>& out) {
  PlaceTriggers();
  FindTriggerPairs();
  FindSweptPairs();
  FindSolidPairs();
  MergeSightings(out);
}

void PhysicsWorld::FindSolidPairs() {
  // A new pair needs a point within kTouchSlop; a pair that already touches lasts while Bullet
  // keeps any point.
  const int n = dispatcher_.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
    const int points = m->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    for (int p = 0; p < points; ++p) {
      const btManifoldPoint& pt = m->getContactPoint(p);
      ColliderRec* x = Resolve(o0, pt.m_index0);
      ColliderRec* y = Resolve(o1, pt.m_index1);
      if (!x || !y) continue;
      if (!AddPair(*x, *y, false)) continue;
      Sighting& k = sightings_.back();
      k.point = &pt;
      k.pointFacesB = x != k.first;
    }
  }
}

ContactPoint PhysicsWorld::Sighting::Point() const {
  const Vector3 normal = Fw(point->m_normalWorldOnB);  // towards the manifold's first object
  return {Fw(point->getPositionWorldOnB()), pointFacesB ? -normal : normal,
          static_cast<float>(point->getDistance())};
}

void PhysicsWorld::MergeSightings(std::vector<Contact>& out) {
  // Each pair once (a pair seen from both ghosts, several points, a sweep and a touch), in the
  // order of Contact. Only a new solid pair needs its points: it must really touch, and its enter
  // carries them.
  std::sort(distinctPairs_.begin(), distinctPairs_.end());
  distinctPairs_.erase(
      std::unique(distinctPairs_.begin(), distinctPairs_.end(),
                  [](const Sighting& x, const Sighting& y) { return x.SamePair(y); }),
      distinctPairs_.end());
  fresh_.clear();
  auto before = contacts_.begin();
  for (const Sighting& d : distinctPairs_) {
    while (before != contacts_.end() && d.After(before->a, before->b, before->trigger)) ++before;
    const bool touched = before != contacts_.end() && before->a == d.a && before->b == d.b &&
                         before->trigger == d.trigger;
    if (!d.trigger && !touched) fresh_.push_back({d.a, d.b});
  }
  bool pointOrderMatters = false;
  if (!fresh_.empty()) {
    for (const Sighting& s : sightings_) {
      if (s.trigger) continue;
      auto f = std::lower_bound(
          fresh_.begin(), fresh_.end(), s,
          [](const Fresh& x, const Sighting& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
      if (f == fresh_.end() || f->a != s.a || f->b != s.b) continue;
      if (++f->points == 1) f->only = &s;
      if (s.Point().separation <= kTouchSlop) f->touches = true;
    }
    // A new pair that touches at several points hears them in the order a sort of every
    // sighting gives them: only then is that sort needed.
    pointOrderMatters = std::any_of(fresh_.begin(), fresh_.end(),
                                    [](const Fresh& f) { return f.touches && f.points > 1; });
  }
  if (!pointOrderMatters) {
    auto next = fresh_.begin();
    for (const Sighting& d : distinctPairs_) {
      const Fresh* fresh = nullptr;
      if (next != fresh_.end() && !d.trigger && next->a == d.a && next->b == d.b) fresh = &*next++;
      if (fresh && !fresh->touches) continue;
      Contact& k = out.emplace_back();
      k.a = d.a;
      k.b = d.b;
      k.trigger = d.trigger;
      k.colliderA = d.first->collider;
      k.colliderB = d.second->collider;
      if (fresh) k.points.push_back(fresh->only->Point());
    }
  } else {
    std::sort(sightings_.begin(), sightings_.end());
    for (size_t i = 0; i < sightings_.size();) {
      const Sighting& s = sightings_[i];
      size_t end = i + 1;
      while (end < sightings_.size() && sightings_[end].SamePair(s)) ++end;
      Contact k;
      k.a = s.a;
      k.b = s.b;
      k.trigger = s.trigger;
      bool keep = true;
      if (!k.trigger && !Touching(k.a, k.b, k.trigger)) {
        for (size_t j = i; j < end; ++j)
          if (sightings_[j].point) k.points.push_back(sightings_[j].Point());
        keep = std::any_of(k.points.begin(), k.points.end(),
                           [](const ContactPoint& p) { return p.separation <= kTouchSlop; });
      }
      if (keep) {
        k.colliderA = s.first->collider;
        k.colliderB = s.second->collider;
        out.push_back(std::move(k));
      }
      i = end;
    }
  }
  sightings_.clear();
  distinctPairs_.clear();
}

bool PhysicsWorld::Touching(uint64_t a, uint64_t b, bool trigger) const {
  auto less = [](const Contact& k, const Sighting& key) {
    return k.a != key.a ? k.a < key.a : (k.b != key.b ? k.b < key.b : k.trigger < key.trigger);
  };
  Sighting key;
  key.a = a;
  key.b = b;
  key.trigger = trigger;
  auto it = std::lower_bound(contacts_.begin(), contacts_.end(), key, less);
  return it != contacts_.end() && it->a == a && it->b == b && it->trigger == trigger;
}

void PhysicsWorld::Dispatch(const std::vector<Contact>& exits, const std::vector<Contact>& enters) {
  auto recipients = [this](Collider& c) {
    std::vector<GameObject*> objects{&c.gameObject()};
    if (Rigidbody* rb = AttachedBody(c); rb && &rb->gameObject() != &c.gameObject())
      objects.push_back(&rb->gameObject());
    return objects;
  };
  auto send = [&](Collider& self, auto&& call) {
    for (GameObject* g : recipients(self)) {
      std::vector<Ref<Component>> list;
      for (const auto& comp : g->components()) list.emplace_back(comp.get());
      for (const auto& ref : list)
        if (Component* comp = ref.get(); comp && comp->isActiveAndEnabled()) call(*comp);
    }
  };
  auto velocityOf = [this](Collider& c) {
    Rigidbody* rb = AttachedBody(c);
    return rb ? rb->velocity : Vector3::zero();
  };
  auto deliver = [&](const Contact& k, bool enter) {
    Collider* a = k.colliderA.get();
    Collider* b = k.colliderB.get();
    // A callback earlier in this step may have taken either out of the world.
    if (!a || !b || !a->physics_ || !b->physics_) return;
    // Once a pair's delivery starts it reaches both sides, whatever the callbacks do meanwhile.
    if (k.trigger) {
      const Ref<Collider> ra(a), rb(b);
      send(*a, [&](Component& c) {
        if (Collider* other = rb.get()) enter ? c.OnTriggerEnter(*other) : c.OnTriggerExit(*other);
      });
      send(*b, [&](Component& c) {
        if (Collider* other = ra.get()) enter ? c.OnTriggerEnter(*other) : c.OnTriggerExit(*other);
      });
      return;
    }
    Collision forA, forB;
    forA.collider = b;
    forA.rigidbody = AttachedBody(*b);
    forA.relativeVelocity = velocityOf(*b) - velocityOf(*a);
    forB.collider = a;
    forB.rigidbody = AttachedBody(*a);
    forB.relativeVelocity = -forA.relativeVelocity;
    if (enter) {
      forA.contacts = k.points;
      forB.contacts = k.points;
      for (auto& p : forB.contacts) p.normal = -p.normal;
    }
    send(*a, [&](Component& c) {
      if (forA.collider) enter ? c.OnCollisionEnter(forA) : c.OnCollisionExit(forA);
    });
    send(*b, [&](Component& c) {
      if (forB.collider) enter ? c.OnCollisionEnter(forB) : c.OnCollisionExit(forB);
    });
  };
  for (const auto& k : exits) deliver(k, false);
  for (const auto& k : enters) {
    // Skip an enter whose pair was dropped meanwhile (a collider disabled by an earlier callback).
    if (!std::binary_search(contacts_.begin(), contacts_.end(), k)) continue;
    deliver(k, true);
  }
}

}  // namespace fw::detail
