// Rigid bodies in headless runs: moves, frozen axes, velocities set by game code, bodies added at
// run time, forces and explosions; and the queries (ray casts, sphere overlaps).
#include <functional>

#include "physics_fixture.h"

namespace fw::test {
namespace {

/// Sets its body's velocity to zero every frame, as the runner does.
class VelocityZeroer final : public Component {
  FW_COMPONENT(VelocityZeroer)
 public:
  // Nothing to reflect: a scene names the type without any fields.
  static void Reflect(TypeBuilder<VelocityZeroer>&) {}
  // The pointer is used unchecked, so the object must also have a Rigidbody.
  void OnFrame() override { GetComponent<Rigidbody>()->velocity = Vector3::zero(); }
};

class Bodies : public PhysicsTest {
 protected:
  // The type has to be registered before a test loads a scene that names it, hence in the
  // constructor.
  Bodies() { w.types().Add<VelocityZeroer>(); }
};

// A body moved through MovePosition still travels along its one free axis, while the frozen axes
// ignore gravity, an impulse and a torque.
TEST_F(Bodies, MovePositionWithFrozenAxesLandsExactlyAndNothingElseMovesIt) {
  Scene(R"({"name": "Runner", "position": [0, 1, 0], "components": [
             {"type": "BoxCollider"},
             {"type": "Rigidbody", "constraints": ["FreezePositionX", "FreezePositionY", "FreezeRotation"]},
             {"type": "Mover", "velocity": [0, 0, 5], "useBody": true}]})");
  auto& body = Get<Rigidbody>("Runner");
  Steps(1);
  // Off-centre pushes and gravity would turn and drop a free body.
  body.AddForce({300, 0, 0}, ForceMode::Impulse);
  // Y and Z torque would turn the box off its axis if FreezeRotation did not hold all rotation.
  body.AddTorque({0, 50, 50}, ForceMode::Impulse);
  // With the step above this makes 50, and at 5 units per second each step of 0.02 s covers 0.1,
  // so z ends at 5.
  Steps(49);
  const Transform& t = w.Find("Runner")->transform();
  EXPECT_NEAR(t.position().z, 5.0f, 1e-3f);  // 50 steps of 0.1
  EXPECT_FLOAT_EQ(t.position().x, 0.0f);
  EXPECT_FLOAT_EQ(t.position().y, 1.0f);
  EXPECT_NEAR(Quaternion::Angle(t.rotation(), Quaternion::identity()), 0.0f, 1e-3f);
}

TEST_F(Bodies, VelocityZeroedEachFrameStaysZero) {
  // The ground's top is at y 0 and the runner's centre at 0.5, so the box starts just resting on
  // it and should neither fall nor be pushed up.
  Scene(
      R"({"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
           {"name": "Runner", "position": [0, 0.5, 0], "components": [
             {"type": "BoxCollider"}, {"type": "Rigidbody", "velocity": [4, 0, 0]}, {"type": "VelocityZeroer"}]})");
  Steps(1);  // the scene's velocity carries it one step before the first frame callback
  const Vector3 after1 = w.Find("Runner")->transform().position();
  // Without friction the step would cover 4 * 0.02 = 0.08.
  EXPECT_GT(after1.x, 0.07f);  // 4 m/s for a step, less a little friction
  // Checked after each step, because a velocity that came back for one step and was then zeroed
  // would not show at the end.
  for (int i = 0; i < 100; ++i) {
    Steps(1);
    ASSERT_EQ(Get<Rigidbody>("Runner").velocity, Vector3::zero());
  }
  const Vector3 after = w.Find("Runner")->transform().position();
  EXPECT_NEAR(after.x, after1.x, 1e-4f);
  EXPECT_NEAR(after.y, 0.5f, 0.01f);
}

TEST_F(Bodies, BodyAddedAtRunTimeFallsUnderGravity) {
  Scene(R"({"name": "Crate", "position": [0, 10, 0], "components": [{"type": "BoxCollider"}]})");
  // A collider without a Rigidbody stays put, so these steps must not move the crate.
  Steps(10);
  EXPECT_FLOAT_EQ(w.Find("Crate")->transform().position().y, 10.0f);
  // No reload follows: the physics module has to turn the standing collider into a falling body
  // while the world is running.
  w.Find("Crate")->AddComponent<Rigidbody>();
  Steps(50);  // one second
  // Semi-implicit Euler: y = y0 - g dt^2 n(n+1)/2.
  const float expected = 10.0f - 9.81f * 0.02f * 0.02f * 50 * 51 / 2;
  // The sum gives 9.81 * 0.0004 * 1275, about 5.003, so the crate should be near 4.997. The
  // continuous formula would give 5.095, well outside the tolerance.
  EXPECT_NEAR(w.Find("Crate")->transform().position().y, expected, 1e-3f);
  EXPECT_NEAR(Get<Rigidbody>("Crate").velocity.y, -9.81f, 1e-3f);
}

TEST_F(Bodies, ExplosionPushesInsideTheRadiusOnlyHarderNearTheCentre) {
  std::string objects;
  // Against a radius of 5, two bodies are inside and the last is outside.
  const float distances[] = {1, 3, 6};
  for (int i = 0; i < 3; ++i)
    objects += std::string(i ? ", " : "") + R"({"name": "B)" + std::to_string(i) +
               R"(", "position": [)" + std::to_string(distances[i]) +
               R"(, 0, 0], "components": [{"type": "SphereCollider", "radius": 0.1},
                 {"type": "Rigidbody", "useGravity": false, "mass": 0.2}]})";
  // All bodies go into one scene, and the index in each name leads back to its distance.
  Scene(objects);
  for (int i = 0; i < 3; ++i)
    Get<Rigidbody>(("B" + std::to_string(i)).c_str()).AddExplosionForce(150, Vector3::zero(), 5);
  Steps(1);
  // A force acts over one step: dv = F (1 - d / r) / m * dt.
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The falloffs are 0.8, 0.4 and 0, which give speeds of 12, 6 and 0. Without the Max, the body
    // at 6 would be expected to move inwards at 3.
    const float falloff = Mathf::Max(0.0f, 1 - distances[i] / 5);
    const Vector3 v = Get<Rigidbody>(("B" + std::to_string(i)).c_str()).velocity;
    EXPECT_NEAR(v.x, 150 * falloff / 0.2f * 0.02f, 1e-3f);
    EXPECT_FLOAT_EQ(v.y, 0);
    EXPECT_FLOAT_EQ(v.z, 0);
  }
}

TEST_F(Bodies, ForceModesScaleByMassOrNot) {
  struct Case {
    ForceMode mode;
    float expected;  // velocity after one step from a push of 10 on a body of mass 2
  };
  // In order 0.1, 0.2, 5 and 10. Force and Acceleration act over the 0.02 s step, the other two at
  // once; Force and Impulse are divided by the mass, the other two are not.
  const Case cases[] = {{ForceMode::Force, 10 / 2.0f * 0.02f},
                        {ForceMode::Acceleration, 10 * 0.02f},
                        {ForceMode::Impulse, 10 / 2.0f},
                        {ForceMode::VelocityChange, 10}};
  std::string objects;
  // The bodies stand 10 apart so that they can't touch and disturb each other's speed. The loops
  // run to 4, which must match the number of cases.
  for (int i = 0; i < 4; ++i)
    objects += std::string(i ? ", " : "") + R"({"name": "B)" + std::to_string(i) +
               R"(", "position": [)" + std::to_string(i * 10) +
               R"(, 0, 0], "components": [{"type": "SphereCollider"},
                 {"type": "Rigidbody", "useGravity": false, "mass": 2}]})";
  Scene(objects);
  for (int i = 0; i < 4; ++i)
    Get<Rigidbody>(("B" + std::to_string(i)).c_str()).AddForce({10, 0, 0}, cases[i].mode);
  Steps(1);
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(Get<Rigidbody>(("B" + std::to_string(i)).c_str()).velocity.x, cases[i].expected,
                1e-4f)
        << i;
}

// The body falls for 20 steps first, so it has a real speed to lose when it becomes kinematic.
TEST_F(Bodies, MadeKinematicItStopsWhereItIs) {
  Scene(
      R"({"name": "Bomb", "position": [0, 10, 0], "components": [{"type": "SphereCollider"}, {"type": "Rigidbody"}]})");
  Steps(20);
  auto& body = Get<Rigidbody>("Bomb");
  body.isKinematic = true;
  // Read after the switch but before any further step, so even one step of leftover motion would
  // show.
  const float y = w.Find("Bomb")->transform().position().y;
  Steps(20);
  EXPECT_FLOAT_EQ(w.Find("Bomb")->transform().position().y, y);
  EXPECT_EQ(body.velocity, Vector3::zero());
}

TEST_F(Bodies, KinematicBodyPushesADynamicOne) {
  Scene(R"({"name": "Pusher", "position": [0, 0, -2], "components": [{"type": "BoxCollider"},
             {"type": "Rigidbody", "isKinematic": true}, {"type": "Mover", "velocity": [0, 0, 3]}]},
           {"name": "Crate", "position": [0, 0, 0], "components": [{"type": "BoxCollider"},
             {"type": "Rigidbody", "useGravity": false}]})");
  // The pusher covers 3 units in this second, and its front face goes from z -1.5 to 1.5. It meets
  // the crate's back face at -0.5 on the way, so the crate must have been carried past 1.
  Steps(50);
  EXPECT_GT(w.Find("Crate")->transform().position().z, 1.0f);
}

// Writing to a body, to its transform or to a parent's transform must wake it. Physics engines
// skip sleeping bodies, so a missed change would leave the crate where it was.
TEST_F(Bodies, SleepingBodyWakesForWhatGameCodeDoesToIt) {
  struct Case {
    const char* name;
    std::function<void(TestWorld&)> change;
    Vector3 at;  // where the crate is after one step
  };
  const Case cases[] = {
      {"its velocity set",
       [](TestWorld& w) {
         // One step at 5 units per second is 0.1 along z, the distance expected below.
         w.Find("Crate")->GetComponent<Rigidbody>()->velocity = {0, 0, 5};
       },
       {0, 0.5f, 0.1f}},
      {"its transform moved",
       [](TestWorld& w) {
         w.Find("Crate")->transform().SetPosition({3, 0.5f, 0});
       },
       {3, 0.5f, 0}},
      {"its parent moved",
       [](TestWorld& w) {
         // The crate's own local position does not change here. The physics side has to notice
         // that its world position did: (0, 0.5, 0) under a parent at x 3 is (3, 0.5, 0).
         w.Find("Holder")->transform().SetPosition({3, 0, 0});
       },
       {3, 0.5f, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Loaded again for each case, so that the crate starts from the same place and falls asleep
    // anew.
    Scene(
        R"({"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
             {"name": "Holder", "components": [], "children": [{"name": "Crate", "position": [0, 0.5, 0],
               "components": [{"type": "BoxCollider"}, {"type": "Rigidbody"}]}]})");
    Steps(200);
    // The case proves nothing unless the body is asleep first, hence the ASSERT before the change.
    ASSERT_TRUE(Get<Rigidbody>("Crate").IsSleeping()) << "resting long enough to sleep";
    c.change(w);
    Steps(1);
    EXPECT_FALSE(Get<Rigidbody>("Crate").IsSleeping());
    const Vector3 p = w.Find("Crate")->transform().position();
    EXPECT_NEAR(p.x, c.at.x, 0.02f);
    EXPECT_NEAR(p.z, c.at.z, 0.02f);
    // The world has it where its transform says, not where it fell asleep.
    const auto hit = physics().Raycast(p + Vector3(0, 5, 0), Vector3::down(), 10);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->gameObject().name, "Crate");
  }
}

// An unknown name and numbers out of range must fail the load with a message that names the
// object, the field and the bad value, rather than yield a body with other constraints.
TEST_F(Bodies, BadConstraintsRefuseTheScene) {
  LogCapture quiet;
  // 4294967298 would wrap onto FreezePositionX if read into an int first.
  for (const char* value : {R"(["FreezeSideways"])", "4294967298", "-2", "1024"}) {
    SCOPED_TRACE(value);
    w.AddScene("Bad", std::string(R"({"objects": [{"name": "A", "components": [
                         {"type": "Rigidbody", "constraints": )") +
                          value + "}]}]}");
    const Status s = w.Load("Bad");
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.message().find("object 'A'"), std::string::npos) << s.message();
    EXPECT_NE(s.message().find("constraints"), std::string::npos) << s.message();
    // Looks for the first six characters of the value. For a list it skips the leading bracket and
    // quote, so the text sought is "Freeze"; the long number gives "429496". substr stops at the
    // end of a shorter string, so "-2" is sought whole.
    EXPECT_NE(s.message().find(std::string(value).substr(value[0] == '[' ? 2 : 0, 6)),
              std::string::npos)
        << s.message();
  }
}

TEST_F(Bodies, ConvexColliderWithTooFewPointsWarnsAndRuns) {
  // Must exist before the scene loads, or a warning given during loading would be missed.
  LogCapture log;
  Scene(
      R"({"name": "Flat", "components": [{"type": "ConvexCollider", "points": [[0, 0, 0], [1, 0, 0]]},
             {"type": "Rigidbody"}]})");
  // The steps show that a collider with no usable shape does not stop the simulation.
  Steps(5);
  EXPECT_TRUE(log.Contains("Flat")) << "the warning names the object";
  EXPECT_TRUE(log.Contains("at least 4 points"));
}

// ---- queries

class Queries : public PhysicsTest {
 protected:
  // The boxes use the default size of 1, so the face towards the origin is 0.5 nearer than the
  // position: Zone is met at 2.5, Near at 4.5. Loading here gives each test the same untouched
  // layout.
  Queries() {
    // Along +z from the origin: a disabled wall at 2, a trigger at 3 (layer 9), walls at 5 and 10
    // (layer 8), and a box around the origin on layer 12.
    Scene(
        R"({"name": "Off", "layer": 8, "position": [0, 0, 2], "components": [{"type": "BoxCollider", "enabled": false}]},
             {"name": "Zone", "layer": 9, "position": [0, 0, 3], "components": [{"type": "BoxCollider", "isTrigger": true}]},
             {"name": "Near", "layer": 8, "position": [0, 0, 5], "components": [{"type": "BoxCollider"}]},
             {"name": "Far", "layer": 8, "position": [0, 0, 10], "components": [{"type": "BoxCollider"}]},
             {"name": "Around", "layer": 12, "position": [0, 0, 0], "components": [{"type": "BoxCollider"}]})");
  }
};

TEST_F(Queries, RaycastFindsTheNearestHitOnTheMask) {
  struct Case {
    const char* name;
    int mask;
    float length;
    const char* hit;  // nullptr: nothing
    float distance;
  };
  // The lengths 4 and 4.6 lie on either side of Near's face at 4.5, so the limit is measured to
  // the surface and not to the box's centre at 5.
  const Case cases[] = {
      {"every layer: the trigger is nearest", kAllLayers, Mathf::Infinity, "Zone", 2.5f},
      {"layer 8: the disabled wall is skipped", 1 << 8, Mathf::Infinity, "Near", 4.5f},
      {"layer 8 within 4: too short", 1 << 8, 4, nullptr, 0},
      {"layer 8 within 4.6: just reaches", 1 << 8, 4.6f, "Near", 4.5f},
      {"layer 9 only", 1 << 9, 100, "Zone", 2.5f},
      {"layers 8 and 9", (1 << 8) | (1 << 9), 100, "Zone", 2.5f},
      {"layer 12: the box the ray starts in is not hit", 1 << 12, 100, nullptr, 0},
      {"an empty layer", 1 << 3, 100, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The direction has length 2 on purpose. Length limit and hit distance must still be in world
    // units, so it has to be normalised: counted in multiples of the direction, Near would be at
    // 2.25.
    const auto hit = physics().Raycast({0, 0, 0}, {0, 0, 2}, c.length, c.mask);
    if (!c.hit) {
      EXPECT_FALSE(hit.has_value());
      continue;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->gameObject().name, c.hit);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit->point.z, c.distance, 1e-3f);
    // The normal points back along the ray, towards its start.
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
  }
}

TEST_F(Queries, RaycastSeesCollidersMovedAndEnabledSinceTheLastStep) {
  // No step runs between this and the ray cast, so the query itself has to pick up the newly
  // enabled collider.
  w.Find("Off")->GetComponent<Collider>()->SetEnabled(true);
  auto hit = physics().Raycast({0, 0, 0}, {0, 0, 1}, 100, 1 << 8);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->gameObject().name, "Off");
  // At z 7 the box is behind Near, which is now the closest on layer 8.
  w.Find("Off")->transform().SetPosition({0, 0, 7});
  Steps(1);
  hit = physics().Raycast({0, 0, 0}, {0, 0, 1}, 100, 1 << 8);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->gameObject().name, "Near");
}

TEST_F(Queries, OverlapSphereListsTouchingCollidersOnTheMaskInOrder) {
  struct Case {
    Vector3 centre;
    float radius;
    int mask;
    std::vector<std::string> expected;
  };
  // A sphere of radius 1 at z 4 reaches from 3 to 5 and so cuts into Zone, which ends at 3.5, and
  // Near, which starts at 4.5. At 7.5 it spans 6.5 to 8.5 and fits in the gap between Near's end
  // at 5.5 and Far's start at 9.5.
  const Case cases[] = {
      {{0, 0, 4}, 1.0f, kAllLayers, {"Zone", "Near"}},
      {{0, 0, 4}, 1.0f, 1 << 8, {"Near"}},
      {{0, 0, 2}, 0.4f, kAllLayers, {}},  // only the disabled wall is there
      {{0, 0, 0}, 20.0f, 1 << 8, {"Near", "Far"}},
      {{0, 0, 7.5f}, 1.0f, kAllLayers, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    for (Collider* col : physics().OverlapSphere(c.centre, c.radius, c.mask))
      names.push_back(col->gameObject().name);
    // Comparing vectors checks the order as well as the names.
    EXPECT_EQ(names, c.expected) << "at z " << c.centre.z << " radius " << c.radius;
  }
}

TEST_F(Queries, DebugViewDrawsEveryColliderInItsColour) {
  std::vector<DebugLine> lines;
  DebugLineList draw(lines);
  // Fills `lines` through the list wrapped around it; the disabled wall must add nothing.
  physics().DrawDebug(w.engine(), draw);
  EXPECT_EQ(lines.size(), 4u * 12u) << "four enabled boxes, twelve edges each";
  // The colour test is loose on purpose: strong green with little red picks out the trigger
  // without fixing its exact shade.
  int green = 0;
  for (const auto& l : lines)
    if (l.color.g > 0.8f && l.color.r < 0.5f) ++green;
  EXPECT_EQ(green, 12) << "the trigger";
}

// The renderer draws the wireframes while a PhysicsDebugView has the view on, whichever of the two
// modules was installed first.
TEST(DebugView, TheRendererDrawsThePhysicsLinesInEitherInstallOrder) {
  // Each order gets a world of its own, as modules are installed once per engine.
  for (const bool physicsFirst : {true, false}) {
    SCOPED_TRACE(physicsFirst ? "physics first" : "render first");
    TestWorld w;
    RegisterRenderComponents(w.types());
    if (physicsFirst) InstallPhysics(w.engine());
    // AddModule takes ownership and returns the base type, so the cast recovers the renderer; the
    // reference is good for as long as `w` lives.
    auto& render =
        static_cast<RenderModule&>(w.engine().AddModule(std::make_unique<RenderModule>()));
    if (!physicsFirst) InstallPhysics(w.engine());
    w.AddScene("S", R"({"objects": [
        {"name": "Camera", "tag": "MainCamera", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
        {"name": "Box", "components": [{"type": "BoxCollider"}]},
        {"name": "View", "components": [{"type": "PhysicsDebugView", "visible": true}]}]})");
    ASSERT_TRUE(w.Load("S").ok());
    w.Run(1);
    // The scene's "visible": true has switched the engine's flag on without any call from the
    // test.
    EXPECT_TRUE(w.engine().debugView());
    EXPECT_EQ(render.lastFrame().lines.size(), 12u) << "the box's edges";
    // Calls the operation by its name. The flag drops at once, but lastFrame still holds the old
    // lines until another frame is run.
    ASSERT_TRUE(CallOperation(*w.Find("View")->GetComponent<PhysicsDebugView>(), "Toggle"));
    EXPECT_FALSE(w.engine().debugView());
    w.Run(1);
    EXPECT_TRUE(render.lastFrame().lines.empty());
  }
}

}  // namespace
}  // namespace fw::test
