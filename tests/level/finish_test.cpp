// The finish target with its panes and chest: pane breaks counted once each and turned into
// speed, the end of automatic throwing at the last pane, the blast that throws only the glass, and
// the chest's hits, timer and single win. The runner walks through the target's trigger; bombs are
// small kinematic triggers tagged "FlyBomb" moved into the panes and the chest.
#include <gtest/gtest.h>

#include "character/character_control.h"
#include "level/break_glass.h"
#include "level/chest_control.h"
#include "level/target_control.h"
#include "level_fixture.h"
#include "platform/anim/anim.h"
#include "platform/fracture/fracture.h"
#include "platform/physics/physics.h"

namespace fuseway {

namespace {

// Builds one pane as JSON text. Its field references are spelled as full paths from the root, so
// the pane works only as a child of "T". The z is local to T, which stands at z 10: Pane(2, 12)
// ends up at world z 22. The Blast child lies 0.5 before the pane on the runner's side, which is
// why the shards are expected to fly towards larger z.
std::string Pane(int i, float z) {
  const std::string n = "G" + std::to_string(i), p = "T/" + n;
  return R"({"name": ")" + n + R"(", "tag": "Glass", "layer": 10, "position": [0, 1.5, )" +
         std::to_string(z) +
         R"(], "components": [
      {"type": "Rigidbody", "useGravity": false, "constraints": ["FreezePosition", "FreezeRotation"]},
      {"type": "BoxCollider", "size": [4, 3, 0.2]},
      {"type": "GlassFracture", "pieces": 6},
      {"type": "BreakGlass", "m_fracture": ")" +
         p + R"(", "m_bombFx": ")" + p + R"(/Fx", "m_objModle": ")" + p +
         R"(/Model", "m_tExplosionPoint": ")" + p + R"(/Blast"}],
    "children": [
      {"name": "Model", "scale": [4, 3, 0.2], "components": [{"type": "MeshRenderer"}]},
      {"name": "Fx"},
      {"name": "Blast", "position": [0, 0, -0.5]}]})";
}

// PANES is a placeholder, so this is not valid JSON until SetUp replaces it. Children of T add
// their z to its 10, while Crate, Character and Bomb are placed in world space. Crate floats
// without gravity, one unit before the last pane and off to its side, so if it moves, something
// pushed it.
const char* kScene = R"([
  {"name": "T", "tag": "Target", "position": [0, 0, 10], "components": [
      {"type": "BoxCollider", "isTrigger": true, "size": [8, 4, 1], "center": [0, 2, 0]},
      {"type": "TargetControl", "m_tEndShootTarget": "T/Chest/Aim", "m_objCelecbrateFx": "T/Celebrate",
       "m_endPlaneCollider": "T/EndPlane"}],
    "children": [
      PANES,
      {"name": "Chest", "position": [0, 0, 30], "components": [
          {"type": "Animator", "controller": "ChestController"},
          {"type": "BoxCollider", "isTrigger": true, "size": [1, 1, 1], "center": [0, 0.5, 0]},
          {"type": "ChestControl", "m_fx": "T/Chest/HitFx"}],
        "children": [{"name": "Aim", "position": [0, 0.5, 0]}, {"name": "HitFx", "active": false}]},
      {"name": "EndPlane", "position": [0, 1, 34], "components": [{"type": "BoxCollider", "isTrigger": true}]},
      {"name": "Celebrate", "active": false}]},
  {"name": "Crate", "position": [4, 1.5, 21], "components": [
      {"type": "BoxCollider", "size": [0.5, 0.5, 0.5]}, {"type": "Rigidbody", "useGravity": false}]},
  {"name": "Character", "tag": "Character", "position": [0, 0, 5], "components": [
      {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
      {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
      {"type": "CharacterControl"}]},
  {"name": "Bomb", "tag": "FlyBomb", "position": [0, 20, 0], "components": [
      {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
      {"type": "SphereCollider", "isTrigger": true, "radius": 0.2}]}])";

class Finish : public testing::Test {
 protected:
  void SetUp() override {
    // Registered before Start, because the chest's Animator names this controller in the scene
    // being loaded.
    world.w.AddResource("ChestController", R"({"entry": "Closed", "clips": {},
        "states": {"Closed": {"clip": null}, "Open": {"clip": null}},
        "transitions": [{"trigger": "Open", "from": "Closed", "to": "Open"}]})");
    std::string scene = kScene;
    // The 5 is the length of "PANES". Local z 4, 8 and 12 put the panes at world z 14, 18 and 22.
    scene.replace(scene.find("PANES"), 5, Pane(0, 4) + ", " + Pane(1, 8) + ", " + Pane(2, 12));
    const fw::Status s = world.Start(scene);
    ASSERT_TRUE(s.ok()) << s.message();
  }
  // These accessors look the object up anew on each call. Get throws when the object or component
  // is missing, so a renamed object ends the test with an exception instead of a null reference.
  TargetControl& target() { return world.Get<TargetControl>("T"); }
  ChestControl& chest() { return world.Get<ChestControl>("T/Chest"); }
  BreakGlass& pane(int i) { return world.Get<BreakGlass>("T/G" + std::to_string(i)); }
  CharacterControl& runner() { return world.Get<CharacterControl>("Character"); }
  fw::GameObject& panesObject(int i) {
    return world.w.Find("T")->transform().Find("G" + std::to_string(i))->gameObject();
  }
  /// The runner steps into the target's trigger.
  void Arrive() {
    // The trigger is 1 deep around z 10, so it spans z 9.5 to 10.5 and 9.8 lies inside. The frames
    // that follow let physics report the contact.
    world.w.Find("Character")->transform().SetPosition({0, 0, 9.8f});
    world.w.Run(3);
  }
  /// A bomb moved to `where` and out again, as one that touches and flies on.
  void Throw(fw::Vector3 where) {
    fw::Transform& b = world.w.Find("Bomb")->transform();
    b.SetPosition(where);
    world.w.Run(3);
    // Leaving ends the contact and the extra frames let that register, so a second Throw at the
    // same spot counts as a new touch.
    b.SetPosition({0, 20, 0});
    world.w.Run(3);
  }
  fw::Vector3 PaneCentre(int i) { return panesObject(i).transform().position(); }
  // GoogleTest builds a new fixture for each test, so break counts and chest state do not carry
  // over.
  level_test::LevelWorld world;
};

TEST_F(Finish, GathersItsPanesAndChestAndStartsWithTheEndPlaneOff) {
  // Asserted, since the loop below indexes three entries. Their order must follow the road, G0
  // first.
  ASSERT_EQ(target().glasses.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(target().glasses[static_cast<size_t>(i)].get(), &pane(i));
  EXPECT_EQ(target().chest.get(), &chest());
  EXPECT_EQ(pane(1).target.get(), &target());
  EXPECT_EQ(chest().target.get(), &target());
  // The scene does not disable this collider, so finding it off shows that start-up did it.
  auto* plane = world.w.Find("T/EndPlane")->GetComponent<fw::BoxCollider>();
  EXPECT_FALSE(plane->enabled());
  target().ActiveEndPlane();
  EXPECT_TRUE(plane->enabled());
  EXPECT_EQ(target().EndShootAim(), fw::Vector3(0, 0.5f, 40));
  EXPECT_FALSE(chest().animator->enabled()) << "the opening waits for Open";
}

TEST_F(Finish, EachPaneSpeedsTheRunnerUpAndTheLastEndsAutomaticThrowing) {
  Arrive();
  // The target learns of the runner through its trigger, and the speed checks below depend on that
  // link.
  ASSERT_EQ(target().character.get(), &runner());
  const float base = runner().recordSpeed;
  runner().isAutoShoot = true;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(runner().isAutoShoot) << "still throwing before pane " << i;
    Throw(PaneCentre(i));
    EXPECT_EQ(target().currentBreak, i + 1);
    // Each step adds 0.4 of the recorded speed and does not compound: the speeds are 1.4, 1.8 and
    // 2.2 times base, where compounding would give 1.96 at the second pane.
    EXPECT_FLOAT_EQ(runner().moveSpeedForward, base + base * static_cast<float>(i + 1) * 0.4f);
  }
  EXPECT_FALSE(runner().isAutoShoot);
}

TEST_F(Finish, APaneBreaksOnceIntoShardsAndHidesItsModel) {
  Arrive();
  Throw(PaneCentre(1));
  fw::GameObject& g = panesObject(1);
  EXPECT_TRUE(g.GetComponent<fw::GlassFracture>()->fractured);
  EXPECT_FALSE(g.GetComponent<fw::BoxCollider>()->enabled());
  EXPECT_FALSE(g.transform().Find("Model")->gameObject().activeSelf());
  EXPECT_TRUE(g.transform().Find("Fx")->gameObject().activeSelf());
  Throw(PaneCentre(1));
  // The pane's collider is already off, so calling Explosion() directly tests the once-only rule
  // without relying on a contact.
  pane(1).Explosion();
  EXPECT_EQ(target().currentBreak, 1) << "a broken pane counts once";
  // Pane() does not mark Fx inactive, so start-up must have hidden it, and breaking pane 1 must
  // show only its own.
  EXPECT_FALSE(panesObject(0).transform().Find("Fx")->gameObject().activeSelf())
      << "others' effects wait";
}

TEST_F(Finish, TheBlastThrowsTheGlassButNotOtherLayers) {
  Arrive();
  const fw::Vector3 crate = world.w.Find("Crate")->transform().position();
  Throw(PaneCentre(2));
  world.w.Run(10);
  EXPECT_EQ(world.w.Find("Crate")->transform().position(), crate);
  EXPECT_EQ(world.w.Find("Crate")->GetComponent<fw::Rigidbody>()->mass, 1.0f);
  const auto& shards = panesObject(2).GetComponent<fw::GlassFracture>()->shards;
  // Without this, a pane that made no shards would pass, as the loop would check nothing.
  ASSERT_FALSE(shards.empty());
  for (const auto& s : shards) {
    EXPECT_EQ(s->GetComponent<fw::Rigidbody>()->mass, 0.2f);
    EXPECT_GT(s->transform().position().z, PaneCentre(2).z + 0.5f)
        << "pushed away from the blast point";
  }
}

TEST_F(Finish, TheChestIgnoresBombsUntilItIsMadeReady) {
  Arrive();
  Throw(target().EndShootAim());
  EXPECT_EQ(chest().currentDamage, 0);
  EXPECT_FALSE(chest().isOpen);
  // At 60 frames a second this is two seconds, twice the wait after which a ready chest opens by
  // itself.
  world.w.Run(120);
  EXPECT_FALSE(chest().isOpen) << "no timer either";
}

TEST_F(Finish, TheFirstHitOpensTheChestAndTheCelebrationFollows) {
  Arrive();
  target().ActiveEndShoot();
  fw::Transform& bomb = world.w.Find("Bomb")->transform();
  bomb.SetPosition(target().EndShootAim());
  // Throw would use six frames and blur the timing below, so the bomb is moved by hand and left in
  // place. Staying there must still count as one hit.
  world.w.Run(2);
  EXPECT_EQ(chest().currentDamage, 1);
  EXPECT_TRUE(chest().isOpen);
  EXPECT_TRUE(chest().animator->enabled());
  // Counting the active ones, rather than finding the first, also catches a second effect left
  // among the chest's children.
  int effects = 0;
  for (fw::Transform* c : chest().transform().children())
    effects += c->gameObject().name == "HitFx" && c->gameObject().activeSelf();
  EXPECT_EQ(effects, 1);
  fw::GameObject& celebrate = world.w.Find("T")->transform().Find("Celebrate")->gameObject();
  world.w.Run(16);  // 0.27 s after the opening
  EXPECT_FALSE(celebrate.activeSelf());
  // Nineteen frames are about 0.32 s, so together with the check above this pins the celebration's
  // start between roughly 0.27 s and 0.32 s.
  world.w.Run(3);
  EXPECT_TRUE(celebrate.activeSelf());
}

TEST_F(Finish, AnUnhitChestOpensAfterASecondAndALateHitStartsNoSecondWin) {
  Arrive();
  target().ActiveEndShoot();
  // 59 frames are just under a second and the two after them pass it, which brackets the timer.
  world.w.Run(59);
  EXPECT_FALSE(chest().isOpen);
  world.w.Run(2);
  EXPECT_TRUE(chest().isOpen);
  world.w.Run(30);
  fw::GameObject& celebrate = world.w.Find("T")->transform().Find("Celebrate")->gameObject();
  ASSERT_TRUE(celebrate.activeSelf());
  // Switched off by hand so that a second win would show by turning it on again.
  celebrate.SetActive(false);
  const fw::Vector3 rest = chest().transform().localPosition();
  Throw(target().EndShootAim());
  EXPECT_EQ(chest().currentDamage, 1) << "the hit still lands";
  // Half a second outlasts the celebration's delay of about 0.3 s, so a second win would have
  // shown by now.
  world.w.Run(30);
  EXPECT_FALSE(celebrate.activeSelf()) << "no second win";
  EXPECT_EQ(chest().transform().localPosition(), rest) << "the shake ends where it began";
}

}  // namespace

}  // namespace fuseway
