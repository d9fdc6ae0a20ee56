// Winning pays: the level's reward from the level table (past its end, 50 + 10 x level) flies as
// coins from the open chest (or from the runner at a standing pane) to the counter, which adds it
// when they arrive; the success panel shows the same number. A second win signal (the chest again,
// or a pane after the chest), a double tap on next, a scene left mid-flight and a loss pay nothing
// more. Real wins at standing panes are played through in tests/scenarios/levels_test.cpp.
#include <functional>

#include "character/character_control.h"
#include "level/chest_control.h"
#include "play_screens.h"

namespace {

using ui_test::PlayScreens;

class Reward : public PlayScreens {
 public:
  ChestControl& chest() { return *w.engine().FindObjectOfType<ChestControl>(); }
  CharacterControl& runner() { return *GameScene::instance->m_character; }
  void OpenTheChest() { chest().Open(); }
  /// What a standing pane does when the runner stops at it: the win's pay, from the runner.
  void StopAtAPane() { GameManager::instance->PayReward(runner().transform().position()); }
};

TEST_F(Reward, AWinPaysTheLevelsRewardOnceThroughTheCoinFlight) {
  const struct {
    const char* how;
    int level;
    int reward;
    std::function<void(Reward&)> win, again;
  } cases[] = {
      {"the chest opens", 3, 80, &Reward::OpenTheChest, &Reward::OpenTheChest},
      {"the chest opens, then the runner stops at a pane", 3, 80, &Reward::OpenTheChest,
       &Reward::StopAtAPane},
      {"a standing pane", 5, 100, &Reward::StopAtAPane, &Reward::StopAtAPane},
      {"past the table", 15, 200, &Reward::OpenTheChest, &Reward::OpenTheChest},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    G::dc = DataCenter{};
    Start([&](fw::Preferences& p) {
      p.SetInt(G::LEVEL, c.level);
      p.SetString(G::DATA_CENTER, "");
    });
    c.win(*this);
    w.Run(10);
    EXPECT_EQ(G::dc.GetMoney(), 0) << "the coins are still on their way";
    w.Run(90);
    EXPECT_EQ(G::dc.GetMoney(), c.reward);
    EXPECT_EQ(prefs().GetString(G::DATA_CENTER, ""),
              R"({"keys":["Money"],"values":[)" + std::to_string(c.reward) + "]}");
    c.again(*this);
    w.Run(60);
    EXPECT_EQ(G::dc.GetMoney(), c.reward) << "paid once";
    GameManager::instance->ShowResult(true);
    w.Run(1);
    EXPECT_EQ(Obj("Result/SuccessPanel/RewardBar/RewardText").GetComponent<fw::Text>()->text,
              "+" + std::to_string(c.reward));
    Tap("Result/SuccessPanel/NextButton");
    Tap("Result/SuccessPanel/NextButton");
    w.Run(40);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(G::dc.GetMoney(), c.reward) << "next pays nothing";
  }
}

TEST_F(Reward, NothingIsPaidForAFlightCutShortOrForALoss) {
  Start();
  OpenTheChest();
  w.Run(10);
  GameManager::instance->ReloadLevel();
  w.Run(90);
  EXPECT_EQ(G::dc.GetMoney(), 0) << "the scene was left mid-flight";
  EXPECT_EQ(prefs().GetString(G::DATA_CENTER, ""), "");

  Start();
  runner().ImpactWall();
  OpenTheChest();
  w.Run(90);
  EXPECT_EQ(G::dc.GetMoney(), 0) << "a dead runner wins nothing";
}

}  // namespace
