#include "flow/game_manager.h"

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
      .Field("m_bIsMaskUI", &GameManager::m_bIsMaskUI)
      .Field("m_bIsFirstTouch", &GameManager::m_bIsFirstTouch)
      .Field("m_iReward", &GameManager::m_iReward)
      .Field("m_bIsRewardPaid", &GameManager::m_bIsRewardPaid)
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
  m_bIsMaskUI = true;
}

void GameManager::InitGameData() {
  // Within the range the level arithmetic (the next level, the root it cycles to) never overflows.
  const LevelChoice* choice = engine().GetModule<LevelChoice>();
  curLevel =
      choice && choice->level ? *choice->level : StoredInt(engine(), G::LEVEL, 1, 1, MAX_LEVEL);
  curLevelData = G::dc.gd.GetLevelData(curLevel);
  m_iReward = G::dc.gd.RewardFor(curLevel);
  if (resultUI) resultUI->m_iReward = m_iReward;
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
    userInput->UserControl(m_bIsMaskUI);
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
  StartRoutine(GameStart_());
}

fw::Routine GameManager::GameStart_() {
  co_await fw::WaitForSeconds(0.5f);
  gp = GamePhase::Start;
  m_bIsMaskUI = false;
  m_bIsFirstTouch = true;
  if (playUI) playUI->ShowGuide();
}

void GameManager::ControlStart(fw::Vector2) {
  if (gp != GamePhase::Start) return;
  StartTouch();
  gp = GamePhase::Play;
}

void GameManager::StartTouch() {
  if (!m_bIsFirstTouch) return;
  m_bIsFirstTouch = false;
  if (playUI) {
    playUI->HideGuide();
    if (playUI->m_progress) playUI->m_progress->Show();
  }
  if (GameScene::instance && GameScene::instance->m_character)
    GameScene::instance->m_character->StartMove();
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
  engine().ReloadScene();
}

void GameManager::AddLevel() {
  StoreLevel(engine(), curLevel + 1);
}

void GameManager::NextLevel() {
  PlayTapSound();
  AddLevel();
  ReloadLevel();
}

void GameManager::ShowSettings() {
  PlayTapSound();
  if (settingsUI) settingsUI->Show();
}

void GameManager::GoToShopScene() {
  PlayTapSound();
  engine().LoadScene(Scenes::SHOP_SCENE);
}

void GameManager::ShowResult(bool isSuccess) {
  PlayTapSound();
  if (resultUI) resultUI->ShowResult(isSuccess);
}

void GameManager::FlyCoins(int amount, int count, fw::Vector3 startPos) {
  Haptics::Feedback(engine(), 0.5f);
  StartRoutine(FLyCoins_(amount, count, startPos));
}

void GameManager::PayReward(fw::Vector3 worldFrom) {
  const CharacterControl* runner =
      GameScene::instance ? GameScene::instance->m_character.get() : nullptr;
  if (m_bIsRewardPaid || (runner && runner->m_bIsDie)) return;
  m_bIsRewardPaid = true;
  // Coins live on the canvas, whose positions are screen pixels.
  fw::Vector3 from = worldFrom;
  if (const fw::Camera* camera = fw::Camera::main(engine())) {
    const fw::Vector3 screen = camera->WorldToScreenPoint(worldFrom);
    from = {screen.x, screen.y, 0};
  }
  FlyCoins(m_iReward, std::clamp(m_iReward / 10, 1, 20), from);
}

fw::Routine GameManager::FLyCoins_(int amount, int count, fw::Vector3 startPos) {
  float timer = 0;
  const float duration = G::FLY_COINS_DURATION;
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
  AddMoney(amount);
  for (auto& c : coins) {
    Haptics::Feedback(engine(), 0.5f);
    if (c) engine().DestroyAtFrameEnd(c->gameObject());
  }
}

void GameScene::Reflect(fw::TypeBuilder<GameScene>& t) {
  t.Field("levels", &GameScene::levels)
      .Field("m_character", &GameScene::m_character)
      .Op("CharaterStartMove", &GameScene::CharaterStartMove);
}

void GameScene::OnCreate() {
  if (!instance) instance = this;
}

void StoreLevel(fw::Engine& engine, int level) {
  if (auto* choice = engine.GetModule<LevelChoice>()) choice->level.reset();
  Prefs(engine).SetInt(G::LEVEL, level);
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
  Prefs(engine()).SetInt(G::CAMERA_TYPE, ((c / 3) % 2) + 1);
  if (CameraManager::instance) CameraManager::instance->UpdateCameraType();
  m_character = gameObject().GetComponentInChildren<CharacterControl>();
}

void GameScene::CharaterStartMove() {
  if (m_character) m_character->StartMove();
}

void GameScene::TouchMove(fw::Vector3 offset) {
  if (m_character) m_character->HorizontalMove(offset);
}
