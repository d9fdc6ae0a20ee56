// The glass fracture: the shards tile the pane, carry its layer and material, fall and are pushed,
// and a seed breaks a pane the same way every time.
#include <cmath>

#include "platform/fracture/fracture.h"
#include "platform/physics/physics_fixture.h"

namespace fw::test {
namespace {

// Volume of a closed mesh whose triangles face outward (clockwise seen from outside).
float MeshVolume(const Mesh& m) {
  double v = 0;
  for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
    const Vector3 a = m.vertices[m.triangles[t]], b = m.vertices[m.triangles[t + 1]],
                  c = m.vertices[m.triangles[t + 2]];
    v += Vector3::Dot(a, Vector3::Cross(b, c));
  }
  return static_cast<float>(std::fabs(v) / 6.0);
}

class Fracture : public PhysicsTest {
 protected:
  Fracture() { InstallFracture(w.engine()); }
  // A 2 x 1 pane, 0.1 thick, turned and lifted, on layer 10, drawn blue.
  void Pane(int pieces) {
    Scene(
        R"({"name": "Pane", "layer": 10, "tag": "Glass", "position": [1, 3, 2], "rotation": [0, 30, 0],
              "components": [{"type": "BoxCollider", "size": [2, 1, 0.1], "isTrigger": true},
                             {"type": "MeshRenderer", "color": [0.2, 0.6, 1, 0.5]},
                             {"type": "GlassFracture", "pieces": )" +
        std::to_string(pieces) + "}]}");
  }
  std::vector<GameObject*> Shards() {
    std::vector<GameObject*> out;
    for (const auto& r : Get<GlassFracture>("Pane").shards) out.push_back(r.get());
    return out;
  }
};

TEST_F(Fracture, ShardsTileThePaneAndCarryItsLayerAndMaterial) {
  Pane(20);
  auto& fracture = Get<GlassFracture>("Pane");
  fracture.Initialize();
  const auto shards = Shards();
  ASSERT_EQ(shards.size(), 20u);
  const auto material = Get<MeshRenderer>("Pane").sharedMaterial();
  const Transform& pane = w.Find("Pane")->transform();
  float volume = 0;
  for (GameObject* s : shards) {
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->layer, 10);
    EXPECT_EQ(s->tag, "Untagged") << "a shard is not the pane the runner stops at";
    ASSERT_NE(s->GetComponent<Rigidbody>(), nullptr);
    auto* collider = s->GetComponent<ConvexCollider>();
    ASSERT_NE(collider, nullptr);
    EXPECT_GE(collider->points.size(), 6u);
    auto* renderer = s->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->sharedMaterial(), material);
    const Mesh& mesh = *renderer->mesh.mesh;
    ASSERT_TRUE(mesh.valid());
    volume += MeshVolume(mesh);
    // Every corner lies inside the pane's box.
    for (const Vector3& v : mesh.vertices) {
      const Vector3 p = pane.InverseTransformPoint(s->transform().TransformPoint(v));
      EXPECT_LE(std::fabs(p.x), 1.0f + 1e-4f);
      EXPECT_LE(std::fabs(p.y), 0.5f + 1e-4f);
      EXPECT_LE(std::fabs(p.z), 0.05f + 1e-4f);
    }
  }
  EXPECT_NEAR(volume, 2 * 1 * 0.1f, 1e-4f);
  float mass = 0;
  for (GameObject* s : shards) mass += s->GetComponent<Rigidbody>()->mass;
  EXPECT_NEAR(mass, fracture.mass, 1e-4f);
  EXPECT_FALSE(w.Find("Pane")->GetComponent<BoxCollider>()->enabled())
      << "the intact pane is out of the way";

  fracture.Initialize();  // a second break does nothing
  EXPECT_EQ(fracture.shards.size(), 20u);
}

TEST_F(Fracture, ShardsFallAndABlastOnTheirLayerPushesThem) {
  Pane(16);
  Get<GlassFracture>("Pane").Initialize();
  std::vector<Vector3> start;
  for (GameObject* s : Shards()) start.push_back(s->transform().position());
  Steps(10);
  // They fall together, the way gravity takes them, without kicking each other apart.
  const float drop = 9.81f * 0.02f * 0.02f * 10 * 11 / 2;
  for (size_t i = 0; i < start.size(); ++i) {
    const Vector3 moved = Shards()[i]->transform().position() - start[i];
    EXPECT_NEAR(moved.y, -drop, 0.01f) << Shards()[i]->name;
    EXPECT_LT(Vector3(moved.x, 0, moved.z).magnitude(), 0.01f) << Shards()[i]->name;
  }
  // The break as the game does it: every collider on layer 10 near the pane gets a blast.
  const Vector3 centre = w.Find("Pane")->transform().position() + Vector3(0, 0, -1);
  const auto near = physics().OverlapSphere(centre, 10, 1 << 10);
  EXPECT_EQ(near.size(), 16u);
  std::vector<float> before;
  for (GameObject* s : Shards())
    before.push_back(Vector3::Distance(s->transform().position(), centre));
  for (Collider* c : near)
    if (Rigidbody* rb = c->attachedRigidbody()) {
      rb->mass = 0.2f;
      rb->AddExplosionForce(150, centre, 10);
    }
  Steps(5);
  const auto shards = Shards();
  for (size_t i = 0; i < shards.size(); ++i)
    EXPECT_GT(Vector3::Distance(shards[i]->transform().position(), centre), before[i] + 0.1f)
        << shards[i]->name;
}

TEST_F(Fracture, TheSeedDecidesTheBreak) {
  LogCapture quiet;  // no renderer on this pane: the shards are drawn white, and it says so
  auto centres = [](uint64_t seed) {
    TestWorld world(seed);
    RegisterRenderComponents(world.types());
    InstallPhysics(world.engine());
    InstallFracture(world.engine());
    world.AddScene("S", R"({"objects": [{"name": "Pane", "components": [
                             {"type": "BoxCollider", "size": [2, 1, 0.1]}, {"type": "GlassFracture"}]}]})");
    EXPECT_TRUE(world.Load("S").ok());
    auto* f = world.Find("Pane")->GetComponent<GlassFracture>();
    f->Initialize();
    std::vector<Vector3> out;
    for (const auto& s : f->shards) out.push_back(s->transform().position());
    return out;
  };
  EXPECT_EQ(centres(7), centres(7));
  EXPECT_NE(centres(7), centres(8));
}

}  // namespace
}  // namespace fw::test
