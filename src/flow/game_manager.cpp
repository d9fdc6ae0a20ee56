#include "flow/game_manager.h"

#include <fmt/format.h>

#include <algorithm>

#include "camera/camera_manager.h"
#include "character/character_control.h"
#include "data/g.h"
#include "data/prefs.h"
#include "flow/level_choice.h"
#include "platform/render/render.h"
#include "ui/audio_manager.h"
#include "ui/haptics.h"
#include "ui/play_ui.h"
#include "ui/result_ui.h"
#include "ui/settings_ui.h"
#include "ui/toast_manager.h"

namespace fuseway {

fw::Ref<GameManager> GameManager::instance;
fw::Ref<GameScene> GameScene::instance;

void GameManager::Reflect(fw::TypeBuilder<GameManager>& t) {
  t.Field("settingsUI", &GameManager::settingsUI)
      .Field("playUI", &GameManager::playUI)
      .Field("resultUI", &GameManager::resultUI)
      .Field("flyCoinTemplate", &GameManager::flyCoinTemplate)
      .Field("gp", &GameManager::gp)
      .Field("curLevelData", &GameManager::curLevelData)
      .Field("curLevel", &GameManager::curLevel)
      .Field("m_bIsMaskUI", &GameManager::isMaskUI)
      .Field("m_bIsFirstTouch", &GameManager::isFirstTouch)
      .Field("m_iReward", &GameManager::reward)
      .Field("m_bIsRewardPaid", &GameManager::isRewardPaid)
      .Field("m_bIsReplay", &GameManager::isReplay)
      .Op("GameStart", &GameManager::GameStart)
      .Op("GameOver", &GameManager::GameOver)
      .Op("ReloadLevel", &GameManager::ReloadLevel)
      .Op("NextLevel", &GameManager::NextLevel)
      .Op("ShowSettings", &GameManager::ShowSettings)
      .Op("GoToShopScene", &GameManager::GoToShopScene)
      .Op("ShowResult", &GameManager::ShowResult);
}

void GameManager::OnCreate() {
  if (instance && instance.get() != this) {
    engine().DestroyAtFrameEnd(gameObject());
    return;
  }
  instance = this;
}

void GameManager::OnFirstFrame() {
  if (fw::Status s = G::dc.Load(engine()); !s.ok()) {
    // Without the level table the level cannot be set up; the saved progress is left untouched.
    engine().ReportDataError("game data: " + s.message());
    gp = GamePhase::DoNothing;
    return;
  }
  InitGameData();
  if (playUI) playUI->UpdateUI(curLevel);
  userInput = std::make_unique<UserInput>(
      engine(), [this](fw::Vector2 p) { ControlStart(p); },
      [this](fw::Vector2 p) { ControlMove(p); }, [this](fw::Vector2 p) { ControlStationary(p); },
      [this](fw::Vector2 p) { ControlEnd(p); });
  gp = GamePhase::Prepare;
  isMaskUI = true;
}

namespace {
/// The stored level when it is one the game plays, else 1; read without a word or a write (the
/// start's own read, StoredInt, tells of a bad one and keeps it aside).
int StoredLevel(fw::Engine& engine) {
  int64_t stored = 0;
  return Prefs(engine).GetInt64(G::kLevel, stored) && stored >= 1 &&
                 stored <= GameManager::kMaxLevel
             ? static_cast<int>(stored)
             : 1;
}
}  // namespace

void GameManager::InitGameData() {
  // Within the range the level arithmetic (the next level, the root it cycles to) never overflows.
  const LevelChoice* choice = engine().GetModule<LevelChoice>();
  const bool chosen = choice && choice->level;
  const int stored =
      chosen ? StoredLevel(engine()) : StoredInt(engine(), G::kLevel, 1, 1, kMaxLevel);
  curLevel = chosen ? *choice->level : stored;
  // Levels below the stored one were won before: each pays its reward once, at its first win.
  isReplay = curLevel < stored;
  curLevelData = G::dc.gd.GetLevelData(curLevel);
  reward = isReplay ? 0 : G::dc.gd.RewardFor(curLevel);
  if (resultUI) resultUI->reward = reward;
  if (GameScene::instance) GameScene::instance->GameInit(curLevel);
}

void GameManager::OnFrame() {
  // What happened to the saved progress is told to the player once, in words they can act on:
  // a damaged store moved aside (where the old file is), a store that cannot be written (why).
  if (auto* prefs = engine().GetModule<fw::Preferences>()) {
    std::string text;
    if (auto aside = prefs->TakeMovedAsideNotice())
      text = "Saved progress could not be read and starts afresh; the old file is kept as " +
             aside->string() + ".";
    if (auto problem = prefs->TakeSaveProblemNotice())
      text += (text.empty() ? "" : " ") + ("Progress cannot be saved: " + *problem);
    if (!text.empty()) ToastManager::Show(engine(), text, text.size() > 80 ? 6.0f : 3.0f);
  }
}

void GameManager::OnPhysicsStep() {
  // Polled every physics step, which reads the pointer as of that step: a press in a frame without
  // a step is seen at the next step, and a press seen by a step is not seen again by the next.
  if ((gp == GamePhase::Start || gp == GamePhase::Play) && userInput) {
    userInput->UserControl(isMaskUI);
    SteerByAxis();
  }
}

void GameManager::SteerByAxis() {
  // Keys, d-pad and stick steer as a drag does, through the same displacement a drag hands the
  // character: a full push is the most a drag may count in one step (3 % of the screen width),
  // and at the finish it moves the aim as a drag would. The step reads the axis as its average over
  // the step, so a push shorter than a step moves by its share. Like a finger going down, the first
  // push in phase Start starts the run.
  const fw::Vector2 axis = engine().input().steer();
  if (axis.x == 0 && axis.y == 0) return;
  if (gp == GamePhase::Start) ControlStart({});
  const float w = static_cast<float>(engine().screen().width) * 0.03f;
  if (GameScene::instance) GameScene::instance->TouchMove({axis.x * w, axis.y * w, 0});
}

void GameManager::OnLateFrame() {
  // Submit (Enter, Space, A) with no control to press, in phase Start: the press that starts the
  // run. Late in the frame, so a dialog's button took it first; never while the game is paused.
  if (gp == GamePhase::Start && engine().time().timeScale > 0 &&
      engine().input().TakeAction(fw::InputAction::Submit))
    ControlStart({});
}

void GameManager::GameStart() {
  if (CameraManager::instance) CameraManager::instance->GameStart();
  if (playUI) playUI->HideTip();
  StartRoutine(GameStartRoutine());
}

fw::Routine GameManager::GameStartRoutine() {
  co_await fw::WaitForSeconds(0.5f);
  gp = GamePhase::Start;
  isMaskUI = false;
  isFirstTouch = true;
  if (playUI) playUI->ShowGuide();
}

void GameManager::ControlStart(fw::Vector2) {
  if (gp != GamePhase::Start) return;
  StartTouch();
  gp = GamePhase::Play;
}

void GameManager::StartTouch() {
  if (!isFirstTouch) return;
  isFirstTouch = false;
  if (playUI) {
    playUI->HideGuide();
    if (playUI->progress) playUI->progress->Show();
  }
  if (GameScene::instance && GameScene::instance->character)
    GameScene::instance->character->StartMove();
}

void GameManager::GameOver() {
  gp = GamePhase::GameOver;
}

void GameManager::AddMoney(int amount) {
  G::dc.AddMoney(amount);
  G::dc.Save(engine());
  if (playUI) playUI->UpdateUI(curLevel);
}

void GameManager::ReloadLevel() {
  // After a kept win the store has moved on: the level just won is chosen again, so a replay
  // plays it without taking the stored progress back.
  if (isRewardPaid && !isReplay) SetChosenLevel(engine(), curLevel);
  engine().ReloadScene();
}

void GameManager::AddLevel() {
  // The stored level is already past this one after a kept win or a replay; the way on is then
  // the stored level itself. The last level the game plays is played again.
  const int next = std::min(curLevel + 1, kMaxLevel);
  if (StoredLevel(engine()) < next)
    StoreLevel(engine(), next);
  else
    SetChosenLevel(engine(), std::nullopt);
}

void GameManager::KeepWin() {
  if (isReplay) return;
  // The money and the level in one commit: a store that holds one holds the other.
  G::dc.AddMoney(reward);
  G::dc.Stage(engine());
  StoreLevel(engine(), std::min(curLevel + 1, kMaxLevel));
  (void)Prefs(engine()).Flush();  // a failed flush is logged by the store and retried at the next
}

void GameManager::NextLevel() {
  PlayTapSound();
  AddLevel();
  engine().ReloadScene();
}

void GameManager::ShowSettings() {
  PlayTapSound();
  if (settingsUI) settingsUI->Show();
}

void GameManager::GoToShopScene() {
  PlayTapSound();
  engine().LoadScene(Scenes::kShopScene);
}

void GameManager::ShowResult(bool isSuccess) {
  PlayTapSound();
  if (resultUI) resultUI->ShowResult(isSuccess);
}

void GameManager::FlyCoins(int amount, int count, fw::Vector3 startPos) {
  Haptics::Feedback(engine(), 0.5f);
  StartRoutine(FlyCoinsRoutine(amount, count, startPos));
}

void GameManager::PayReward(fw::Vector3 worldFrom) {
  const CharacterControl* runner =
      GameScene::instance ? GameScene::instance->character.get() : nullptr;
  if (isRewardPaid || (runner && runner->isDead)) return;
  isRewardPaid = true;
  KeepWin();
  if (reward <= 0) return;  // a replay, or a level that pays nothing: no coins to fly
  // Coins live on the canvas, whose positions are screen pixels.
  fw::Vector3 from = worldFrom;
  if (const fw::Camera* camera = fw::Camera::main(engine())) {
    const fw::Vector3 screen = camera->WorldToScreenPoint(worldFrom);
    from = {screen.x, screen.y, 0};
  }
  Haptics::Feedback(engine(), 0.5f);
  StartRoutine(FlyCoinsRoutine(reward, std::clamp(reward / 10, 1, 20), from, true));
}

fw::Routine GameManager::FlyCoinsRoutine(int amount, int count, fw::Vector3 startPos, bool kept) {
  float timer = 0;
  const float duration = G::kFlyCoinsDuration;
  const fw::Vector3 target = playUI ? playUI->CollectMoneyPosition() : fw::Vector3::zero();
  std::vector<fw::Ref<FlyCoin>> coins;
  fw::GameObject* canvas = engine().Find("Canvas");
  if (fw::GameObject* original = flyCoinTemplate.get(); original && canvas) {
    for (int i = 0; i < count; ++i) {
      fw::GameObject& coin = engine().Instantiate(*original, &canvas->transform());
      FlyCoin* fly = coin.GetComponent<FlyCoin>();
      if (!fly) continue;
      const float dx = engine().random().Range(-fly->range, fly->range);
      const float dy = engine().random().Range(-fly->range, fly->range);
      fly->startPos = startPos + fw::Vector3(dx, dy, 0);
      coins.emplace_back(fly);
    }
  }
  while (timer < duration) {
    timer += engine().time().deltaTime;
    co_await fw::WaitForEndOfFrame();
    for (auto& c : coins)
      if (c) c->transform().SetPosition(fw::Vector3::Slerp(c->startPos, target, timer / duration));
  }
  if (playUI) playUI->BlowCoinText();
  co_await fw::WaitForSeconds(0.1f);
  if (kept) {
    if (playUI) playUI->UpdateUI(curLevel);
  } else {
    AddMoney(amount);
  }
  for (auto& c : coins) {
    Haptics::Feedback(engine(), 0.5f);
    if (c) engine().DestroyAtFrameEnd(c->gameObject());
  }
}

void GameScene::Reflect(fw::TypeBuilder<GameScene>& t) {
  t.Field("levels", &GameScene::levels)
      .Field("m_character", &GameScene::character)
      .Op("CharaterStartMove", &GameScene::CharacterStartMove);
}

void GameScene::OnCreate() {
  if (!instance) instance = this;
}

void StoreLevel(fw::Engine& engine, int level) {
  SetChosenLevel(engine, std::nullopt);
  Prefs(engine).SetInt(G::kLevel, level);
}

void SetChosenLevel(fw::Engine& engine, std::optional<int> level) {
  if (auto* choice = engine.GetModule<LevelChoice>()) choice->level = level;
}

void GameScene::GameInit(int currentLevel) {
  const int n = static_cast<int>(levels.size());
  const int c = currentLevel - 1;
  const LevelChoice* choice = engine().GetModule<LevelChoice>();
  if (choice && !choice->levelTemplate.empty()) {
    // The chosen file is the only root: a copy of it is built beside the scene's own, which stay
    // unbuilt. A file that cannot be built is a data error naming it (a headless run exits 3).
    if (const fw::Result<fw::GameObject&> original =
            engine().resources().LoadTemplate(choice->levelTemplate);
        original.ok())
      engine().Instantiate(*original, &transform()).SetActive(true);
  } else if (n > 0) {
    const int index = ((c % n) + n) % n;
    if (fw::GameObject* root = levels[static_cast<size_t>(index)].get()) root->SetActive(true);
  }
  Prefs(engine()).SetInt(G::kCameraType, ((c / 3) % 2) + 1);
  if (CameraManager::instance) CameraManager::instance->UpdateCameraType();
  character = gameObject().GetComponentInChildren<CharacterControl>();
  if (!character) ReportNoRunner(currentLevel);
}

void GameScene::ReportNoRunner(int currentLevel) {
  // Without a runner nothing ever moves and no result ever shows: bad data, said at once, rather
  // than an empty road until the player gives up. (A level that failed to build has said why.)
  const LevelChoice* choice = engine().GetModule<LevelChoice>();
  const int n = static_cast<int>(levels.size());
  std::string why;
  if (choice && !choice->levelTemplate.empty()) {
    why = fmt::format("the level file '{}' has no runner (an object with a CharacterControl)",
                      choice->levelTemplate);
  } else if (n == 0) {
    why = "lists no level root: every level is an entry \"Scene/LevelN\"";
  } else {
    const int index = (((currentLevel - 1) % n) + n) % n;
    const fw::GameObject* root = levels[static_cast<size_t>(index)].get();
    why = root ? fmt::format(
                     "entry {} ('{}'), played for level {}, has no runner (an object "
                     "with a CharacterControl): it is no level root",
                     index + 1, root->path(), currentLevel)
               : fmt::format("entry {}, played for level {}, names no object", index + 1,
                             currentLevel);
  }
  engine().ReportDataError(fmt::format("scene '{}': object '{}', field 'GameScene.levels': {}",
                                       engine().activeScene(), gameObject().path(), why));
}

void GameScene::CharacterStartMove() {
  if (character) character->StartMove();
}

void GameScene::TouchMove(fw::Vector3 offset) {
  if (character) character->HorizontalMove(offset);
}

}  // namespace fuseway
