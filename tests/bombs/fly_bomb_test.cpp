// The thrown bomb against a real wall zone: the straight throw's timing and its one box, a burst on
// the way that does not save the wall, the arc flight at its speed at any frame rate and its end,
// the ignored second start, and a fever throw's look and blast.
#include "bombs/fly_bomb.h"

#include <gtest/gtest.h>

#include "bombs_fixture.h"
#include "level/road_wall.h"
#include "level/road_walls_control.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

namespace fuseway {

namespace bombs_test {
namespace {

using fw::Vector3;

class Throw : public BombWorld {
 protected:
  void SetUp() override {
    BombWorld::SetUp();
    w.AddResource("Items/box", ReadAsset("Items/box"));
  }
  /// A zone of one wall of three boxes at z = 20; `extra` adds objects.
  void LoadZone(const std::string& extra = "") {
    LoadRoad(R"(, {"name": "Zone", "position": [0, 0, 20], "layer": 8,
         "components": [{"type": "RoadWallsControl", "m_roadWalls": ["Zone/Wall"]}],
         "children": [{"name": "Wall", "components": [{"type": "RoadWall", "m_iMaxHealth": 3,
             "m_tBoxsParent": "Zone/Wall/Boxes", "m_objFx": "Zone/Wall/Fx"}],
           "children": [{"name": "Boxes", "position": [0, 0.56, 0]}, {"name": "Fx"}]}]})" +
             extra);
    wall = w.Find("Zone/Wall")->GetComponent<RoadWall>();
  }
  FlyBomb& Spawn(Vector3 at) {
    fw::Result<fw::GameObject&> tmpl = w.engine().resources().LoadTemplate("Items/FlyBomb");
    EXPECT_TRUE(tmpl.ok());
    fw::GameObject& g = w.engine().Instantiate(*tmpl, at, fw::Quaternion::identity());
    w.Run(1);  // its first frame hides the burst
    return *g.GetComponent<FlyBomb>();
  }
  bool ModelShown(FlyBomb& b) { return b.model->activeSelf(); }
  bool BurstShown(FlyBomb& b) { return b.bombFx->activeSelf(); }

  RoadWall* wall = nullptr;
};

TEST_F(Throw, AStraightThrowTwentyUnitsAwayTakesHalfASecondAndKnocksOutOneBox) {
  LoadZone();
  FlyBomb& bomb = Spawn({0, 0.5f, -0.5f});  // the aim point is the wall + (0, 0.5, -0.5): 20 away
  EXPECT_FALSE(BurstShown(bomb));
  bomb.ShootFly(w.Find("Zone/Wall")->transform());
  EXPECT_EQ(bomb.wall.get(), wall);
  w.Run(29);
  EXPECT_EQ(wall->currentActual, 0) << "still flying after 29 frames";
  EXPECT_TRUE(ModelShown(bomb));
  w.Run(1);
  EXPECT_EQ(wall->currentActual, 1) << "arrived at 0.5 s";
  EXPECT_FALSE(ModelShown(bomb));
  EXPECT_TRUE(BurstShown(bomb));
  ExpectNear(bomb.transform().position(), {0, 0.5f, 19.5f}, 1e-4f);
  w.Run(30);
  EXPECT_EQ(wall->currentActual, 1) << "exactly one box";
  EXPECT_TRUE(bomb.gameObject().activeSelf()) << "spent bombs stay in the scene";
}

TEST_F(Throw, ABurstOnTheGroundOnTheWayStillHitsTheWall) {
  LoadZone(R"(, {"name": "Bump", "tag": "Ground", "position": [0, 0.5, 8], "scale": [4, 1, 0.2],
                 "components": [{"type": "BoxCollider"}]})");
  FlyBomb& bomb = Spawn({0, 0.5f, -0.5f});
  fw::test::LogCapture log;
  bomb.ShootFly(w.Find("Zone/Wall")->transform());
  w.Run(18);
  EXPECT_TRUE(bomb.isBomb) << "burst at the bump";
  EXPECT_FALSE(ModelShown(bomb));
  EXPECT_TRUE(BurstShown(bomb));
  EXPECT_TRUE(log.Contains("Ground")) << "every trigger contact is logged with the other's tag";
  EXPECT_EQ(wall->currentActual, 0);
  w.Run(14);
  EXPECT_EQ(wall->currentActual, 1);
}

// The arc flight goes at its own speed (100 units a second, 30 more every second) past as many
// points as a step's distance takes, so the bomb is as far along at any frame rate.
class ArcAtRate : public Throw, public testing::WithParamInterface<double> {};

TEST_P(ArcAtRate, AnArcFlightGoesAtItsSpeedAndHidesThreeTenthsAfterTheLast) {
  const double fps = GetParam();
  LoadZone();
  FlyBomb& bomb = Spawn({5, 3, 0});
  std::vector<Vector3> arc;
  for (int i = 0; i < 40; ++i) arc.push_back({5, 3, 0.5f * static_cast<float>(i + 1)});
  bomb.SetFlyPath(arc);
  arc.clear();  // the bomb flies its own copy
  EXPECT_EQ(bomb.pathPoints.size(), 40u);
  const int64_t from = w.engine().time().stepCount;
  w.Run(static_cast<int>(0.1 * fps), fps);
  const int64_t steps = w.engine().time().stepCount - from;
  ASSERT_GE(steps, 4);
  float way = 0, speed = 100;
  for (int64_t k = 0; k < steps; ++k) way += (speed += 30 * 0.02f) * 0.02f;
  ExpectNear(bomb.transform().position(), {5, 3, way}, 1e-3f);
  EXPECT_EQ(bomb.currentIndex, static_cast<int>(way / 0.5f));
  w.Run(static_cast<int>(0.15 * fps), fps);
  EXPECT_FALSE(bomb.isFollowingPath) << "the last point, 20 units on, was reached";
  ExpectNear(bomb.transform().position(), {5, 3, 20});
  EXPECT_TRUE(ModelShown(bomb));
  w.Run(static_cast<int>(0.3 * fps), fps);
  EXPECT_FALSE(ModelShown(bomb));
  EXPECT_FALSE(bomb.isBomb);
  ExpectNear(bomb.transform().position(), {5, 3, 20});
}

INSTANTIATE_TEST_SUITE_P(Rates, ArcAtRate, testing::Values(20.0, 60.0, 240.0),
                         [](const testing::TestParamInfo<double>& p) {
                           return std::to_string(static_cast<int>(p.param)) + "fps";
                         });

TEST_F(Throw, ASecondStartIsIgnored) {
  LoadZone();
  FlyBomb& arcFirst = Spawn({5, 3, 0});
  arcFirst.SetFlyPath({{5, 3, 1}, {5, 3, 2}});
  arcFirst.SetFlyPath({{9, 9, 9}});
  arcFirst.ShootFly(w.Find("Zone/Wall")->transform());
  EXPECT_EQ(arcFirst.pathPoints.size(), 2u);
  EXPECT_FALSE(arcFirst.target);
  FlyBomb& straightFirst = Spawn({0, 0.5f, -0.5f});
  straightFirst.ShootFly(w.Find("Zone/Wall")->transform());
  straightFirst.SetFlyPath({{9, 9, 9}});
  EXPECT_FALSE(straightFirst.isFollowingPath);
  w.Run(40);
  EXPECT_EQ(wall->currentActual, 1);
  ExpectNear(arcFirst.transform().position(), {5, 3, 2});
}

TEST_F(Throw, AFeverThrowIsBigGlowsAndBlowsTheZoneApart) {
  LoadZone();
  w.Run(1);
  FlyBomb& bomb = Spawn({0, 0.5f, -0.5f});
  const Vector3 fxScale = bomb.bombFx->transform().localScale();
  bomb.SetFeverMode(2.2f);
  EXPECT_EQ(bomb.transform().localScale(), Vector3(2.2f, 2.2f, 2.2f));
  ExpectNear(bomb.bombFx->transform().localScale(), fxScale * 2.0f);
  auto emission = [&] {
    return bomb.meshRenderer->material().GetColor(fw::Material::kEmissionColor);
  };
  w.Run(23);  // 24 pulse steps: 0.4 s, orange
  EXPECT_NEAR(emission().r, 0.9905f, 1e-3f);
  EXPECT_NEAR(emission().g, 0.5964f, 1e-3f);
  w.Run(24);
  EXPECT_NEAR(emission().r, 0, 1e-3f) << "back to black after 0.8 s";

  // Thrown after the zone was emptied at aim time: the arrival turns every box loose and pushes it.
  w.Find("Zone")->GetComponent<RoadWallsControl>()->DestroyAllWall();
  bomb.ShootFly(w.Find("Zone/Wall")->transform());
  w.Run(31);
  EXPECT_FALSE(ModelShown(bomb));
  EXPECT_EQ(wall->currentActual, 3) << "the zone was opened at aim time; no box is knocked out";
  ASSERT_EQ(wall->boxList.size(), 3u);
  w.Run(3);
  for (auto& box : wall->boxList) {
    auto* body = box->gameObject().GetComponent<fw::Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FLOAT_EQ(body->mass, 0.2f);
    EXPECT_GT(body->velocity.z, 0.5f) << "pushed away from the blast, which is behind it";
  }
}

TEST_F(Throw, AFeverBlastOpensAZoneThatWasAimedAtBeforeFeverBegan) {
  // The throw was asked for outside fever (one box claimed); fever began before the release, so
  // the bomb flies with the fever look. Its blast blows the boxes apart: the walls must count open.
  LoadZone();
  w.Run(1);
  wall->ReduceCount();
  FlyBomb& bomb = Spawn({0, 0.5f, -0.5f});
  bomb.SetFeverMode(2.2f);
  bomb.ShootFly(w.Find("Zone/Wall")->transform());
  w.Run(40);
  EXPECT_TRUE(wall->IsNoBlock());
}

}  // namespace
}  // namespace bombs_test

}  // namespace fuseway
