// The pickup bombs of every level, as laid out in the play scene: on the road within the steering
// band, clear of the wall lines, and enough of them. A runner that follows each run of bombs to its
// end lands in the strip the run leads to at the next wall line; collecting every bomb on the way
// must always pay for the boxes of the strips it is led into. Carrying the fever count makes each
// blocked line cost one bomb until the carried bombs run out. Within the wall check's reach of a
// line the bombs keep to the one strip they lead into, so collecting them never means crossing,
// and throwing at, a wall the runner is not meant to open.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <vector>

#include "app/modules.h"
#include "bombs/pick_bomb.h"
#include "character/character_control.h"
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
  std::set<std::string> files;  // root names of the level files under Levels/
  const std::regex rootFile(R"(Level0*(\d+)\.json)");
  for (const auto& entry : std::filesystem::directory_iterator(
           std::filesystem::path(FUSEWAY_ASSETS_DIR) / "resources" / "Levels")) {
    std::smatch m;
    const std::string name = entry.path().filename().string();
    if (std::regex_match(name, m, rootFile)) files.insert("Level" + m[1].str());
  }
  std::set<std::string> checked;
  for (fw::Transform* root : scene->transform().children()) {
    fw::GameObject& level = root->gameObject();
    SCOPED_TRACE(level.name);
    // Built where it stands, still inactive, as the game builds the one it plays.
    const fw::Status built = w.engine().BuildContents(level);
    ASSERT_TRUE(built.ok()) << built.message();
    const auto bombs = level.GetComponentsInChildren<PickBomb>(true);
    auto zones = level.GetComponentsInChildren<RoadWallsControl>(true);
    const auto runners = level.GetComponentsInChildren<CharacterControl>(true);
    ASSERT_FALSE(bombs.empty());
    ASSERT_FALSE(zones.empty());
    ASSERT_EQ(runners.size(), 1u);
    const CharacterControl& runner = *runners[0];
    checked.insert(level.name);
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

    auto stripAt = [&](const RoadWallsControl* zone, float x) -> const RoadWall* {
      for (const auto& wall : zone->m_roadWalls)
        if (wall && wall->IsInAreaX(x, 0)) return wall.get();
      return nullptr;
    };
    for (const RoadWallsControl* zone : zones) {
      const float reach = runner.m_fCheckDistance;
      const RoadWall* ledInto = nullptr;
      for (const fw::Vector3& p : at) {
        if (p.z <= zOf(zone) - reach || p.z >= zOf(zone)) continue;
        const RoadWall* strip = stripAt(zone, p.x);
        if (!ledInto) ledInto = strip;
        auto name = [](const RoadWall* w) {
          return w ? w->gameObject().name : std::string("none");
        };
        EXPECT_EQ(name(strip), name(ledInto))
            << "bomb at x " << p.x << ", z " << p.z << " before " << zone->gameObject().name;
      }
    }

    int carried = 0;
    bool fever = false;
    size_t next = 0;
    float x = 0;  // the runner starts on the centre line
    for (const RoadWallsControl* zone : zones) {
      for (; next < at.size() && at[next].z < zOf(zone); ++next) {
        ++carried;
        x = at[next].x;
        if (carried == runner.m_iFeverMaxBombs) fever = true;
      }
      const RoadWall* strip = stripAt(zone, x);
      const int boxes = strip ? strip->m_iMaxHealth : 0;
      const int cost = fever ? std::min(boxes, 1) : boxes;
      EXPECT_GE(carried, cost) << "at the wall line " << zone->gameObject().name << ", strip at x "
                               << x << (fever ? " in fever mode" : "");
      // A shortfall is reported once, not again at every line after it.
      carried = std::max(carried - cost, 0);
      if (carried == 0) fever = false;
    }
  }
  EXPECT_EQ(checked, files) << "every level file is in the play scene, and only those";
}

}  // namespace
