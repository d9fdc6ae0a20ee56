// The frame loop's order and the lifecycle of objects and components, through headless runs.
#include <gtest/gtest.h>

#include "probe.h"
#include "support/test_world.h"

namespace fw::test {
namespace {

using Lines = std::vector<std::string>;

// Gives each test a fresh world and an empty journal. The tests load a small scene, run frames and
// compare the journal lines of one frame number with the exact expected sequence.
class Lifecycle : public testing::Test {
 protected:
  void SetUp() override {
    // The journal is shared between tests, so it has to be emptied before the first callback of
    // this one.
    Journal().clear();
    w.types().Add<Probe>();
  }
  // The assertion sits in a void helper, so a failed load is reported with its message but ends
  // only the helper, not the calling test.
  void Load(const std::string& json) {
    w.AddScene("S", json);
    const Status s = w.Load("S");
    ASSERT_TRUE(s.ok()) << s.message();
  }
  TestWorld w;
};

// A stands before B in the scene, and every stage is expected to visit them in that order.
constexpr const char* kTwo = R"({"objects": [
  {"name": "A", "components": [{"type": "Probe", "label": "A"}]},
  {"name": "B", "components": [{"type": "Probe", "label": "B"}]}]})";

TEST_F(Lifecycle, OneFrameInOrderWithoutAPhysicsStep) {
  // Added before the load so that its bracketed lines mark the engine's stages between the
  // component callbacks.
  w.engine().AddModule(std::make_unique<StageProbe>());
  Load(kTwo);
  // Create and Enable run during the load itself, before any frame, and are therefore noted under
  // frame 0. FirstFrame waits for the first frame that runs.
  EXPECT_EQ(FrameLines(0), (Lines{"A.Create", "A.Enable", "B.Create", "B.Enable"}));
  w.Run(1);  // 1/60 s: less than one step
  EXPECT_EQ(FrameLines(1),
            (Lines{"[input]", "A.FirstFrame", "B.FirstFrame", "A.Frame", "B.Frame", "[advance]",
                   "[animate]", "A.Late", "B.Late", "[render]", "[ended]"}));
  w.Run(1);  // now 2/60 s: one step
  // The step is 0.02 s and 2/60 s is about 0.033 s, so one step fits and about 0.013 s carries
  // over. FirstFrame does not come again.
  EXPECT_EQ(FrameLines(2),
            (Lines{"[input]", "A.Step", "B.Step", "[physics]", "A.Frame", "B.Frame", "[advance]",
                   "[animate]", "A.Late", "B.Late", "[render]", "[ended]"}));
}

TEST_F(Lifecycle, TwoPhysicsStepsInOneFrame) {
  w.engine().AddModule(std::make_unique<StageProbe>());
  Load(kTwo);
  w.Run(1, 25.0);  // 0.04 s: exactly two steps
  // Both components step before the physics stage, and the whole group is repeated for the second
  // step. FirstFrame comes ahead of the steps and only once.
  EXPECT_EQ(FrameLines(1),
            (Lines{"[input]", "A.FirstFrame", "B.FirstFrame", "A.Step", "B.Step", "[physics]",
                   "A.Step", "B.Step", "[physics]", "A.Frame", "B.Frame", "[advance]", "[animate]",
                   "A.Late", "B.Late", "[render]", "[ended]"}));
  EXPECT_EQ(w.engine().time().stepCount, 2);
}

TEST_F(Lifecycle, StepsFollowAccumulatedGameTime) {
  Load(kTwo);
  // At 60 frames per second, steps of 0.02 s fall in 5 of every 6 frames.
  w.Run(60);
  // 60 frames of 1/60 s make 1 s of game time, and 1 s / 0.02 s gives 50 steps.
  EXPECT_EQ(w.engine().time().stepCount, 50);
  // The frame time is capped at 0.1 s and scaled; a zero time scale stops the steps.
  w.engine().RunFrame(5.0);
  // The 5 s frame counts as 0.1 s, which is 5 more steps: 50 + 5 = 55. Without the cap it would
  // have to catch up on 250.
  EXPECT_EQ(w.engine().time().stepCount, 55);
  // The cap applies to the unscaled time as well, not just to the scaled one.
  EXPECT_FLOAT_EQ(w.engine().time().unscaledDeltaTime, 0.1f);
  // With scale 0 a frame adds nothing to the accumulated time, so the count stays at 55 through
  // ten more frames.
  w.engine().time().timeScale = 0;
  w.Run(10);
  EXPECT_EQ(w.engine().time().stepCount, 55);
  EXPECT_EQ(w.engine().time().deltaTime, 0.0f);
}

TEST_F(Lifecycle, ActivationAndEnabling) {
  Load(R"({"objects": [
    {"name": "P", "active": false, "children": [
      {"name": "C", "components": [{"type": "Probe", "label": "C"}]}]},
    {"name": "D", "components": [{"type": "Probe", "label": "D", "enabled": false}]}]})");
  // Inactive parent: no callbacks at all. Disabled component: created, not enabled.
  EXPECT_EQ(FrameLines(0), (Lines{"D.Create"}));
  w.Run(1);
  // The frame brings nothing either: C sits under an inactive parent and D's component is
  // disabled.
  EXPECT_EQ(FrameLines(1), Lines{});

  // Taken from the root list because finding by name skips inactive objects.
  auto* p = w.engine().roots()[0];
  p->SetActive(true);
  p->SetActive(false);
  p->SetActive(true);
  auto* d = w.engine().roots()[1]->GetComponent<Probe>();
  d->SetEnabled(true);
  // Create comes once, with the first activation; later switches give only Disable and Enable. The
  // lines still belong to frame 1, since the frame count moves on only when a frame runs.
  EXPECT_EQ(FrameLines(1), (Lines{"C.Create", "C.Enable", "C.Disable", "C.Enable", "D.Enable"}));
  w.Run(1);
  // Both components missed frame 1, so their FirstFrame comes now, ahead of the step that falls in
  // frame 2.
  EXPECT_EQ(FrameLines(2), (Lines{"C.FirstFrame", "D.FirstFrame", "C.Step", "D.Step", "C.Frame",
                                  "D.Frame", "C.Late", "D.Late"}));
}

TEST_F(Lifecycle, DestructionWaitsForTheEndOfTheFrame) {
  Load(R"({"objects": [
    {"name": "Doomed", "components": [{"type": "Probe", "label": "X"}],
     "children": [{"name": "Kid", "components": [{"type": "Probe", "label": "K"}]}]},
    {"name": "Watcher", "components": [{"type": "Probe", "label": "W"}]}]})");
  // Gets the FirstFrame callbacks out of the way, so the lines of frame 2 hold just the regular
  // callbacks and the destruction.
  w.Run(1);
  GameObject* doomed = w.Find("Doomed");
  Ref<GameObject> ref(doomed);
  // Points at a component of the child, to show that destroying the parent also empties references
  // into its subtree.
  Ref<Probe> kid(w.Find("Kid")->GetComponent<Probe>());
  Journal().clear();
  w.engine().DestroyAtFrameEnd(*doomed);
  EXPECT_TRUE(doomed->destroyPending());
  EXPECT_EQ(w.Find("Doomed"), doomed) << "still listed until the frame ends";
  EXPECT_TRUE(ref);
  w.Run(1);
  // The doomed objects take part in the whole frame, Late included. After that the entire subtree
  // is disabled, parent first, and only then is it destroyed, so each Disable still runs while the
  // others exist.
  EXPECT_EQ(FrameLines(2),
            (Lines{"X.Step", "K.Step", "W.Step", "X.Frame", "K.Frame", "W.Frame", "X.Late",
                   "K.Late", "W.Late", "X.Disable", "K.Disable", "X.Destroy", "K.Destroy"}));
  EXPECT_FALSE(ref);
  EXPECT_FALSE(kid);
  EXPECT_EQ(ref.get(), nullptr);
  EXPECT_EQ(w.Find("Doomed"), nullptr);
  EXPECT_EQ(w.Find("Kid"), nullptr);
  w.Run(1);
  // The watcher goes on undisturbed, and frame 3 has a physics step again.
  EXPECT_EQ(FrameLines(3), (Lines{"W.Step", "W.Frame", "W.Late"}));
}

TEST_F(Lifecycle, ACopyRemapsReferencesInsideItself) {
  Load(R"({"objects": [
    {"name": "Outside"},
    {"name": "Original", "components": [
       {"type": "Probe", "label": "O", "other": "Outside", "peer": "Original/Part",
        "list": ["Original/Part", "Outside", null]}],
     "children": [{"name": "Part", "components": [{"type": "Probe", "label": "P", "peer": "Original"}]}]}]})");
  GameObject* original = w.Find("Original");
  GameObject& copy = w.engine().Instantiate(*original);
  // The parts are looked up through the copy, because the original with the same child name is
  // still in the scene.
  auto* root = copy.GetComponent<Probe>();
  auto* part = copy.transform().Find("Part")->gameObject().GetComponent<Probe>();
  EXPECT_EQ(root->label, "O");
  EXPECT_EQ(root->other.get(), w.Find("Outside")) << "a reference out of the tree stays";
  EXPECT_EQ(root->peer.get(), part) << "a reference into the tree follows the copy";
  EXPECT_EQ(part->peer.get(), root);
  // The size is checked before the entries are read. A null entry keeps its place, so the list
  // still has three.
  ASSERT_EQ(root->list.size(), 3u);
  // References in a list are remapped one by one: the first follows the copy, the second stays on
  // the object outside.
  EXPECT_EQ(root->list[0].get(), &part->transform());
  EXPECT_EQ(root->list[1].get(), &w.Find("Outside")->transform());
  EXPECT_FALSE(root->list[2]);
  // The copy lives its own life: it is created and enabled like any new object.
  EXPECT_EQ(FrameLines(0).back(), "P.Enable");
}

TEST_F(Lifecycle, TemplatesFromResourcesWithOverrides) {
  // The template refers to its own child as "Thing/Inner", which must still work when the instance
  // has another name.
  w.AddResource("Items/Thing", R"({"object": {"name": "Thing", "components": [
      {"type": "Probe", "label": "T", "peer": "Thing/Inner"}],
      "children": [{"name": "Inner", "components": [{"type": "Probe", "label": "I"}]}]}})");
  // A key without a path sets a field on the instance's root; "Inner:Probe.frames" first goes down
  // to the child Inner. The value "Second" names a scene object that comes later in the list, so
  // it cannot be resolved entry by entry.
  Load(R"({"objects": [
    {"template": "Items/Thing", "name": "First", "position": [1, 2, 3],
     "fields": {"Probe.label": "F", "Inner:Probe.frames": 7, "Inner:Probe.other": "Second"}},
    {"template": "Items/Thing", "name": "Second"}]})");
  GameObject* first = w.Find("First");
  GameObject* second = w.Find("Second");
  ASSERT_TRUE(first && second);
  auto* fp = first->GetComponent<Probe>();
  auto* inner = first->transform().Find("Inner")->gameObject().GetComponent<Probe>();
  EXPECT_EQ(fp->label, "F");
  // Overriding the label leaves the template's other fields alone, and the peer points into this
  // instance.
  EXPECT_EQ(fp->peer.get(), inner);
  EXPECT_EQ(inner->frames, 7);
  EXPECT_EQ(inner->other.get(), second);
  EXPECT_EQ(first->transform().position(), Vector3(1, 2, 3));
  // The first instance's override changed neither the template nor its other instance.
  EXPECT_EQ(second->GetComponent<Probe>()->label, "T");
  // The loaded template itself never gets callbacks and is not in the scene.
  Result<GameObject&> loaded = w.engine().resources().LoadTemplate("Items/Thing");
  ASSERT_TRUE(loaded.ok());
  GameObject* t = &*loaded;
  EXPECT_TRUE(t->isTemplate());
  EXPECT_FALSE(t->activeInHierarchy());
  // A template can be instantiated in code as well; the position passed here becomes the position
  // of the new root.
  GameObject& made = w.engine().Instantiate(*t, Vector3(0, 0, 5), Quaternion::identity());
  EXPECT_EQ(made.transform().position(), Vector3(0, 0, 5));
  EXPECT_EQ(made.GetComponent<Probe>()->peer.get(),
            made.transform().Find("Inner")->gameObject().GetComponent<Probe>());
}

TEST_F(Lifecycle, ReloadCreatesEverythingAnewButSurvivorsKeepTheirState) {
  Load(R"({"objects": [
    {"name": "Keeper", "survivesLoads": true, "components": [{"type": "Probe", "label": "K"}]},
    {"name": "Level", "components": [{"type": "Probe", "label": "L"}]}]})");
  w.Run(5);
  // References rather than plain pointers, because the reload destroys Level and the test must be
  // able to ask whether it is gone.
  Ref<Probe> keeper(w.Find("Keeper")->GetComponent<Probe>());
  Ref<Probe> level(w.Find("Level")->GetComponent<Probe>());
  EXPECT_EQ(level->frames, 5);
  // The reload is carried out in the next frame, not here: the journal is cleared after this call
  // and still receives Level's Disable and Destroy in frame 6.
  w.engine().ReloadScene();
  Journal().clear();
  w.Run(1);
  // The reloaded scene brings its own Keeper too; the survivor stays first in order.
  ASSERT_TRUE(keeper);
  EXPECT_FALSE(level);
  // The survivor counts on from 5 to 6, so its state was kept. The new Level reaches 1, so it
  // already takes part in the frame of the reload.
  EXPECT_EQ(keeper->frames, 6);
  EXPECT_EQ(w.Find("Level")->GetComponent<Probe>()->frames, 1);
  const Lines lines = FrameLines(6);
  // Makes sure that taking the first six lines stays within the list.
  ASSERT_GE(lines.size(), 6u);
  // The old Level goes before anything new is created. K.Create belongs to the Keeper the scene
  // brings again; the survivor is neither destroyed nor created.
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 6),
            (Lines{"L.Disable", "L.Destroy", "K.Create", "K.Enable", "L.Create", "L.Enable"}));
  EXPECT_EQ(w.engine().activeScene(), "S");
}

TEST_F(Lifecycle, QueriesFollowTheHierarchy) {
  Load(R"({"objects": [
    {"name": "Root", "components": [{"type": "Probe", "label": "r"}], "children": [
      {"name": "Off", "active": false, "components": [{"type": "Probe", "label": "off"}]},
      {"name": "Mid", "children": [{"name": "Leaf", "tag": "Leafy", "components": [{"type": "Probe", "label": "leaf"}]}]}]}]})");
  GameObject* root = w.Find("Root");
  // Turns the found probes into their labels, so both the selection and its order can be compared
  // at once.
  auto labels = [](const std::vector<Probe*>& ps) {
    Lines out;
    for (auto* p : ps) out.push_back(p->label);
    return out;
  };
  // The search includes the object it starts from and goes depth first. Inactive children are left
  // out unless true is passed.
  EXPECT_EQ(labels(root->GetComponentsInChildren<Probe>()), (Lines{"r", "leaf"}));
  EXPECT_EQ(labels(root->GetComponentsInChildren<Probe>(true)), (Lines{"r", "off", "leaf"}));
  GameObject* leaf = w.Find("Leaf");
  ASSERT_TRUE(leaf);
  EXPECT_EQ(leaf->GetComponentInParent<Probe>()->label, "leaf");
  // The search upwards starts at the object itself, so Leaf found its own probe. Mid has none, so
  // its parent answers.
  EXPECT_EQ(w.Find("Mid")->GetComponentInParent<Probe>()->label, "r");
  EXPECT_EQ(w.Find("Off"), nullptr) << "finding by name sees active objects only";
  EXPECT_EQ(w.Find("Root/Mid/Leaf"), leaf);
  // Here the path is relative to the transform and leaves out Root, unlike the full path used with
  // the world.
  EXPECT_EQ(root->transform().Find("Mid/Leaf"), &leaf->transform());
  EXPECT_EQ(leaf->path(), "Root/Mid/Leaf");
  EXPECT_TRUE(leaf->CompareTag("Leafy"));
  // Moving a child to the last place changes the hierarchy order.
  w.Find("Mid")->transform().SetSiblingIndex(0);
  // Mid is now first, which puts Off behind it and its leaf.
  EXPECT_EQ(labels(root->GetComponentsInChildren<Probe>(true)), (Lines{"r", "leaf", "off"}));
}

TEST(Transform, WorldAndLocalPoses) {
  TestWorld w;
  GameObject& parent = w.engine().CreateObject("Parent");
  GameObject& child = w.engine().CreateObject("Child", &parent.transform());
  parent.transform().SetPosition({1, 0, 0});
  parent.transform().SetEulerAngles({0, 90, 0});
  parent.transform().SetLocalScale({2, 2, 2});
  child.transform().SetLocalPosition({0, 0, 1});
  // +90 about y turns +z into +x; scale 2 doubles the offset.
  const Vector3 p = child.transform().position();
  EXPECT_NEAR(p.x, 3, 1e-5f);
  EXPECT_NEAR(p.z, 0, 1e-5f);
  EXPECT_NEAR(child.transform().forward().x, 1, 1e-5f);
  // Re-parenting keeps the world pose, or the local one when told.
  child.transform().SetParent(nullptr);
  EXPECT_NEAR(child.transform().position().x, 3, 1e-5f);
  // The parent's scale of 2 moves into the child's own local scale, as there is no parent left to
  // supply it.
  EXPECT_NEAR(child.transform().localScale().x, 2, 1e-5f);
  // With false the local numbers are kept instead, so x stays 3 although the object moves in the
  // world.
  child.transform().SetParent(&parent.transform(), false);
  EXPECT_NEAR(child.transform().localPosition().x, 3, 1e-5f);
  // Look-at and rotation about a point.
  GameObject& eye = w.engine().CreateObject("Eye");
  eye.transform().LookAt({0, 0, -5});
  EXPECT_NEAR(eye.transform().eulerAngles().y, 180, 1e-3f);
  eye.transform().SetPosition({1, 0, 0});
  // The same quarter turn that takes +z to +x takes +x to -z, so (1, 0, 0) ends at (0, 0, -1).
  eye.transform().RotateAround({0, 0, 0}, Vector3::up(), 90);
  EXPECT_NEAR(eye.transform().position().z, -1, 1e-5f);
}

// A Ref outlives its object: the freed slot is the next one handed out, and a Ref to the old
// object must not read the new one.
TEST(Handles, AStaleRefReadsEmptyWhenItsSlotHoldsANewObject) {
  struct Thing final : Object {};
  auto a = std::make_unique<Thing>();
  const Ref<Thing> stale(a.get());
  // Read before the reset, because the object is gone afterwards.
  const uint32_t slot = a->handleId().index;
  a.reset();
  auto b = std::make_unique<Thing>();
  // The test depends on this: only when the index is the same does the stale reference have to be
  // told apart by something other than its slot.
  ASSERT_EQ(b->handleId().index, slot) << "the freed slot is reused first";
  EXPECT_EQ(stale.get(), nullptr);
  EXPECT_FALSE(stale);
  // A reference made from the new object does read that same slot.
  EXPECT_EQ(Ref<Thing>(b.get()).get(), b.get());
}

}  // namespace
}  // namespace fw::test
