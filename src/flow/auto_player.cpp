#include "flow/auto_player.h"

#include <cmath>

#include "character/character_control.h"
#include "data/g.h"
#include "flow/game_manager.h"

namespace {

// How far ahead the autoplayer looks for bombs to collect, in metres.
constexpr float kLookAhead = 22.0f;

void Collect(fw::GameObject& g, const char* tag, std::vector<fw::GameObject*>& out) {
  if (!g.activeInHierarchy()) return;
  if (g.CompareTag(tag)) out.push_back(&g);
  for (fw::Transform* c : g.transform().children()) Collect(c->gameObject(), tag, out);
}

}  // namespace

void AutoPlayer::Press(fw::Engine& engine, fw::Vector2 at) {
  pointer_ = at;
  held_ = true;
  engine.input().Queue({fw::PointerEvent::Kind::MouseDown, at, 0});
}

void AutoPlayer::Release(fw::Engine& engine) {
  held_ = false;
  engine.input().Queue({fw::PointerEvent::Kind::MouseUp, pointer_, 0});
}

bool AutoPlayer::Tap(fw::Engine& engine, const std::string& name) {
  const int64_t frame = engine.time().frameCount;
  if (frame - lastTapFrame_ < 15) return false;  // one tap at a time, like a person
  fw::GameObject* target = engine.Find(name);
  if (!target) return false;
  const auto centre = engine.ScreenCenterOf(*target);
  if (!centre) return false;
  Press(engine, *centre);
  releaseNext_ = true;
  lastTapFrame_ = frame;
  return true;
}

float AutoPlayer::TargetX(fw::Engine&, fw::GameObject& character) const {
  // The level root holds the character and everything on its road.
  fw::Transform* root = character.transform().parent();
  if (!root) return 0;
  std::vector<fw::GameObject*> bombs;
  Collect(root->gameObject(), Tag::PickBomb, bombs);
  const fw::Vector3 at = character.transform().position();
  float bestX = 0, bestZ = kLookAhead;
  for (fw::GameObject* b : bombs) {
    const fw::Vector3 p = b->transform().position();
    const float ahead = p.z - at.z;
    if (ahead > 1.0f && ahead < bestZ) {
      bestZ = ahead;
      bestX = p.x;
    }
  }
  return bestX;
}

void AutoPlayer::SampleInput(fw::Engine& engine) {
  if (releaseNext_) {
    releaseNext_ = false;
    Release(engine);
    return;
  }
  if (engine.activeScene() != scene_) {
    scene_ = engine.activeScene();
    resultSeen_ = false;
  }
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  switch (gm->gp) {
    case GamePhase::Prepare:
      if (!held_) Tap(engine, "StartButton");
      return;
    case GamePhase::Start:
      if (!held_) Press(engine, {engine.screen().width * 0.5f, engine.screen().height * 0.3f});
      return;
    default:
      break;
  }
  CharacterControl* c = GameScene::instance ? GameScene::instance->m_character.get() : nullptr;
  if (!c) return;
  const bool over = c->m_bIsDie;
  if (over && c->m_bIsDie && !resultSeen_) {
    resultSeen_ = true;
    ++losses_;
  }
  if (over) {
    if (held_) Release(engine);
    // Go on from the result screen when it shows.
    if (Tap(engine, "NextBtn") || Tap(engine, "RetryBtn")) {
      if (levels_ > 0 && wins_ + losses_ >= levels_) engine.RequestQuit();
    }
    return;
  }
  if (!held_) {
    Press(engine, {engine.screen().width * 0.5f, engine.screen().height * 0.3f});
    return;
  }
  // Steer: the character moves 8 units per screen width of drag, at most 3 % of the width a step.
  const float w = static_cast<float>(engine.screen().width);
  const float dx = TargetX(engine, c->gameObject()) - c->transform().position().x;
  const float pixels = std::clamp(dx / c->m_fMoveSpeedHorizontal * w, -0.025f * w, 0.025f * w);
  if (std::fabs(dx) > 0.05f) {
    pointer_.x = std::clamp(pointer_.x + pixels, 0.0f, w - 1);
    if (pointer_.x <= 0.0f || pointer_.x >= w - 1) {
      // Out of room on the screen: lift and press again in the middle, as a thumb would.
      Release(engine);
      return;
    }
    engine.input().Queue({fw::PointerEvent::Kind::MouseMove, pointer_, 0});
  }
}
