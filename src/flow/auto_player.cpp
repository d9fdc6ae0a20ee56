#include "flow/auto_player.h"

#include <algorithm>
#include <cmath>

#include "character/character_control.h"
#include "data/g.h"
#include "flow/game_manager.h"
#include "level/road_wall.h"
#include "level/road_walls_control.h"
#include "ui/result_ui.h"

namespace fuseway {

namespace {

// How far ahead the autoplayer looks for bombs to collect, in metres.
constexpr float kLookAhead = 22.0f;
// A bomb this close ahead is as good as collected: it aims at the next one.
constexpr float kPassed = 0.3f;
// How fast its finger moves at most, in screen widths a second.
constexpr float kHandSpeed = 1.5f;

void Collect(fw::GameObject& g, const char* tag, std::vector<fw::GameObject*>& out) {
  if (!g.activeInHierarchy()) return;
  if (g.CompareTag(tag)) out.push_back(&g);
  for (fw::Transform* c : g.transform().children()) Collect(c->gameObject(), tag, out);
}

}  // namespace

void AutoPlayer::Press(fw::Engine& engine, fw::Vector2 at) {
  pointer_ = at;
  pressedAt_ = at;
  held_ = true;
  engine.input().Queue({fw::PointerEvent::Kind::MouseDown, at, 0});
}

void AutoPlayer::Release(fw::Engine& engine) {
  held_ = false;
  engine.input().Queue({fw::PointerEvent::Kind::MouseUp, pointer_, 0});
}

bool AutoPlayer::Tap(fw::Engine& engine, const std::string& name) {
  const double now = engine.time().unscaledTime;
  if (now - lastTapTime_ < 0.25) return false;  // one tap at a time, like a person
  fw::GameObject* target = engine.Find(name);
  if (!target) return false;
  const auto centre = engine.ScreenCenterOf(*target);
  if (!centre) return false;
  Press(engine, *centre);
  releaseNext_ = true;
  lastTapTime_ = now;
  return true;
}

const fw::GameObject* AutoPlayer::NextBomb(fw::GameObject& character, float beforeZ) {
  if (bombsOf_.get() != &character) {
    bombsOf_ = &character;
    bombs_.clear();
    passedBombs_ = 0;
    std::vector<fw::GameObject*> found;
    if (fw::Transform* root = character.transform().parent())
      Collect(root->gameObject(), Tag::PickBomb, found);
    for (fw::GameObject* b : found) bombs_.push_back({*b, b->transform().position().z});
    std::stable_sort(bombs_.begin(), bombs_.end(),
                     [](const RoadBomb& a, const RoadBomb& b) { return a.z < b.z; });
  }
  const float at = character.transform().position().z;
  while (passedBombs_ < bombs_.size() && bombs_[passedBombs_].z - at <= kPassed) ++passedBombs_;
  // Collected bombs ride on the runner's back and dropped ones lose the tag: neither is ahead.
  const fw::GameObject* next = nullptr;
  for (size_t i = passedBombs_; i < bombs_.size() && bombs_[i].z - at < kLookAhead; ++i) {
    const fw::GameObject* b = bombs_[i].bomb.get();
    if (!b || !b->activeInHierarchy() || !b->CompareTag(Tag::PickBomb)) continue;
    const float z = b->transform().position().z;
    if (z - at > kPassed && z - at < kLookAhead && z < beforeZ &&
        (!next || z < next->transform().position().z))
      next = b;
  }
  return next;
}

float AutoPlayer::TargetX(fw::Engine& engine, fw::GameObject& character) {
  const CharacterControl* c = character.GetComponent<CharacterControl>();  // may be null
  const fw::Vector3 at = character.transform().position();
  // The next wall zone still to be passed.
  const RoadWallsControl* zone = nullptr;
  for (const RoadWallsControl* z : engine.FindObjectsOfType<RoadWallsControl>()) {
    const float ahead = z->transform().position().z - at.z;
    if (z->isActive && ahead > -0.5f && (!zone || ahead < zone->transform().position().z - at.z))
      zone = z;
  }
  const float zoneZ = zone ? zone->transform().position().z : 1e9f;

  // The nearest bomb on the road before that zone. The bomb that would start fever mode is not
  // worth taking just before a wall line: fever speeds the run up so much that the throw would
  // not land before the runner reaches the wall.
  const bool nextStartsFever = c && !c->isFeverMode && c->collectBombCount + 1 == c->feverMaxBombs;
  const fw::GameObject* nextBomb = NextBomb(character, zoneZ - (nextStartsFever ? 16.0f : 2.0f));

  if (!zone || !c) return nextBomb ? nextBomb->transform().position().x : 0.0f;
  // A lane it can pass: an open wall, or one its bombs can break (any lane, in fever mode).
  const int carried = c->collectBombCount;
  float bestX = at.x;
  int bestCost = 1 << 30;
  for (const auto& ref : zone->roadWalls) {
    const RoadWall* wall = ref.get();
    if (!wall) continue;
    const int need = wall->IsNoBlock() ? 0 : (c->isFeverMode ? 0 : wall->currentCount);
    if (need > carried) continue;
    const float x = wall->transform().position().x;
    // Cheapest lane first (keep the bombs), then the nearest.
    const int cost = need * 100 + static_cast<int>(std::fabs(x - at.x) * 10);
    if (cost < bestCost) {
      bestCost = cost;
      bestX = x;
    }
  }
  const bool canPass = bestCost < (1 << 30);
  const float toZone = zoneZ - at.z;
  // Pick up what lies on the way while there is time; line up with a passable lane when close.
  if (nextBomb && (!canPass || toZone > 12.0f)) return nextBomb->transform().position().x;
  return canPass ? bestX : at.x;
}

void AutoPlayer::SampleInput(fw::Engine& engine) {
  if (releaseNext_) {
    releaseNext_ = false;
    Release(engine);
    return;
  }
  GameManager* gm = GameManager::instance.get();
  if (!gm) return;
  if (gm != level_.get()) {
    // A new level (a reload creates a new game manager): start afresh, hands off the screen.
    level_ = gm;
    resultSeen_ = false;
    held_ = false;
    const ResultUI* result = gm->resultUI.get();
    successPanel_ = result ? result->successPanel.get() : nullptr;
    failPanel_ = result ? result->failPanel.get() : nullptr;
  }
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
  CharacterControl* c = GameScene::instance ? GameScene::instance->character.get() : nullptr;
  if (!c) return;
  // The result screen: count it once, then go on as a player would.
  const bool won = successPanel_ && successPanel_->activeInHierarchy();
  const bool lost = failPanel_ && failPanel_->activeInHierarchy();
  if (won || lost) {
    if (held_) Release(engine);
    if (!resultSeen_) {
      resultSeen_ = true;
      (won ? wins_ : losses_) += 1;
      fw::Log::Notice(std::string("autoplay: level ") + std::to_string(gm->curLevel) +
                      (won ? " won" : " lost"));
      if (levels_ > 0 && wins_ + losses_ >= levels_) engine.RequestQuit();
    }
    Tap(engine, won ? "NextButton" : "RetryButton");
    return;
  }
  if (c->isDead || (!c->isMovingForward && c->attackModel == AttackModel::InfiniteThrow)) {
    // Stopped at the end or fallen: hands off until the result shows.
    if (held_) Release(engine);
    return;
  }
  if (!held_) {
    Press(engine, {engine.screen().width * 0.5f, engine.screen().height * 0.3f});
    return;
  }
  // Steer like a hand: the runner moves 8 units per screen width of drag, at most 3 % of the width
  // a step, and reads the drag only at its steps. So the aim counts the drag the runner has not
  // read yet (from its anchor, or from the press it has not seen), asks no more than the steps
  // until the next frame can read, and moves the finger at a hand's pace, whatever the frame rate.
  const float w = static_cast<float>(engine.screen().width);
  const float gain = c->moveSpeedHorizontal;
  const float dt = engine.time().unscaledDeltaTime;
  const float step = engine.time().fixedDeltaTime;
  const float anchor = c->leftButtonDown ? c->mouseDownPoint.x : pressedAt_.x;
  const float unread = (pointer_.x - anchor) / w * gain;
  const float dx = TargetX(engine, c->gameObject()) - c->transform().position().x - unread;
  const float reach = 0.03f * w * std::max(1.0f, step > 0 ? dt / step : 1.0f);
  const float want = std::clamp(dx / gain * w, -reach, reach);
  const float pixels = std::clamp(want, -kHandSpeed * w * dt, kHandSpeed * w * dt);
  if (std::fabs(dx) > 0.02f) {
    pointer_.x = std::clamp(pointer_.x + pixels, 0.0f, w - 1);
    if (pointer_.x <= 0.0f || pointer_.x >= w - 1) {
      // Out of room on the screen: lift and press again in the middle, as a thumb would.
      Release(engine);
      return;
    }
    engine.input().Queue({fw::PointerEvent::Kind::MouseMove, pointer_, 0});
  }
}

}  // namespace fuseway
