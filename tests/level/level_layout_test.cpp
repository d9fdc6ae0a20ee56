// Every level of the play scene, as the designer laid it out: each level file under
// Levels/ has its root in the scene and in the scene holder's list, in number order; the wall
// lines stand across the whole band one after another with room between them, and the finish's
// volumes come in the order the run needs them, at the end of the road the runner measures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>

#include "character/character_control.h"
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

// The level numbers of the root files under Levels/ (LevelNN.json, not their parts).
std::set<int> LevelFiles() {
  std::set<int> numbers;
  const std::regex root(R"(Level(\d+)\.json)");
  for (const auto& entry : std::filesystem::directory_iterator(
           std::filesystem::path(FUSEWAY_ASSETS_DIR) / "resources" / "Levels")) {
    std::smatch m;
    const std::string name = entry.path().filename().string();
    if (std::regex_match(name, m, root)) numbers.insert(std::stoi(m[1].str()));
  }
  return numbers;
}

TEST_F(Levels, EveryLevelFileIsInTheSceneHolderInNumberOrder) {
  const std::set<int> files = LevelFiles();
  ASSERT_FALSE(files.empty());
  EXPECT_EQ(*files.begin(), 1);
  EXPECT_EQ(*files.rbegin(), static_cast<int>(files.size())) << "no gaps in the numbering";
  GameScene* holder = w.Find("Scene")->GetComponent<GameScene>();
  ASSERT_NE(holder, nullptr);
  ASSERT_EQ(holder->levels.size(), files.size());
  int n = 0;
  for (int level : files) {
    const fw::GameObject* root = holder->levels[static_cast<size_t>(n++)].get();
    ASSERT_NE(root, nullptr) << "entry " << n;
    EXPECT_EQ(root->name, "Level" + std::to_string(level));
    EXPECT_EQ(root->transform().parent(), &w.Find("Scene")->transform());
  }
}

TEST_F(Levels, WallLinesCoverTheBandAndTheFinishComesInRunOrder) {
  for (int level : LevelFiles()) {
    SCOPED_TRACE("level " + std::to_string(level));
    fw::Transform* rootAt = w.Find("Scene")->transform().Find("Level" + std::to_string(level));
    ASSERT_NE(rootAt, nullptr);
    fw::GameObject* root = &rootAt->gameObject();
    // Built where it stands, still inactive, as the game builds the one it plays.
    const fw::Status built = w.engine().BuildContents(*root);
    ASSERT_TRUE(built.ok()) << built.message();
    auto runners = root->GetComponentsInChildren<CharacterControl>(true);
    ASSERT_EQ(runners.size(), 1u);
    const float roadLength = runners[0]->MaxMoveDistance;
    EXPECT_EQ(ZOf(runners[0]), 0.0f) << "the road is measured from the runner's start";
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
    EXPECT_EQ(ZOf(&target), roadLength) << "the progress bar fills at the finish";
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
