// The runner in the real play scene: pickups, throws at walls, fever mode, death at a wall, the
// finish glide and the arc aim. Level 1's own walls, bombs and finish are switched off, and each
// test lays out just what it needs on the empty road.
#include <gtest/gtest.h>

#include <cmath>

#include "bombs/bombs_collect_control.h"
#include "bombs/fly_bomb.h"
#include "bombs/pick_bomb.h"
#include "camera/camera_manager.h"
#include "character/animation_event.h"
#include "character/character_control.h"
#include "data/g.h"
#include "flow/game_manager.h"
#include "level/break_glass.h"
#include "level/road_wall.h"
#include "level/road_walls_control.h"
#include "platform/render/render.h"
#include "support/game_world.h"

namespace fuseway {

namespace {

using fw::Vector3;
using fw::test::GameWorld;

// Where the runner is (z) when its wall check first finds a wall at z 22 in its lane, and its
// z less 0.16 a physics step once the slow-down is over.
constexpr float kWallSeenAt = 11.68f;
constexpr float kRunOffset = -8.8f;

class Runner : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.Start().ok());
    level = &GameScene::instance->character->transform().parent()->gameObject();
    // An empty road: only the runner and the ground stay.
    for (fw::Transform* c : level->transform().children()) {
      const std::string& n = c->gameObject().name;
      if (n != "Character" && n != "Road" && n != "Ground" && n != "ShellPath" && n != "PathTarget")
        c->gameObject().SetActive(false);
    }
    character = GameScene::instance->character.get();
  }

  void StartRun() {
    GameManager::instance->GameStart();
    w.Run(35);
    w.engine().input().Queue({fw::PointerEvent::Kind::MouseDown, {540, 500}, 0});
    w.Run(2);
    w.engine().input().Queue({fw::PointerEvent::Kind::MouseUp, {540, 500}, 0});
    w.Run(1);
    ASSERT_TRUE(character->isMovingForward);
  }

  fw::GameObject& Place(const char* templ, Vector3 at) {
    fw::Result<fw::GameObject&> t = w.engine().resources().LoadTemplate(templ);
    EXPECT_TRUE(t.ok()) << templ;
    return w.engine().Instantiate(*t, at, fw::Quaternion::identity(), &level->transform());
  }

  /// A zone of four walls at depth z, each of the given number of boxes, shifted so that one wall
  /// stands squarely in the runner's lane at x = 0 (the walls are 1.2 wide).
  RoadWallsControl& PlaceZone(float z, int boxes) {
    fw::GameObject& zone = Place("Level/WallZone", {0.6f, 0, z});
    for (auto* wall : zone.GetComponentsInChildren<RoadWall>()) wall->maxHealth = boxes;
    return *zone.GetComponent<RoadWallsControl>();
  }

  void RunUntil(const std::function<bool()>& done, int maxFrames = 1200) {
    for (int i = 0; i < maxFrames && !done(); ++i) w.Run(1);
  }

  float Z() const { return character->transform().position().z; }

  GameWorld w;
  fw::GameObject* level = nullptr;
  CharacterControl* character = nullptr;
};

TEST_F(Runner, APickupAddsExactlyOneBombOnce) {
  Place("Bombs/PickBomb", {0, 0, 6});
  StartRun();
  RunUntil([&] { return Z() > 9; });
  EXPECT_EQ(character->collectBombCount, 1);
  EXPECT_EQ(character->animationStatus, PlayerAnimationStatus::HandUpRun);
  ASSERT_TRUE(character->bombsCollectControl);
  EXPECT_EQ(character->bombsCollectControl->currentCount, 1);
  w.Run(30);
  EXPECT_EQ(character->collectBombCount, 1) << "overlapping it for many steps adds nothing more";
}

TEST_F(Runner, WithoutBombsItRunsIntoTheWallAndLosesTwoSecondsLater) {
  PlaceZone(12, 2);
  StartRun();
  RunUntil([&] { return character->isDead; });
  EXPECT_TRUE(character->isDead);
  EXPECT_FALSE(character->isSlowDown) << "no bombs: no throw, no slow-down";
  EXPECT_EQ(character->animationStatus, PlayerAnimationStatus::Die);
  const float z = Z();
  w.Run(60);
  EXPECT_NEAR(Z(), z, 1e-4f) << "nothing moves a dead runner";
}

// The contact comes in the step that carried the runner up to the wall, most of a step past the
// boxes' front (the zone's volume spans their depth, 1.2): it stops with its body's front (the
// capsule's radius, 0.4) at that face instead, so it falls in front of the boxes, not into them.
// Zones at depths a fraction of a step apart meet the runner at different points of its step.
class RunnerAtAWall : public Runner, public testing::WithParamInterface<float> {};

TEST_P(RunnerAtAWall, DiesInFrontOfTheBoxesNotInsideThem) {
  const float zoneZ = GetParam();
  PlaceZone(zoneZ, 2);
  StartRun();
  RunUntil([&] { return character->isDead; });
  ASSERT_TRUE(character->isDead);
  const float face = zoneZ - 0.6f;
  EXPECT_NEAR(Z() + 0.4f, face, 1e-3f);
  w.Run(30);
  EXPECT_NEAR(Z() + 0.4f, face, 1e-3f) << "and stays there";
}

INSTANTIATE_TEST_SUITE_P(Depths, RunnerAtAWall, testing::Values(12.0f, 12.07f, 12.13f));

TEST_F(Runner, ThrowsOneBombPerAttackClipAndBreaksTheWallInItsLane) {
  for (int i = 0; i < 3; ++i) Place("Bombs/PickBomb", {0, 0, 3.0f + i});
  RoadWallsControl& zone = PlaceZone(22, 2);
  StartRun();
  RunUntil([&] { return character->collectBombCount == 3; });
  // The wall check finds the zone, slows the run and throws: one throw per attack clip.
  RunUntil([&] { return character->collectBombCount < 3; });
  EXPECT_TRUE(character->isSlowDown);
  EXPECT_NEAR(character->moveSpeedForward, 8 * character->slowDownRatio, 1e-5f);
  EXPECT_EQ(character->playerStatus, PlayerStatus::StopAttack);
  EXPECT_EQ(w.engine().FindObjectsOfType<FlyBomb>().size(), 1u);
  const int64_t first = w.engine().time().frameCount;
  RunUntil([&] { return character->collectBombCount < 2; });
  // The clip is 0.42 s: the next release comes no sooner than a clip later.
  EXPECT_GE(w.engine().time().frameCount - first, 24);
  RunUntil([&] { return Z() > 26; });
  EXPECT_FALSE(character->isDead) << "two bombs broke the two boxes in its lane";
  EXPECT_EQ(character->collectBombCount, 1);
  EXPECT_FALSE(zone.isActive);
}

// The wall check looks once a physics step, the pace at which the runner moves, so it finds a
// wall at the same point of the road at any frame rate; the slow-down it starts lasts its second
// in steps.
// The drag as the runner follows it: 8 m per screen width of the finger's travel, every stretch
// of it counted once, at most 3 % of the width a step of the hand's time.
TEST_F(Runner, EveryStretchOfADragMovesTheRunnerOnce) {
  using K = fw::PointerEvent::Kind;
  struct Case {
    const char* what;
    double fps;
    std::vector<std::vector<fw::PointerEvent>> frames;  // from a press at x 540
    float x;
  };
  const Case cases[] = {
      {"a move and the lift in one frame",
       60,
       {{{K::MouseMove, {567, 500}}, {K::MouseUp, {567, 500}}}},
       0.2f},
      {"a lift away from the last move", 60, {{{K::MouseUp, {567, 500}}}}, 0.2f},
      {"a lift and a press elsewhere in one frame, then a drag from there",
       240,
       {{{K::MouseMove, {567, 500}}},
        {{K::MouseUp, {567, 500}}, {K::MouseDown, {900, 500}}},
        {{K::MouseMove, {927, 500}}},
        {{K::MouseUp, {927, 500}}}},
       0.4f},
      // 5 frames a second: the engine runs each 0.2 s frame as 0.1 s, five steps sharing a move of
      // 200 px, more than 3 % a step of game time but not of the hand's.
      {"a slow frame's move",
       5,
       {{{K::MouseMove, {340, 500}}}, {{K::MouseUp, {340, 500}}}},
       -200.0f / 1080 * 8},
  };
  StartRun();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const float x0 = character->transform().position().x;
    w.engine().input().Queue({K::MouseDown, {540, 500}, 0});
    w.Run(3, c.fps);
    for (const auto& frame : c.frames) {
      for (const fw::PointerEvent& e : frame) w.engine().input().Queue(e);
      w.Run(1, c.fps);
    }
    w.Run(static_cast<int>(c.fps * 0.1), c.fps);  // a few steps more: the body's moves are in
    EXPECT_FALSE(character->leftButtonDown);
    EXPECT_NEAR(character->transform().position().x - x0, c.x, 1e-3f);
  }
}

class RunnerAtRate : public Runner, public testing::WithParamInterface<double> {};

TEST_P(RunnerAtRate, TheWallCheckFindsTheWallAtTheSamePlaceAtAnyFrameRate) {
  const double fps = GetParam();
  // Two bombs for a wall of one box: the throw leaves one, so the slow-down runs its course (the
  // last bomb thrown would end it at the release, which the attack clip times).
  Place("Bombs/PickBomb", {0, 0, 3});
  Place("Bombs/PickBomb", {0, 0, 4});
  PlaceZone(22, 1);
  StartRun();
  int frames = 0;
  while (character->playerStatus != PlayerStatus::StopAttack && ++frames < 3000) w.Run(1, fps);
  ASSERT_EQ(character->playerStatus, PlayerStatus::StopAttack);
  // Where it was at the request's step: the steps since then ran at the slowed speed.
  const float slowStep = 8 * character->slowDownRatio * 0.02f;
  EXPECT_NEAR(Z() - slowStep * std::round(character->shootTimer / 0.02f), kWallSeenAt, 1e-3f);
  // Well after the slow-down, at the base speed of 0.16 a step, the runner is where the same
  // steps put it at any rate.
  w.Run(static_cast<int>(1.5 * fps), fps);
  EXPECT_FALSE(character->isSlowDown);
  EXPECT_NEAR(Z() - 0.16f * static_cast<float>(w.engine().time().stepCount), kRunOffset, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Rates, RunnerAtRate, testing::Values(20.0, 60.0, 144.0, 240.0),
                         [](const testing::TestParamInfo<double>& p) {
                           return std::to_string(static_cast<int>(p.param)) + "fps";
                         });

TEST_F(Runner, TheSixthBombStartsFeverAndAThrowClearsTheWholeZone) {
  for (int i = 0; i < 6; ++i) Place("Bombs/PickBomb", {0, 0, 3.0f + i});
  StartRun();
  RunUntil([&] { return character->collectBombCount == 5; });
  EXPECT_FALSE(character->isFeverMode) << "five bombs are not yet fever";
  EXPECT_NEAR(character->moveSpeedForward, 8, 1e-5f);
  RunUntil([&] { return character->collectBombCount == 6; });
  EXPECT_TRUE(character->isFeverMode);
  EXPECT_NEAR(character->moveSpeedForward, 12, 1e-5f);
  EXPECT_FLOAT_EQ(character->checkDistance, 15);
  PlaceZone(Z() + 25, 3);
  RunUntil([&] { return character->collectBombCount == 5; });
  EXPECT_TRUE(character->isFeverMode) << "fever lasts until the last bomb is thrown";
  EXPECT_FALSE(character->isSlowDown) << "no slow-down in fever mode";
  RunUntil([&] { return Z() > 40 || character->isDead; });
  EXPECT_FALSE(character->isDead) << "one fever throw cleared every wall of the zone";
}

TEST_F(Runner, TheCameraPullBackStopsGrowingAtTwentyBombs) {
  StartRun();
  auto pullFor = [&](int n) {
    character->UpdateCameraPushPull(n);
    w.Run(40);
    return w.Find("Main Camera")->transform().localPosition();
  };
  const Vector3 at20 = pullFor(20);
  const Vector3 at25 = pullFor(25);
  EXPECT_NEAR((at20 - at25).magnitude(), 0, 1e-5f);
  const Vector3 at10 = pullFor(10);
  EXPECT_GT((at10 - at20).magnitude(), 1.9f) << "0.2 units of pull per bomb";
}

// A broken pane's frame (posts and crossbar) stays solid until the runner has run through it,
// then fades before the camera behind the runner reaches it.
TEST_F(Runner, ABrokenPanesFrameFadesOnceTheRunnerIsThrough) {
  fw::GameObject& pane = Place("Level/GlassPane", {0, 2.2f, 10});
  auto* glass = pane.GetComponent<BreakGlass>();
  ASSERT_TRUE(glass);
  std::vector<fw::MeshRenderer*> frame;
  for (const char* part : {"PostL", "PostR", "Beam"})
    frame.push_back(pane.transform().Find(part)->gameObject().GetComponent<fw::MeshRenderer>());
  auto alpha = [](fw::MeshRenderer* r) { return r->sharedMaterial()->color().a; };
  StartRun();
  w.Run(10);
  glass->Explosion();
  RunUntil([&] { return Z() > 9.5f; });
  for (auto* r : frame) EXPECT_EQ(alpha(r), 1.0f) << "still ahead of the runner";
  RunUntil([&] { return Z() > 10.5f; });
  w.Run(20);  // 0.3 s
  for (auto* r : frame) EXPECT_NEAR(alpha(r), 0.2f, 1e-6f);
  const float cameraZ = fw::Camera::main(w.engine())->transform().position().z;
  EXPECT_LT(cameraZ, 10 - 0.5f) << "faded before the camera comes to it";
}

TEST_F(Runner, TheFinishGlideEndsOnTheCentreLine) {
  StartRun();
  // Steer off centre, then meet the finish target volume.
  character->HorizontalMove({1080 * 0.03f * 5, 0, 0});
  w.Run(2);
  ASSERT_GT(std::fabs(character->transform().position().x), 0.1f);
  fw::GameObject& target = w.engine().CreateObject("Target", &level->transform());
  target.tag = Tag::Target;
  target.transform().SetPosition({0, 1, Z() + 3});
  auto& box = target.AddComponent<fw::BoxCollider>();
  box.isTrigger = true;
  box.size = {8, 3, 1};
  RunUntil([&] { return Z() > target.transform().position().z + 14; });
  EXPECT_EQ(character->transform().position().x, 0.0f);
  EXPECT_TRUE(character->isMovingForward) << "the run goes on along the centre line";
}

TEST_F(Runner, AimSteeringStopsThreeUnitsAhead) {
  StartRun();
  character->attackModel = AttackModel::InfiniteThrow;  // the drag now moves the aim
  character->HorizontalMove({0, -5 * 1080.0f, 0});
  EXPECT_FLOAT_EQ(character->throwTargetPoint->localPosition().z, 3);
}

}  // namespace

}  // namespace fuseway
