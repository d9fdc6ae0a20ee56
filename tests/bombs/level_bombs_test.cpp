// The pickup bombs of every level, as laid out in the play scene: on the road within the steering
// band, clear of the wall lines, and enough of them. A runner that follows each run of bombs to its
// end lands in the strip the run leads to at the next wall line; collecting every bomb on the way
// must always pay for the boxes of the strips it is led into.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/modules.h"
#include "bombs/pick_bomb.h"
#include "data/g.h"
#include "flow/game_manager.h"
#include "level/road_wall.h"
#include "level/road_walls_control.h"
#include "platform/storage/storage.h"
#include "support/test_world.h"

namespace {

constexpr float kBand = 2.2f;       // half the runner's steering band
constexpr float kLineClear = 3.0f;  // no bomb this close to a wall line

TEST(LevelBombs, EveryLevelLeadsTheRunnerThroughItsWallLinesWithBombsToSpare) {
  G::dc = DataCenter{};
  fw::test::TestWorld w{1, FUSEWAY_ASSETS_DIR};
  w.engine().AddModule(fw::Preferences::InMemory(&w.engine()));
  fw::app::InstallModules(w.engine(), {});
  ASSERT_TRUE(w.Load("PlayScene").ok());
  fw::GameObject* scene = w.Find("Scene");
  ASSERT_NE(scene, nullptr);
  int levels = 0;
  for (fw::Transform* root : scene->transform().children()) {
    fw::GameObject& level = root->gameObject();
    SCOPED_TRACE(level.name);
    const auto bombs = level.GetComponentsInChildren<PickBomb>(true);
    auto zones = level.GetComponentsInChildren<RoadWallsControl>(true);
    ASSERT_FALSE(bombs.empty());
    ASSERT_FALSE(zones.empty());
    ++levels;
    auto zOf = [](const fw::Component* c) { return c->transform().position().z; };
    std::sort(zones.begin(), zones.end(), [&](auto* a, auto* b) { return zOf(a) < zOf(b); });

    std::vector<fw::Vector3> at;
    for (const PickBomb* b : bombs) {
      const fw::Vector3 p = b->transform().position();
      EXPECT_TRUE(b->gameObject().CompareTag(Tag::PickBomb)) << b->gameObject().path();
      EXPECT_LE(std::abs(p.x), kBand) << b->gameObject().path();
      EXPECT_GT(p.z, 2.0f) << b->gameObject().path();
      for (const RoadWallsControl* z : zones)
        EXPECT_GT(std::abs(p.z - zOf(z)), kLineClear)
            << b->gameObject().path() << " by " << z->gameObject().name;
      at.push_back(p);
    }
    std::sort(at.begin(), at.end(), [](auto a, auto b) { return a.z < b.z; });

    int carried = 0;
    size_t next = 0;
    float x = 0;  // the runner starts on the centre line
    for (const RoadWallsControl* zone : zones) {
      for (; next < at.size() && at[next].z < zOf(zone); ++next) {
        ++carried;
        x = at[next].x;
      }
      int cost = 0;
      for (const auto& wall : zone->m_roadWalls)
        if (wall && wall->IsInAreaX(x, 0)) cost = std::max(cost, wall->m_iMaxHealth);
      EXPECT_GE(carried, cost) << "at the wall line " << zone->gameObject().name << ", strip at x "
                               << x;
      carried -= cost;
    }
  }
  EXPECT_GE(levels, 3);
}

}  // namespace
