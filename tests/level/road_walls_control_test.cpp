// The wall zone: the aim search over its walls, whether the way is open, fever opening, the wall
// line where the runner crashes or passes, and the fade once it has gone through. A kinematic
// "Character" walks into the zone's trigger on a road of its own.
#include <gtest/gtest.h>

#include "character/character_control.h"
#include "level/road_wall.h"
#include "level/road_walls_control.h"
#include "level_fixture.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace fuseway {

namespace {

// Tests RoadWallsControl on two levels: direct calls to its aim search, and a runner walked
// through its trigger. GetBombPoint goes through the walls in list order and records the last one
// it looked at in the strip, and IsNoBlock answers for that recorded wall, so a search has to come
// first. ZoneScene turns a list of WallSpec into a zone with walls, labels and runner, and WalkTo
// moves the runner so that physics raises the trigger events.
struct WallSpec {
  float x;
  int boxes;
};

/// A zone at z = 10 with the given walls (children W0, W1...), labels on a canvas, and the runner
/// at z = 0 (named `runner`, with a CharacterControl).
std::string ZoneScene(const std::vector<WallSpec>& walls, const std::string& runner = "Character") {
  std::string list, children, labels;
  for (size_t i = 0; i < walls.size(); ++i) {
    const std::string n = "W" + std::to_string(i);
    list += (i ? ", " : "") + std::string("\"Z/") + n + "\"";
    children += (i ? ", " : "") + std::string(R"({"name": ")") + n + R"(", "position": [)" +
                std::to_string(walls[i].x) + R"(, 0, 0], "components": [{"type": "RoadWall",
        "m_showText": "Canvas/)" +
                n + R"(", "m_tBoxsParent": "Z/)" + n + R"(/Boxes", "m_objFx": "Z/)" + n +
                R"(/Fx", "m_iMaxHealth": )" + std::to_string(walls[i].boxes) + R"(,
        "m_cMaterialColors": ["#00FF00", "#00FF00", "#00FF00", "#00FF00", "#00FF00", "#00FF00"]}],
        "children": [{"name": "Boxes"}, {"name": "Fx"}]})";
    labels += (i ? ", " : "") + std::string(R"({"name": ")") + n +
              R"(", "components": [{"type": "RectTransform"}, {"type": "Text"}]})";
  }
  // The trigger is 1.2 deep around z 10, from 9.4 to 10.6. With the runner's capsule radius of
  // 0.4, contact begins near z 9 and ends near z 11, so a walk to 10 stops inside and a walk to 12
  // comes out the far side.
  return R"([{"name": "Z", "layer": 8, "position": [0, 0, 10], "components": [
      {"type": "BoxCollider", "isTrigger": true, "size": [6, 3.5, 1.2], "center": [0, 1.25, 0]},
      {"type": "RoadWallsControl", "m_roadWalls": [)" +
         list + R"(]}], "children": [)" + children + R"(]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [)" +
         labels + R"(]},
    {"name": ")" +
         runner + R"(", "tag": "Character", "components": [
      {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
      {"type": "CapsuleCollider", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
      {"type": "CharacterControl"}]}])";
}

class Zone : public testing::Test {
 protected:
  void Build(const std::vector<WallSpec>& walls, const std::string& runner = "Character") {
    const fw::Status s = world.Start(ZoneScene(walls, runner));
    ASSERT_TRUE(s.ok()) << s.message();
    runnerName = runner;
  }
  RoadWallsControl& zone() { return world.Get<RoadWallsControl>("Z"); }
  RoadWall& wall(int i) { return world.Get<RoadWall>("Z/W" + std::to_string(i)); }
  CharacterControl& runner() { return world.Get<CharacterControl>(runnerName); }
  /// Walks the runner along the road at x, one step per physics step, up to z.
  void WalkTo(float x, float z) {
    fw::Transform& t = world.w.Find(runnerName)->transform();
    // The x is set while z is kept, so the runner changes lane where it stands, before it moves
    // towards the zone.
    t.SetPosition({x, 0, t.position().z});
    while (t.position().z < z) {
      // Small steps matter: 0.1 per frame cannot jump over the trigger, as one large move to the
      // target could.
      t.SetPosition(t.position() + fw::Vector3(0, 0, 0.1f));
      world.w.Run(1, 50);
    }
    // Two more steps at rest let physics report the contacts of the last move before the test
    // checks them.
    world.w.Run(2, 50);
  }
  level_test::LevelWorld world;
  std::string runnerName;
};

TEST_F(Zone, WithoutWallsItNeverAimsAndIsNeverOpen) {
  Build({});
  // With an empty wall list there is nothing to record, so the zone cannot count as open either.
  EXPECT_EQ(zone().GetBombPoint(0, 0.1f), nullptr);
  EXPECT_FALSE(zone().IsNoBlock());
}

TEST_F(Zone, IsNotOpenUntilASearchHasFoundAWallInTheStrip) {
  Build({{-0.6f, 0}, {0.6f, 0}});
  EXPECT_FALSE(zone().IsNoBlock()) << "every wall is open, but none was looked at";
  EXPECT_EQ(zone().GetBombPoint(3.0f, 0.1f), nullptr);
  EXPECT_EQ(zone().recordLastWallIndex, -1) << "no wall in that strip";
  // Wall 0 ends at -0.6 + 0.6 + 0.1 = 0.1, so only wall 1 covers x 0.5. It has no box to aim at,
  // yet it is recorded, and that makes the zone open.
  EXPECT_EQ(zone().GetBombPoint(0.5f, 0.1f), nullptr);
  EXPECT_EQ(zone().recordLastWallIndex, 1);
  EXPECT_TRUE(zone().IsNoBlock());
}

TEST_F(Zone, OverlappingStripsAimAtTheEarlierWallUntilItsBoxesAreClaimed) {
  Build({{0, 2}, {0.3f, 1}});
  for (int throwNo = 0; throwNo < 2; ++throwNo) {
    // With the margin, wall 0 covers -0.7 to 0.7 and wall 1 covers -0.4 to 1.0, so both contain
    // 0.2 and list order decides.
    fw::Transform* p = zone().GetBombPoint(0.2f, 0.1f);
    ASSERT_EQ(p, &wall(0).transform()) << "throw " << throwNo;
    EXPECT_EQ(zone().recordLastWallIndex, 0);
    wall(0).ReduceCount();
  }
  EXPECT_EQ(zone().GetBombPoint(0.2f, 0.1f), &wall(1).transform());
  EXPECT_EQ(zone().recordLastWallIndex, 1);
  wall(1).ReduceCount();
  EXPECT_EQ(zone().GetBombPoint(0.2f, 0.1f), nullptr);
  EXPECT_EQ(zone().recordLastWallIndex, 1) << "the last wall looked at";
  EXPECT_FALSE(zone().IsNoBlock()) << "claimed is not knocked out";
}

TEST_F(Zone, FeverOpensEveryWallAndLeavesTheLabels) {
  Build({{-0.6f, 3}, {0.6f, 5}});
  zone().DestroyAllWall();
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(wall(i).IsNoBlock());
    EXPECT_EQ(wall(i).GetBombPoint(), nullptr);
  }
  EXPECT_EQ(world.Get<fw::Text>("Canvas/W0").text, "3");
  EXPECT_EQ(world.Get<fw::Text>("Canvas/W1").text, "5");
  // The boxes can still be blown apart after the walls were opened, since opening them removes
  // none.
  zone().ActiveBombsExplosion();
  for (int i = 0; i < 2; ++i)
    for (const auto& box : wall(i).boxList)
      EXPECT_NE(box->gameObject().GetComponent<fw::Rigidbody>(), nullptr);
}

TEST_F(Zone, TheRunnerCrashesAtAStandingWallInItsStrip) {
  Build({{-0.6f, 2}, {0.6f, 0}});
  // At -0.3 the runner is in the lane of wall 0, from -1.2 to 0, which still has two boxes; that
  // the neighbouring wall is open does not help it.
  WalkTo(-0.3f, 10);
  EXPECT_TRUE(runner().isDead);
  EXPECT_TRUE(zone().isActive);
}

TEST_F(Zone, TheRunnerPassesAnOpenWallAndTheZoneStopsBeingConsulted) {
  Build({{-0.6f, 2}, {0.6f, 0}});
  WalkTo(0.3f, 10);
  EXPECT_FALSE(runner().isDead);
  EXPECT_FALSE(zone().isActive);
}

TEST_F(Zone, TheCrashStripIsNarrowerThanTheAimStrip) {
  struct Case {
    float x;
    bool crashes;
  };
  // The crash test uses no margin, so the wall at 0 blocks from just above -0.6 up to and
  // including 0.6. At 0.65 a throw still finds the wall, but the runner gets past.
  for (const Case c :
       {Case{0.65f, false}, Case{0.6f, true}, Case{-0.6f, false}, Case{-0.59f, true}}) {
    // Each case needs its own world, because a crash leaves the runner dead and its position
    // advanced.
    level_test::LevelWorld fresh;
    ASSERT_TRUE(fresh.Start(ZoneScene({{0, 2}})).ok());
    auto& z = fresh.Get<RoadWallsControl>("Z");
    EXPECT_NE(z.GetBombPoint(0.65f, 0.1f), nullptr) << "in the aim strip";
    fw::Transform& t = fresh.w.Find("Character")->transform();
    t.SetPosition({c.x, 0, 0});
    while (t.position().z < 10) {
      t.SetPosition(t.position() + fw::Vector3(0, 0, 0.1f));
      fresh.w.Run(1, 50);
    }
    EXPECT_EQ(fresh.Get<CharacterControl>("Character").isDead, c.crashes) << "x " << c.x;
  }
}

TEST_F(Zone, OnlyTheObjectNamedCharacterCounts) {
  Build({{0, 2}}, "Runner");
  // This runner carries the Character tag too and crosses the whole trigger, so its name is the
  // only thing that keeps the zone from reacting.
  WalkTo(0, 12);
  EXPECT_FALSE(runner().isDead);
  EXPECT_EQ(wall(0).currentMaterial->color().a, 1.0f) << "no fade either";
}

TEST_F(Zone, LeavingFadesOnlyTheWallsStillStanding) {
  Build({{-0.6f, 2}, {0.6f, 1}});
  wall(1).BombReduceCube(nullptr);
  ASSERT_TRUE(wall(1).IsNoBlock());
  WalkTo(0.3f, 12);  // through the open strip and out of the trigger
  // 40 steps at 50 per second are 0.8 s, enough for the half-second fade to finish.
  world.w.Run(40, 50);
  EXPECT_EQ(wall(0).currentMaterial->color().a, 0.3f);
  EXPECT_EQ(wall(1).currentMaterial->color().a, 1.0f);
}

}  // namespace

}  // namespace fuseway
