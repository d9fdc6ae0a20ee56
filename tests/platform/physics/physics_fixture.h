// A headless world with the physics module, and small components that script motion and record
// contact events as "<step> <object>.<Event> <other object>".
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "support/test_world.h"

namespace fw::test {

inline std::vector<std::string>& ContactJournal() {
  static std::vector<std::string> j;
  return j;
}

/// Records every contact callback its object hears.
class ContactLog final : public Component {
  FW_COMPONENT(ContactLog)
 public:
  static void Reflect(TypeBuilder<ContactLog>&) {}
  void OnTriggerEnter(Collider& o) override { Rec("TriggerEnter", o.gameObject()); }
  void OnTriggerExit(Collider& o) override { Rec("TriggerExit", o.gameObject()); }
  void OnCollisionEnter(const Collision& c) override { Rec("CollisionEnter", c.gameObject()); }
  void OnCollisionExit(const Collision& c) override { Rec("CollisionExit", c.gameObject()); }

 private:
  void Rec(const char* what, const GameObject& other) {
    ContactJournal().push_back(std::to_string(engine().time().stepCount) + " " + gameObject().name +
                               "." + what + " " + other.name);
  }
};

/// Moves its object at a constant world velocity: through the transform once per physics step or
/// once per frame (frame-sized jumps), or by MovePosition on its body.
class Mover final : public Component {
  FW_COMPONENT(Mover)
 public:
  Vector3 velocity;
  bool perFrame = false;
  bool useBody = false;

  static void Reflect(TypeBuilder<Mover>& t) {
    t.Field("velocity", &Mover::velocity)
        .Field("perFrame", &Mover::perFrame)
        .Field("useBody", &Mover::useBody);
  }
  void OnPhysicsStep() override {
    if (!perFrame) Move();
  }
  void OnFrame() override {
    if (perFrame) Move();
  }

 private:
  void Move() {
    const Vector3 next = transform().position() + velocity * engine().time().deltaTime;
    if (useBody)
      GetComponent<Rigidbody>()->MovePosition(next);
    else
      transform().SetPosition(next);
  }
};

/// At chosen physics steps, before the world advances: disables, enables, deactivates or destroys
/// the target object's collider or object.
class StepAction final : public Component {
  FW_COMPONENT(StepAction)
 public:
  Ref<GameObject> target;
  int disableAt = -1, enableAt = -1, deactivateAt = -1, activateAt = -1, destroyAt = -1;

  static void Reflect(TypeBuilder<StepAction>& t) {
    t.Field("target", &StepAction::target)
        .Field("disableAt", &StepAction::disableAt)
        .Field("enableAt", &StepAction::enableAt)
        .Field("deactivateAt", &StepAction::deactivateAt)
        .Field("activateAt", &StepAction::activateAt)
        .Field("destroyAt", &StepAction::destroyAt);
  }
  void OnPhysicsStep() override {
    GameObject* g = target.get();
    if (!g) return;
    const auto step = engine().time().stepCount;
    if (step == disableAt) g->GetComponent<Collider>()->SetEnabled(false);
    if (step == enableAt) g->GetComponent<Collider>()->SetEnabled(true);
    if (step == deactivateAt) g->SetActive(false);
    if (step == activateAt) g->SetActive(true);
    if (step == destroyAt) engine().DestroyAtFrameEnd(*g);
  }
};

class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsTest() {
    ContactJournal().clear();
    RegisterRenderComponents(w.types());
    w.engine().AddModule(std::make_unique<RenderModule>());
    InstallPhysics(w.engine());
    w.types().Add<ContactLog>();
    w.types().Add<Mover>();
    w.types().Add<StepAction>();
  }
  Physics& physics() { return Physics::Of(w.engine()); }
  /// Loads a scene made of these objects (JSON object texts).
  void Scene(const std::string& objects) {
    w.AddScene("S", "{\"objects\": [" + objects + "]}");
    const Status s = w.Load("S");
    ASSERT_TRUE(s.ok()) << s.message();
  }
  /// Runs frames of 0.02 s: one physics step each, so step n is frame n.
  void Steps(int n) { w.Run(n, 50.0); }
  template <class T>
  T& Get(const char* name) {
    GameObject* g = w.Find(name);
    EXPECT_NE(g, nullptr) << name;
    T* c = g ? g->GetComponent<T>() : nullptr;
    EXPECT_NE(c, nullptr) << name;
    return *c;
  }

  TestWorld w;
};

}  // namespace fw::test
