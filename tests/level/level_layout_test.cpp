// Every level of the play scene, as the designer laid it out: the wall lines stand across the
// whole band one after another with room between them, and the finish's volumes come in the order
// the run needs them, at the end of the road.
#include <gtest/gtest.h>

#include <algorithm>

#include "data/g.h"
#include "flow/game_manager.h"
#include "level/break_glass.h"
#include "level/chest_control.h"
#include "level/road_wall.h"
#include "level/road_walls_control.h"
#include "level/target_control.h"
#include "level_fixture.h"
#include "platform/physics/physics.h"

namespace {

class Levels : public testing::Test {
 protected:
  void SetUp() override {
    G::dc = DataCenter{};
    w.engine().AddModule(fw::Preferences::InMemory(&w.engine()));
    fw::app::InstallModules(w.engine(), {});
    const fw::Status s = w.Load("PlayScene");
    ASSERT_TRUE(s.ok()) << s.message();
  }
  fw::test::TestWorld w{1, FUSEWAY_ASSETS_DIR};
};

float ZOf(const fw::Component* c) {
  return c->transform().position().z;
}

TEST_F(Levels, WallLinesCoverTheBandAndTheFinishComesInRunOrder) {
  const float roadLength[] = {120, 160, 200};
  for (int level = 1; level <= 3; ++level) {
    SCOPED_TRACE("level " + std::to_string(level));
    fw::GameObject* root =
        w.Find("Scene")->transform().Find("Level" + std::to_string(level))
            ? &w.Find("Scene")->transform().Find("Level" + std::to_string(level))->gameObject()
            : nullptr;
    ASSERT_NE(root, nullptr);
    auto zones = root->GetComponentsInChildren<RoadWallsControl>(true);
    ASSERT_GE(zones.size(), 3u) << "several wall lines";
    float lastZ = 0;
    for (RoadWallsControl* zone : zones) {
      EXPECT_EQ(zone->gameObject().layer, 8) << "the probe's layer";
      EXPECT_GT(ZOf(zone), lastZ + 15) << "room to collect and throw between lines";
      lastZ = ZOf(zone);
      // Every x the runner can reach meets exactly one wall at the line (no way past unseen).
      for (float x = -2.2f; x <= 2.2f; x += 0.05f) {
        int walls = 0;
        for (const auto& wall : zone->m_roadWalls) walls += wall->IsInAreaX(x, 0);
        EXPECT_EQ(walls, 1) << "x " << x << " at z " << ZOf(zone);
      }
    }
    auto targets = root->GetComponentsInChildren<TargetControl>(true);
    ASSERT_EQ(targets.size(), 1u);
    TargetControl& target = *targets[0];
    EXPECT_EQ(target.gameObject().tag, Tag::Target);
    EXPECT_EQ(ZOf(&target), roadLength[level - 1]);
    EXPECT_LT(lastZ + 10, ZOf(&target));
    auto tagged = [&](const char* tag) {
      for (fw::Collider* c : target.gameObject().GetComponentsInChildren<fw::Collider>(true))
        if (c->gameObject().tag == tag) return ZOf(c);
      return -1.0f;
    };
    auto panes = target.gameObject().GetComponentsInChildren<BreakGlass>(true);
    ASSERT_FALSE(panes.empty());
    auto chests = target.gameObject().GetComponentsInChildren<ChestControl>(true);
    ASSERT_EQ(chests.size(), 1u);
    const float order[] = {ZOf(&target),      tagged(Tag::AutoShoot),     ZOf(panes.front()),
                           ZOf(panes.back()), tagged(Tag::EndCameraMove), tagged(Tag::EndShoot),
                           ZOf(chests[0])};
    EXPECT_TRUE(std::is_sorted(std::begin(order), std::end(order)));
    EXPECT_GE(order[1] - order[0], 12.0f)
        << "the glide to the centre ends before automatic throwing";
    for (BreakGlass* pane : panes) {
      EXPECT_EQ(pane->gameObject().tag, Tag::Glass);
      EXPECT_EQ(pane->gameObject().layer, BreakGlass::kShardLayer);
    }
  }
}

}  // namespace
