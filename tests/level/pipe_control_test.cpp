// The coin spout: how many coins, when, and where.
#include <gtest/gtest.h>

#include "level/pipe_control.h"
#include "level_fixture.h"

namespace fuseway {

namespace {

// Checks when and where PipeControl emits coins, by running it frame by frame in a one-pipe scene.
// PipeScene fills count, radius and interval into the scene text, and the tests read the coins
// back from the scene's roots. The Coin resource has to be registered before Start, because the
// first coin already exists when Start returns.
std::string PipeScene(int count, float radius, float interval) {
  return R"([{"name": "Pipe", "position": [3, 4, 5], "components": [
      {"type": "PipeControl", "m_objCoin": {"resource": "Coin"}, "m_iCoinCount": )" +
         std::to_string(count) + R"(, "m_fRadius": )" + std::to_string(radius) +
         R"(, "m_tSpawnerPoint": "Pipe/Spout", "m_fSpawnerInterval": )" + std::to_string(interval) +
         R"(}],
     "children": [{"name": "Spout", "position": [0, 1, 0]}]}])";
}

class Pipe : public testing::Test {
 protected:
  void SetUp() override { world.w.AddResource("Coin", R"({"object": {"name": "Coin"}})"); }
  /// The coins at the top of the scene, in the order they were made.
  std::vector<fw::GameObject*> Coins() {
    std::vector<fw::GameObject*> out;
    for (fw::GameObject* r : world.w.engine().roots())
      if (r->name == "Coin") out.push_back(r);
    return out;
  }
  level_test::LevelWorld world;
};

TEST_F(Pipe, EmitsOneCoinPerIntervalFromTheStartAndEndsAfterTheLastPause) {
  ASSERT_TRUE(world.Start(PipeScene(5, 1.5f, 0.2f)).ok());
  // Frame 1 started the run (time 1/60); at 60 fps a 0.2 s pause spans 12 frames.
  std::vector<size_t> counts;
  // Counting comes before each frame runs, so index f means f frames after Start: the five coins
  // appear at 0, 12, 24, 36 and 48, and index 71 shows that no sixth follows.
  for (int f = 0; f < 72; ++f) {
    counts.push_back(Coins().size());
    world.w.Run(1);
  }
  EXPECT_EQ(counts[0], 1u);
  EXPECT_EQ(counts[11], 1u);
  EXPECT_EQ(counts[12], 2u);
  EXPECT_EQ(counts[24], 3u);
  EXPECT_EQ(counts[36], 4u);
  EXPECT_EQ(counts[48], 5u);
  EXPECT_EQ(counts[71], 5u);
  for (fw::GameObject* coin : Coins()) {
    EXPECT_EQ(coin->transform().parent(), nullptr);
    const fw::Vector3 p = coin->transform().position();
    // The pipe's y of 4 plus the spout's 1; the radius spreads coins in x and z only.
    EXPECT_EQ(p.y, 5.0f);
    EXPECT_LE(fw::Vector2(p.x - 3, p.z - 5).magnitude(), 1.5f + 1e-5f);
  }
}

TEST_F(Pipe, EdgeCounts) {
  struct Case {
    int count;
    size_t coins;
  };
  for (const Case c : {Case{0, 0}, Case{-3, 0}, Case{3, 3}}) {
    level_test::LevelWorld fresh;
    fresh.w.AddResource("Coin", R"({"object": {"name": "Coin"}})");
    ASSERT_TRUE(fresh.Start(PipeScene(c.count, 1, 0)).ok());
    fresh.w.Run(10);
    size_t n = 0;
    for (fw::GameObject* r : fresh.w.engine().roots()) n += r->name == "Coin";
    EXPECT_EQ(n, c.coins) << "count " << c.count;
  }
}

TEST_F(Pipe, AZeroRadiusPutsEveryCoinOnTheSpoutAndTheSpoutIsReadPerCoin) {
  ASSERT_TRUE(world.Start(PipeScene(3, 0, 0.1f)).ok());
  EXPECT_EQ(Coins()[0]->transform().position(), fw::Vector3(3, 5, 5));
  world.w.Find("Pipe/Spout")->transform().SetPosition({-1, 2, 0});
  // A 0.1 s pause is 6 frames, so 7 bring the second coin while the third is not due yet.
  world.w.Run(7);
  ASSERT_EQ(Coins().size(), 2u);
  EXPECT_EQ(Coins()[1]->transform().position(), fw::Vector3(-1, 2, 0));
}

TEST_F(Pipe, SpawnerAddsARunBesideTheFirst) {
  ASSERT_TRUE(world.Start(PipeScene(2, 0, 0.5f)).ok());
  world.Get<PipeControl>("Pipe").Spawner();
  // The added run emits its first coin inside the call, before any frame passes.
  EXPECT_EQ(Coins().size(), 2u);
  world.w.Run(60);
  EXPECT_EQ(Coins().size(), 4u);
}

}  // namespace

}  // namespace fuseway
