// Winning pays: the level's reward from the level table (past its end, 50 + 10 x level), once per
// level. The win is kept the moment it is decided: the reward and the next level go to the store in
// one save, so however the result screen is left (next, the shop, quitting, a crash) the win is
// neither lost nor paid again. Coins then fly from the open chest (or from the runner at a standing
// pane) to the counter, which shows the new amount when they arrive; the success panel shows the
// same number. A second win signal, a double tap on next, a loss and a replay of a level already
// won pay nothing more. Real wins at standing panes are played in tests/scenarios/levels_test.cpp.
#include <climits>
#include <functional>

#include "character/character_control.h"
#include "level/chest_control.h"
#include "play_screens.h"

namespace fuseway {

namespace {

using ui_test::PlayScreens;

class Reward : public PlayScreens {
 public:
  ChestControl& chest() { return *w.engine().FindObjectOfType<ChestControl>(); }
  CharacterControl& runner() { return *GameScene::instance->character; }
  void OpenTheChest() { chest().Open(); }
  /// What a standing pane does when the runner stops at it: the win's pay, from the runner.
  void StopAtAPane() { GameManager::instance->PayReward(runner().transform().position()); }
  std::string Counter() { return Obj("HUD/MoneyBar/CoinText").GetComponent<fw::Text>()->text; }
  std::string Caption() {
    return Obj("Result/SuccessPanel/RewardBar/RewardText").GetComponent<fw::Text>()->text;
  }
  static std::string Saved(int money) {
    return R"({"keys":["Money"],"values":[)" + std::to_string(money) + "]}";
  }
  /// A fresh process's start on what is stored: the item store read again.
  void Restart() {
    G::dc = DataCenter{};
    Start();
  }
  /// A start on a stored level and money.
  void StartAt(int level, int money = 0) {
    G::dc = DataCenter{};
    Start([&](fw::Preferences& p) {
      p.SetInt(G::kLevel, level);
      p.SetString(G::kDataCenter, money ? Saved(money) : "");
    });
  }
};

TEST_F(Reward, AWinIsKeptAtOnceAndPaysTheLevelsRewardOnce) {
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
    StartAt(c.level);
    c.win(*this);
    // Saved before a single frame more: the money and the level together.
    EXPECT_EQ(prefs().GetString(G::kDataCenter, ""), Saved(c.reward));
    EXPECT_EQ(prefs().GetInt(G::kLevel, 0), c.level + 1);
    EXPECT_FALSE(prefs().dirty()) << "on disk, in the one commit";
    w.Run(10);
    EXPECT_EQ(Counter(), "0") << "the coins are still on their way";
    w.Run(90);
    EXPECT_EQ(Counter(), std::to_string(c.reward));
    c.again(*this);
    w.Run(60);
    EXPECT_EQ(G::dc.GetMoney(), c.reward) << "paid once";
    GameManager::instance->ShowResult(true);
    w.Run(1);
    EXPECT_EQ(Caption(), "+" + std::to_string(c.reward));
    Tap("Result/SuccessPanel/NextButton");
    Tap("Result/SuccessPanel/NextButton");
    w.Run(40);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(GameManager::instance->curLevel, c.level + 1) << "next goes on to the stored level";
    EXPECT_EQ(prefs().GetInt(G::kLevel, 0), c.level + 1);
    EXPECT_EQ(G::dc.GetMoney(), c.reward) << "next pays nothing";
  }
}

TEST_F(Reward, AWinOutlivesTheResultScreenHoweverItIsLeft) {
  const struct {
    const char* how;
    std::function<void(Reward&)> leave;
  } cases[] = {
      {"mid-flight, the play scene loaded again (a new process's start)", &Reward::Restart},
      {"the shop, and back", [](Reward& r) {
         GameManager::instance->GoToShopScene();
         r.w.Run(2);
         r.Restart();
       }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    StartAt(3, 500);
    OpenTheChest();
    w.Run(10);
    c.leave(*this);
    w.Run(90);
    EXPECT_EQ(GameManager::instance->curLevel, 4);
    EXPECT_FALSE(GameManager::instance->isReplay);
    EXPECT_EQ(G::dc.GetMoney(), 580) << "paid once, and not lost with the flight";
    EXPECT_EQ(Counter(), "580");
  }
}

TEST_F(Reward, AReplayPlaysTheLevelJustWonAndPaysNothing) {
  StartAt(3, 500);
  OpenTheChest();
  GameManager::instance->ShowResult(true);
  w.Run(100);
  ASSERT_EQ(G::dc.GetMoney(), 580);
  Tap("Result/SuccessPanel/ReplayButton");
  w.Run(2);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(GameManager::instance->curLevel, 3) << "the level just won";
  EXPECT_TRUE(GameManager::instance->isReplay);
  EXPECT_EQ(prefs().GetInt(G::kLevel, 0), 4) << "the stored progress is not taken back";

  OpenTheChest();
  GameManager::instance->ShowResult(true);
  w.Run(100);
  EXPECT_EQ(G::dc.GetMoney(), 580) << "a replayed win pays nothing";
  EXPECT_EQ(Caption(), "+0");
  EXPECT_EQ(prefs().GetInt(G::kLevel, 0), 4);
  Tap("Result/SuccessPanel/ReplayButton");
  w.Run(2);
  EXPECT_EQ(GameManager::instance->curLevel, 3) << "and again";
  EXPECT_EQ(G::dc.GetMoney(), 580);

  OpenTheChest();
  GameManager::instance->ShowResult(true);
  w.Run(1);
  Tap("Result/SuccessPanel/NextButton");
  w.Run(30);
  EXPECT_EQ(GameManager::instance->curLevel, 4) << "next is the way on, to the stored level";
  EXPECT_FALSE(GameManager::instance->isReplay);
  EXPECT_EQ(prefs().GetInt(G::kLevel, 0), 4);
}

TEST_F(Reward, MoneyStopsAtTheMostAnIntHoldsAndTheLastLevelPlaysOn) {
  StartAt(3, INT_MAX - 10);
  OpenTheChest();
  EXPECT_EQ(G::dc.GetMoney(), INT_MAX) << "80 more than the most is the most, not a debt";
  EXPECT_EQ(prefs().GetString(G::kDataCenter, ""), Saved(INT_MAX));

  // A win of the last level the game plays stores that level, which the next start takes.
  StartAt(GameManager::kMaxLevel);
  OpenTheChest();
  EXPECT_EQ(prefs().GetInt(G::kLevel, 0), GameManager::kMaxLevel);
  Restart();
  EXPECT_EQ(GameManager::instance->curLevel, GameManager::kMaxLevel);
  EXPECT_FALSE(prefs().HasKey("Level_unreadable"));
}

TEST_F(Reward, NothingIsPaidForALoss) {
  Start();
  runner().ImpactWall();
  OpenTheChest();
  w.Run(90);
  EXPECT_EQ(G::dc.GetMoney(), 0) << "a dead runner wins nothing";
  EXPECT_EQ(prefs().GetString(G::kDataCenter, ""), "");
  EXPECT_EQ(prefs().GetInt(G::kLevel, 1), 1);
}

}  // namespace

}  // namespace fuseway
