// Objects that can be destroyed, and the weak handles that refer to them.
//
// Every scene object, transform and component registers in one handle table (a slot array with
// generation counts, as Box2D's ids do). A Ref<T> holds a slot index and the generation it saw;
// once the object is gone the slot's generation moves on and the Ref reads as empty, so a stale
// reference is detected, never dereferenced. The table is process-wide because references outlive
// any one scene (the game's singletons keep theirs across scene loads); it is only touched from the
// engine's main thread.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace fw {

class Object;

namespace detail {

class HandleTable {
 public:
  struct Id {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 never names a live object
  };

  Id Add(Object* object);
  void Remove(Id id);
  Object* Resolve(Id id) const {
    if (id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    return s.generation == id.generation ? s.object : nullptr;
  }
  size_t live() const { return live_; }

 private:
  struct Slot {
    Object* object = nullptr;
    uint32_t generation = 1;
    uint32_t nextFree = 0;
  };
  std::vector<Slot> slots_;
  uint32_t freeHead_ = UINT32_MAX;
  size_t live_ = 0;
};

HandleTable& Handles();

}  // namespace detail

/// Base of everything a Ref can point at. Not copyable: identity is the point.
class Object {
 public:
  Object() : id_(detail::Handles().Add(this)) {}
  virtual ~Object() { detail::Handles().Remove(id_); }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  detail::HandleTable::Id handleId() const { return id_; }

 private:
  detail::HandleTable::Id id_;
};

/// A weak reference to an Object of type T; reads as empty once the object is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: lets `ref = nullptr` read naturally
  Ref(T* object) : id_(object ? object->handleId() : detail::HandleTable::Id{}) {}  // NOLINT
  Ref(T& object) : id_(object.handleId()) {}                                        // NOLINT
  template <class U>
  // NOLINTNEXTLINE(google-explicit-constructor): upcasts are always safe, as a pointer's are
  requires std::is_base_of_v<T, U> Ref(const Ref<U>& other) : Ref(other.get()) {}

  /// The object, or nullptr once it is destroyed.
  T* get() const { return static_cast<T*>(detail::Handles().Resolve(id_)); }
  T* operator->() const {
    T* p = get();
    assert(p && "dereferencing an empty Ref: check it first");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator==(const T* p) const { return get() == p; }

 private:
  detail::HandleTable::Id id_;
};

/// Downcast of a reference; empty when the object is not a U.
template <class U, class T>
Ref<U> RefCast(const Ref<T>& r) {
  return Ref<U>(dynamic_cast<U*>(r.get()));
}

}  // namespace fw
