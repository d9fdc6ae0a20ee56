// Meshes, materials and the render components, headless: what the scene pass collects.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "platform/core/headless.h"
#include "platform/render/render.h"
#include "support/test_world.h"

namespace fw {
namespace {

// Fixture for the scene tests. The render component types are registered before a test loads a
// scene, because the scene texts name them as "Camera", "MeshRenderer" and "Burst".
class RenderWorld : public ::testing::Test {
 protected:
  RenderWorld() {
    RegisterRenderComponents(w.types());
    module = &static_cast<RenderModule&>(w.engine().AddModule(std::make_unique<RenderModule>()));
  }
  test::TestWorld w;
  // Points into the engine that w holds, so it must not be used once w is gone.
  RenderModule* module = nullptr;
};

// Checks every primitive by its extents and by the direction of each triangle, then the answer for
// a name that is no primitive.
TEST(Mesh, PrimitivesAreClosedValidAndFaceOutward) {
  struct Case {
    const char* name;
    Vector3 min, max;
  };
  // Expected extents for each name. Capsule and cylinder are 2 tall and 1 wide, the plane is 10 by
  // 10 with no height, and the quad is flat in z.
  const Case cases[] = {{"Cube", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                        {"Sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                        {"Capsule", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                        {"Cylinder", {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                        {"Plane", {-5, 0, -5}, {5, 0, 5}},
                        {"Quad", {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto m = Mesh::Primitive(c.name);
    // Stops here for a null or invalid mesh, since the loops below dereference it and use its
    // indices unchecked.
    ASSERT_TRUE(m && m->valid());
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(m->boundsMin()[a], c.min[a], 1e-4f);
      EXPECT_NEAR(m->boundsMax()[a], c.max[a], 1e-4f);
    }
    // Every triangle's clockwise front agrees with its vertex normals.
    for (size_t t = 0; t < m->triangles.size(); t += 3) {
      const auto& v = m->vertices;
      const uint32_t i = m->triangles[t], j = m->triangles[t + 1], k = m->triangles[t + 2];
      // For corners (0,0,0), (0,1,0), (1,0,0) this gives (0,0,-1): clockwise as seen from -z, and
      // facing that way. The normals are summed without scaling because only the sign of the dot
      // product counts. A triangle with no area gives 0 and fails as well.
      const Vector3 face = Vector3::Cross(v[j] - v[i], v[k] - v[i]);
      ASSERT_GT(Vector3::Dot(face, m->normals[i] + m->normals[j] + m->normals[k]), 0)
          << "triangle " << t / 3;
    }
  }
  EXPECT_EQ(Mesh::Primitive("Teapot"), nullptr);
  // The quad faces -z, towards a camera that stands at negative z and looks along +z, as the
  // cameras in these scenes do.
  EXPECT_EQ(Mesh::Primitive("Quad")->normals[0], Vector3::back());
}

TEST(Mesh, BuiltByCodeGetsNormalsAndFlatShading) {
  Mesh m;
  m.vertices = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0.5f}};
  // Two triangles share the edge between vertices 1 and 2. Vertex 3 is raised to z 0.5, so the two
  // faces point in different directions.
  m.triangles = {0, 1, 2, 2, 1, 3};
  m.RecalculateNormals();
  EXPECT_TRUE(m.valid());
  // Recalculating normals leaves the shared corners shared, so there are still four vertices.
  EXPECT_EQ(m.vertices.size(), 4u);
  const uint64_t before = m.version();
  m.MakeFlatShaded();
  // Flat shading needs a normal for each face, so every triangle gets three corners of its own: 2
  // * 3 = 6.
  EXPECT_EQ(m.vertices.size(), 6u);
  EXPECT_GT(m.version(), before);
  EXPECT_NEAR(m.normals[0].z, -1.0f, 1e-5f);
  // The extra index points past the six vertices and also leaves seven indices, which is not a
  // multiple of three. The check does not tell which of the two valid() noticed.
  m.triangles.push_back(99);
  EXPECT_FALSE(m.valid());
}

// Follows one material through three states: shared by B and C, replaced on B by an instance of
// its own, then replaced on C by a write to the colour field. A is never given the shared
// material.
TEST_F(RenderWorld, OwnMaterialVersusSharedMaterial) {
  w.AddScene("S", R"({"objects": [
    {"name": "Cam", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"name": "A", "components": [{"type": "MeshRenderer", "mesh": "Cube", "color": [1, 0, 0]}]},
    {"name": "B", "position": [2, 0, 0], "components": [{"type": "MeshRenderer", "mesh": "Sphere"}]},
    {"name": "C", "position": [-2, 0, 0], "components": [{"type": "MeshRenderer", "mesh": "Sphere"}]}]})");
  ASSERT_TRUE(w.Load("S").ok());
  auto* a = w.Find("A")->GetComponent<MeshRenderer>();
  auto* b = w.Find("B")->GetComponent<MeshRenderer>();
  auto* c = w.Find("C")->GetComponent<MeshRenderer>();
  EXPECT_EQ(a->sharedMaterial()->color(), Color(1, 0, 0));

  // Shared: one change shows on both.
  auto glass = std::make_shared<Material>(Color(0.5f, 0.8f, 1, 0.4f));
  b->SetSharedMaterial(glass);
  c->SetSharedMaterial(glass);
  glass->SetColor(Material::kEmissionColor, Color(0, 0, 1));
  w.Run(1);
  RenderModule::SyncFields(w.engine());  // a headless frame leaves the fields to whoever reads
  EXPECT_EQ(b->emission, Color(0, 0, 1));
  EXPECT_EQ(c->emission, Color(0, 0, 1));
  // Alpha 0.4 puts B and C among the transparent items, while A with its full-alpha red stays
  // opaque.
  EXPECT_EQ(module->lastFrame().transparent.size(), 2u);
  EXPECT_EQ(module->lastFrame().opaque.size(), 1u);

  // Own instance: b's change leaves c and the shared material alone.
  b->material().SetColor(Color(0, 1, 0));
  w.Run(1);
  RenderModule::SyncFields(w.engine());
  EXPECT_EQ(b->color, Color(0, 1, 0));
  EXPECT_EQ(c->color, glass->color());
  EXPECT_EQ(glass->color(), Color(0.5f, 0.8f, 1, 0.4f));

  // A field write (a tween, an override) wins over the material and makes an own instance.
  c->color = Color(1, 1, 0);
  w.Run(1);
  RenderModule::SyncFields(w.engine());
  EXPECT_EQ(c->sharedMaterial()->color(), Color(1, 1, 0));
  EXPECT_EQ(glass->color(), Color(0.5f, 0.8f, 1, 0.4f));
}

TEST_F(RenderWorld, TemplateCopiesLookTheSameAndChangeAlone) {
  w.AddResource("Bits/Red", R"({"object": {"name": "Red", "components": [
    {"type": "MeshRenderer", "mesh": "Capsule", "color": "#FF0000"}]}})");
  w.AddScene(
      "S",
      R"({"objects": [{"name": "Cam", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"name": "A", "template": "Bits/Red"}, {"name": "B", "template": "Bits/Red"}]})");
  ASSERT_TRUE(w.Load("S").ok());
  auto* a = w.Find("A")->GetComponent<MeshRenderer>();
  auto* b = w.Find("B")->GetComponent<MeshRenderer>();
  // Compares pointers: asking for the same primitive twice returns the same mesh, so the copies
  // share their geometry even though their materials separate.
  EXPECT_EQ(a->mesh.mesh, Mesh::Primitive("Capsule"));
  a->material().SetColor(Color::blue());
  w.Run(1);
  RenderModule::SyncFields(w.engine());
  EXPECT_EQ(a->color, Color::blue());
  EXPECT_EQ(b->color, Color::red());
}

// A headless frame prepares nothing nobody reads: the colour fields follow their materials every
// frame only while a trace watches them, and otherwise when asked.
TEST_F(RenderWorld, HeadlessFramesKeepFieldsInLineOnlyForATraceThatReadsThem) {
  // One kind of trace, and whether the colour field should follow its material after a plain
  // frame.
  struct Case {
    const char* watch;  // nullptr: no trace at all
    bool followsEveryFrame;
  };
  // The middle case watches a field of another component, which shows that having a trace is not
  // enough: it has to watch the colour field.
  const Case cases[] = {
      {nullptr, false}, {"Camera.fieldOfView", false}, {"MeshRenderer.color", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.watch ? c.watch : "no trace");
    // Each case gets a world of its own, so a trace added for one case cannot keep the fields in
    // line in the next.
    test::TestWorld world;
    RegisterRenderComponents(world.types());
    world.engine().AddModule(std::make_unique<RenderModule>());
    std::ostringstream out;
    if (c.watch) {
      auto& trace = static_cast<Trace&>(
          world.engine().AddModule(std::make_unique<Trace>(world.engine(), out)));
      ASSERT_TRUE(trace.Watch(c.watch).ok());
    }
    world.AddScene("S", R"({"objects": [
      {"name": "Cam", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
      {"name": "A", "components": [{"type": "MeshRenderer", "color": [1, 0, 0]}]}]})");
    ASSERT_TRUE(world.Load("S").ok());
    auto* a = world.Find("A")->GetComponent<MeshRenderer>();
    a->material().SetColor(Color::blue());
    world.Run(1);
    // Nothing has called SyncFields or lastFrame() yet. Either would bring the field in line and
    // hide the difference between the cases.
    EXPECT_EQ(a->color, c.followsEveryFrame ? Color::blue() : Color::red());
    RenderModule::SyncFields(world.engine());
    EXPECT_EQ(a->color, Color::blue()) << "asked, the fields are in line";
    a->material().SetColor(Color::green());
    // No frame runs between the change to green and this call, so lastFrame() has to collect
    // afresh from the material as it is now.
    EXPECT_EQ(world.engine().GetModule<RenderModule>()->lastFrame().opaque.at(0).color,
              Color::green());
    EXPECT_EQ(a->color, Color::green()) << "collecting a frame brings them in line too";
  }
}

TEST_F(RenderWorld, BadMeshDataNamesTheField) {
  struct Case {
    const char* mesh;
    const char* message;
  };
  // With one vertex the only valid index is 0, so index 1 is out of range. Two indices make no
  // whole triangle, and a bare number is neither a name nor an object with mesh data.
  const Case cases[] = {{R"("Teapot")", "unknown mesh 'Teapot'"},
                        {R"({"vertices": [[0,0,0]], "triangles": [0, 0, 1]})", "triangle index 1"},
                        {R"({"vertices": [[0,0,0]], "triangles": [0, 0]})", "three indices"},
                        {R"(12)", "expected a primitive name"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mesh);
    // The same scene name is used in every round, so each AddScene has to replace the text of the
    // one before.
    w.AddScene(
        "Bad",
        std::string(
            R"({"objects": [{"name": "A", "components": [{"type": "MeshRenderer", "mesh": )") +
            c.mesh + "}]}]}");
    Status s = w.Load("Bad");
    ASSERT_FALSE(s.ok());
    // The message must name the component and field as well as the reason, so that someone editing
    // a scene can find the faulty value.
    EXPECT_NE(s.message().find("field 'MeshRenderer.mesh'"), std::string::npos) << s.message();
    EXPECT_NE(s.message().find(c.message), std::string::npos) << s.message();
  }
}

TEST_F(RenderWorld, SceneMeshFromDataIsDrawn) {
  w.AddScene(
      "S",
      R"({"objects": [{"name": "Cam", "position": [0, 0, -5], "components": [{"type": "Camera"}]},
    {"name": "Tri", "components": [{"type": "MeshRenderer", "mesh":
      {"vertices": [[0,0,0], [0,1,0], [1,0,0]], "triangles": [0, 1, 2]}}]}]})");
  ASSERT_TRUE(w.Load("S").ok());
  w.Run(1);
  ASSERT_EQ(module->lastFrame().opaque.size(), 1u);
  // Counts indices, not triangles: the one triangle in the data has three.
  EXPECT_EQ(module->lastFrame().opaque[0].mesh->triangles.size(), 3u);
}

TEST_F(RenderWorld, CameraConvertsWorldToViewportAndBack) {
  // A portrait screen. Its shape sets the horizontal extent of the view, and its size turns
  // viewport fractions into pixels.
  w.engine().screen() = {540, 960};
  w.AddScene("S", R"({"objects": [{"name": "Cam", "tag": "MainCamera", "position": [0, 2, -10],
    "components": [{"type": "Camera", "fieldOfView": 60}]},
    {"name": "Other", "components": [{"type": "Camera"}]}]})");
  ASSERT_TRUE(w.Load("S").ok());
  Camera* cam = Camera::main(w.engine());
  ASSERT_EQ(&cam->gameObject(), w.Find("Cam"));
  // This point is straight ahead of the camera, so it lands in the middle. The z of the result is
  // the distance in front of the camera: 0 - (-10) = 10.
  const Vector3 centre = cam->WorldToViewportPoint({0, 2, 0});
  EXPECT_NEAR(centre.x, 0.5f, 1e-5f);
  EXPECT_NEAR(centre.y, 0.5f, 1e-5f);
  EXPECT_NEAR(centre.z, 10.0f, 1e-4f);
  // The top edge of the view at distance 10 is 10 * tan(30 degrees) above the centre.
  const Vector3 top = cam->WorldToViewportPoint({0, 2 + 10 * std::tan(30 * Mathf::Deg2Rad), 0});
  // fieldOfView is the full vertical angle, so half of 60 degrees lies above the centre: 10 *
  // tan(30°) is about 5.77, and viewport y reaches 1 there.
  EXPECT_NEAR(top.y, 1.0f, 1e-4f);
  // Half the width of the view at distance 10 is about 5.77 * 540 / 960 = 3.25, so one unit to the
  // right lands near pixel 270 + 270 / 3.25 = 353, well past the centre at 270.
  const Vector3 right = cam->WorldToScreenPoint({1, 2, 0});
  EXPECT_GT(right.x, 270.0f);
  // The z passed in is a distance from the camera, here 7. Converting there and back must return
  // the same viewport position.
  const Vector3 back = cam->ViewportToWorldPoint({0.8f, 0.3f, 7});
  const Vector3 again = cam->WorldToViewportPoint(back);
  EXPECT_NEAR(again.x, 0.8f, 1e-4f);
  EXPECT_NEAR(again.y, 0.3f, 1e-4f);
}

TEST_F(RenderWorld, TheMainCameraFollowsEveryChangeToTheCameras) {
  w.AddScene("S", R"({"objects": [{"name": "First", "components": [{"type": "Camera"}]},
    {"name": "Tagged", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})");
  ASSERT_TRUE(w.Load("S").ok());
  Engine& e = w.engine();
  GameObject& first = *w.Find("First");
  GameObject& tagged = *w.Find("Tagged");
  // Null until the step that creates the object. The steps capture it by reference, so those after
  // it see the new object.
  GameObject* added = nullptr;
  struct Step {
    const char* what;
    std::function<void()> change;
    const char* main;  // the main camera's object, or nullptr
  };
  // The steps depend on their order, as each starts from the state the one before left. The last
  // column is the object's name, so "Tagged" still means that object after its tag is taken away.
  const Step steps[] = {
      {"the tagged one wins over an earlier one", [] {}, "Tagged"},
      {"deactivated: the first active camera stands in", [&] { tagged.SetActive(false); }, "First"},
      {"active again", [&] { tagged.SetActive(true); }, "Tagged"},
      {"its camera disabled", [&] { tagged.GetComponent<Camera>()->SetEnabled(false); }, "First"},
      {"enabled again", [&] { tagged.GetComponent<Camera>()->SetEnabled(true); }, "Tagged"},
      {"an earlier camera tagged", [&] { first.tag = "MainCamera"; }, "First"},
      {"destroyed",
       [&] {
         // The object lives until the end of the frame, so one frame has to run before the lookup.
         // After that the reference first is dead, and no later step may use it.
         e.DestroyAtFrameEnd(first);
         w.Run(1);
       },
       "Tagged"},
      {"a new tagged camera comes after the one there is",
       [&] {
         added = &e.CreateObject("Added");
         added->tag = "MainCamera";
         added->AddComponent<Camera>();
       },
       "Tagged"},
      {"the old one untagged", [&] { tagged.tag = "Untagged"; }, "Added"},
      {"the new one deactivated: an untagged camera stands in", [&] { added->SetActive(false); },
       "Tagged"},
      {"no active camera", [&] { tagged.SetActive(false); }, nullptr},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    // Looked up again after every step, mostly with no frame in between, so a change of tag,
    // activity or enabled state has to show at once.
    Camera* cam = Camera::main(e);
    if (!s.main) {
      EXPECT_EQ(cam, nullptr);
      continue;
    }
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->gameObject().name, s.main);
  }
}

// The camera at z -10 looks along +z. Behind lies at its back and Off is inactive, so only the two
// half-transparent objects should be collected.
TEST_F(RenderWorld, CullsWhatTheCameraCannotSeeAndSortsBlendedBackToFront) {
  w.AddScene(
      "S",
      R"({"objects": [{"name": "Cam", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"name": "Behind", "position": [0, 0, -20], "components": [{"type": "MeshRenderer"}]},
    {"name": "Near", "position": [0, 0, 0], "components": [{"type": "MeshRenderer", "color": [1, 1, 1, 0.5]}]},
    {"name": "Far", "position": [0, 0, 10], "components": [{"type": "MeshRenderer", "color": [1, 1, 1, 0.5]}]},
    {"name": "Off", "active": false, "components": [{"type": "MeshRenderer"}]}]})");
  ASSERT_TRUE(w.Load("S").ok());
  w.Run(1);
  const FrameView& f = module->lastFrame();
  // Behind and Off have no colour of their own and would appear in this list if they were wrongly
  // collected.
  EXPECT_TRUE(f.opaque.empty());
  ASSERT_EQ(f.transparent.size(), 2u);
  // Far at depth 20 has to come before Near at depth 10, because blending needs what lies behind
  // to be drawn already.
  EXPECT_GT(f.transparent[0].depth, f.transparent[1].depth);
}

TEST_F(RenderWorld, OpaqueRunsOfOneMeshGoFrontToBackAndFoggedObjectsAreLeftOut) {
  // Either mesh nearest: its run comes first, each run front to back, and the object past the
  // fog's end (160 m by default) is not drawn.
  for (const auto& [nearest, other] : {std::pair{"Cube", "Sphere"}, std::pair{"Sphere", "Cube"}}) {
    // Both assignments of the names are tried, so an order that merely followed the mesh names or
    // the order of creation could not pass twice.
    SCOPED_TRACE(nearest);
    const std::string a = std::string(R"({"type": "MeshRenderer", "mesh": ")") + nearest + "\"}";
    const std::string b = std::string(R"({"type": "MeshRenderer", "mesh": ")") + other + "\"}";
    w.AddScene(
        "S",
        R"({"objects": [{"name": "Cam", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
      {"name": "FarA", "position": [0, 0, 10], "components": [)" +
            a + R"(]},
      {"name": "NearB", "position": [0, 0, 5], "components": [)" +
            b + R"(]},
      {"name": "NearA", "position": [0, 0, 0], "components": [)" +
            a + R"(]},
      {"name": "FarB", "position": [0, 0, 20], "components": [)" +
            b + R"(]},
      {"name": "InTheFog", "position": [0, 0, 175], "components": [)" +
            a + R"(]}]})");
    ASSERT_TRUE(w.Load("S").ok());
    w.Run(1);
    std::vector<float> depths;
    for (const DrawItem& it : module->lastFrame().opaque) depths.push_back(it.depth);
    // Depth is z + 10. The nearest mesh gives 10 and 20, the other 15 and 30, so the runs stay
    // whole where a plain depth sort would give 10, 15, 20, 30. InTheFog at 185 is past 160 and
    // missing.
    EXPECT_EQ(depths, (std::vector<float>{10, 20, 15, 30}));
  }
}

TEST_F(RenderWorld, BurstPlaysWhenActivatedFallsFadesAndEndsTheSameWayEachRun) {
  const char* scene =
      R"({"objects": [{"name": "Cam", "position": [0, 0, -10], "components": [{"type": "Camera"}]},
    {"name": "Boom", "active": false, "components": [{"type": "Burst", "count": 16, "lifetime": 1.0}]}]})";
  // Plays the whole burst in the given world and returns the piece positions 30 frames after
  // activation, for comparison between two worlds.
  auto run = [&](test::TestWorld& world, RenderModule& m) {
    world.AddScene("S", scene);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda has to
    // return the positions.
    EXPECT_TRUE(world.Load("S").ok());
    world.Run(3);
    EXPECT_TRUE(m.lastFrame().opaque.empty() && m.lastFrame().transparent.empty());
    // Roots are in scene order: the camera is 0 and Boom is 1.
    GameObject* boom = world.engine().roots()[1];
    boom->SetActive(true);
    auto* burst = boom->GetComponent<Burst>();
    // Activation alone starts the burst, before any frame has run.
    EXPECT_TRUE(burst->playing);
    world.Run(30);
    std::vector<Vector3> where;
    for (const auto& p : burst->pieces()) where.push_back(p.position);
    EXPECT_EQ(where.size(), 16u);
    const float meanY = [&] {
      float s = 0;
      for (auto v : where) s += v.y;
      return s / where.size();
    }();
    world.Run(25);
    float laterY = 0;
    for (const auto& p : burst->pieces()) laterY += p.position.y / burst->pieces().size();
    // The limit is one unit above the earlier mean, so the cloud may still be somewhat higher than
    // before, but it must not have kept climbing.
    EXPECT_LT(laterY, meanY + 1.0f);                  // gravity pulls the cloud back down
    EXPECT_FALSE(m.lastFrame().transparent.empty());  // fading by now
    world.Run(10);
    // By now 65 frames have run since activation, which is past the lifetime of 1 second, so the
    // burst has stopped and dropped its pieces.
    EXPECT_FALSE(burst->playing);
    EXPECT_TRUE(burst->pieces().empty());
    return where;
  };
  test::TestWorld other;
  RegisterRenderComponents(other.types());
  auto& m2 = static_cast<RenderModule&>(other.engine().AddModule(std::make_unique<RenderModule>()));
  // Two separate worlds, so no state left by the first run can affect the second. Equal positions
  // mean the scatter is repeatable.
  const auto first = run(w, *module);
  const auto second = run(other, m2);
  EXPECT_EQ(first, second);
}

TEST_F(RenderWorld, BurstSizeFollowsItsWorldScale) {
  // The same seed at another scale: every piece is as many times as far from the origin, and
  // drawn as many times as big, at every moment.
  auto play = [](float scale, std::vector<Vector3>& where, std::vector<float>& sizes) {
    // A fresh world for each scale, so that every burst starts from the same random state and
    // piece i is the same piece in each run.
    test::TestWorld world;
    RegisterRenderComponents(world.types());
    auto& m =
        static_cast<RenderModule&>(world.engine().AddModule(std::make_unique<RenderModule>()));
    const std::string s = std::to_string(scale);
    world.AddScene(
        "S",
        R"({"objects": [{"name": "Cam", "position": [0, 0, -80], "components": [{"type": "Camera"}]},
      {"name": "Holder", "scale": [)" +
            s + ", " + s + ", " + s + R"(], "children": [
        {"name": "Boom", "active": false, "components": [{"type": "Burst", "count": 12, "lifetime": 1.0}]}]}]})");
    ASSERT_TRUE(world.Load("S").ok());
    world.Run(1);
    // The scale sits on the parent, so the burst has to use its world scale: its own local scale
    // stays the same in every run.
    fw::GameObject& boom = world.engine().Find("Holder")->transform().Find("Boom")->gameObject();
    boom.SetActive(true);
    // Late enough for the pieces to have spread, yet before they fade: a fading piece would move
    // to the transparent list and be missed below.
    world.Run(20);
    for (const auto& p : boom.GetComponent<Burst>()->pieces()) where.push_back(p.position);
    // The burst is the only thing drawn in this scene, so each item is one piece. The length of
    // the transformed x axis is the size it is drawn at.
    for (const DrawItem& d : m.lastFrame().opaque)
      sizes.push_back(d.model.MultiplyVector({1, 0, 0}).magnitude());
  };
  std::vector<Vector3> unitWhere;
  std::vector<float> unitSizes;
  play(1, unitWhere, unitSizes);
  ASSERT_EQ(unitWhere.size(), 12u);
  ASSERT_EQ(unitSizes.size(), 12u);
  for (const float scale : {0.5f, 2.0f, 4.4f}) {
    SCOPED_TRACE(scale);
    std::vector<Vector3> where;
    std::vector<float> sizes;
    play(scale, where, sizes);
    // An ASSERT that fails inside play only leaves the lambda, so the counts are checked here
    // before the lists are indexed together.
    ASSERT_EQ(where.size(), unitWhere.size());
    ASSERT_EQ(sizes.size(), unitSizes.size());
    for (size_t i = 0; i < where.size(); ++i) {
      // The burst sits at the origin, so the length of a position is its distance from the centre.
      // A piece at 1.5 in the unit run should be at 6.6 for scale 4.4, and the tolerance grows
      // with the scale to 0.0044.
      EXPECT_NEAR(where[i].magnitude(), unitWhere[i].magnitude() * scale, 1e-3f * scale);
      EXPECT_NEAR(sizes[i], unitSizes[i] * scale, 1e-4f * scale);
    }
  }
}

}  // namespace
}  // namespace fw
