// The spine of a level: loads the saved data, activates the current level, waits for the start
// request, turns the first touch into the run, and is the entry point for money, results and
// moving between levels.
#pragma once

#include <memory>

#include "data/data_center.h"
#include "flow/game_phase.h"
#include "flow/user_input.h"
#include "platform/core.h"

namespace fuseway {

class PlayUI;
class ResultUI;
class SettingsUI;

class GameManager final : public fw::Component {
  FW_COMPONENT(GameManager)
 public:
  static fw::Ref<GameManager> instance;
  /// The highest level number the game plays; a saved one above it is clamped.
  static constexpr int kMaxLevel = 1000000;

  fw::Ref<SettingsUI> settingsUI;
  fw::Ref<PlayUI> playUI;
  fw::Ref<ResultUI> resultUI;
  fw::Ref<fw::GameObject> flyCoinTemplate;
  GamePhase gp = GamePhase::Prepare;
  std::unique_ptr<UserInput> userInput;
  LevelData curLevelData;
  int curLevel = 1;
  bool isMaskUI = true;
  bool isFirstTouch = false;
  /// The level's reward (from the level table; none for a replay) and whether this win is kept.
  int reward = 0;
  bool isRewardPaid = false;
  /// The stored progress is already past this level (it was won before): a replay, whose win
  /// pays nothing and stores nothing.
  bool isReplay = false;

  static void Reflect(fw::TypeBuilder<GameManager>& t);

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnPhysicsStep() override;
  void OnLateFrame() override;

  void GameStart();
  void GameOver();
  void AddMoney(int amount);
  void ReloadLevel();
  void NextLevel();
  void ShowSettings();
  void GoToShopScene();
  /// The result screen, success or failure; the character calls it once its run has ended.
  void ShowResult(bool isSuccess);
  LevelData CurrentLevelData() const { return curLevelData; }
  /// Money awarded as coins flying to the counter; the amount is added when they arrive.
  void FlyCoins(int amount, int count, fw::Vector3 startPos);
  /// A win is kept at once: the reward and the next level go to the store in one save, so the
  /// result screen can be left any way (quit, shop, a crash) without losing it or paying it again.
  /// Coins then fly from `worldFrom` (the open chest, or the runner at a standing pane) to the
  /// counter, which shows the new amount when they arrive. Later calls, any call after a loss, and
  /// a replay's win pay nothing.
  void PayReward(fw::Vector3 worldFrom);

 private:
  void InitGameData();
  void AddLevel();
  void KeepWin();
  void StartTouch();
  void ControlStart(fw::Vector2 pos);
  void ControlMove(fw::Vector2) {}
  void ControlStationary(fw::Vector2) {}
  void ControlEnd(fw::Vector2) {}
  void SteerByAxis();
  fw::Routine GameStartRoutine();
  /// `kept`: the amount is in the store already (a win's reward); the arrival only shows it.
  fw::Routine FlyCoinsRoutine(int amount, int count, fw::Vector3 startPos, bool kept = false);
};

class CharacterControl;

/// Holds the level roots and the character; activates the root of the current level.
class GameScene final : public fw::Component {
  FW_COMPONENT(GameScene)
 public:
  static fw::Ref<GameScene> instance;

  std::vector<fw::Ref<fw::GameObject>> levels;
  fw::Ref<CharacterControl> character;

  static void Reflect(fw::TypeBuilder<GameScene>& t);

  void OnCreate() override;
  void GameInit(int currentLevel);
  void CharacterStartMove();
  void TouchMove(fw::Vector3 offset);

 private:
  void ReportNoRunner(int currentLevel);
};

}  // namespace fuseway
