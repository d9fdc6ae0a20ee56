/*
 * Watches the run each frame and shows at most one hint in a fading bubble. While none is up,
 * OnFrame asks Due for a hint whose moment has come, and Begin stores its bit and opens the
 * bubble. While one is up, OnFrame only ages it, fades it and closes it. Due decides from the game
 * phase, the runner, the fever state and the objects ahead.
 */
#include "ui/run_hints.h"

#include <algorithm>

#include "bombs/fever_control.h"
#include "bombs/pick_bomb.h"
#include "character/character_control.h"
#include "data/g.h"
#include "data/prefs.h"
#include "flow/auto_player.h"
#include "flow/game_manager.h"
#include "level/road_walls_control.h"
#include "ui/play_ui.h"

namespace fuseway {

void RunHints::Reflect(fw::TypeBuilder<RunHints>& t) {
  t.Field("bubble", &RunHints::bubble)
      .Field("label", &RunHints::label)
      .Field("bombText", &RunHints::bombText)
      .Field("wallText", &RunHints::wallText)
      .Field("feverText", &RunHints::feverText)
      .Field("bombAhead", &RunHints::bombAhead)
      .Field("wallAhead", &RunHints::wallAhead)
      .Field("showFor", &RunHints::showFor)
      .Field("fadeTime", &RunHints::fadeTime)
      .Field("m_iSeen", &RunHints::seen)
      .Field("m_iShowing", &RunHints::showing)
      .Field("m_fShown", &RunHints::shown);
}

void RunHints::OnFirstFrame() {
  seen = StoredInt(engine(), G::kHintsSeen, 0, 0, (1 << kHints) - 1);
  if (fw::GameObject* b = bubble.get()) b->SetActive(false);
}

// When several moments coincide, fever wins, then a wall, then a bomb; the others stay unseen and
// can still come later.
int RunHints::Due() const {
  const GameManager* gm = GameManager::instance.get();
  const CharacterControl* runner =
      GameScene::instance ? GameScene::instance->character.get() : nullptr;
  if (!gm || gm->gp != GamePhase::Play || !runner || runner->isDead) return -1;
  const FeverControl* fever = gm->playUI ? gm->playUI->feverControl.get() : nullptr;
  if (!Seen(kFever) && fever && fever->isFever) return kFever;
  const fw::Vector3 at = runner->transform().position();
  const fw::Vector3 way = runner->transform().forward();
  // Distance is measured along the runner's facing, so a sideways offset doesn't count and
  // anything behind is negative. With a reach of 20, a wall 15 ahead counts, while one 25 ahead or
  // 2 behind doesn't.
  const auto within = [&](const fw::Transform& t, float reach) {
    const float d = fw::Vector3::Dot(t.position() - at, way);
    return d > 0 && d < reach;
  };
  if (!Seen(kWall))
    for (const RoadWallsControl* zone : engine().FindObjectsOfType<RoadWallsControl>())
      if (zone->isActive && within(zone->transform(), wallAhead)) return kWall;
  if (!Seen(kBomb))
    for (const PickBomb* bomb : engine().FindObjectsOfType<PickBomb>())
      if (!bomb->isActive && bomb->gameObject().CompareTag(Tag::PickBomb) &&
          within(bomb->transform(), bombAhead))
        return kBomb;
  return -1;
}

void RunHints::Begin(Hint h) {
  showing = h;
  shown = 0;
  // With the bomb hint already seen (1), the wall hint makes this 1 | 2 = 3.
  seen |= 1 << h;
  // Stored as it shows: a run that ends (or a game that is closed) right after it still counts it.
  Prefs(engine()).SetInt(G::kHintsSeen, seen);
  if (fw::Text* l = label.get())
    l->text = h == kBomb ? bombText : h == kWall ? wallText : feverText;
  if (fw::GameObject* b = bubble.get()) b->SetActive(true);
  SetBubble(0);
}

void RunHints::SetBubble(float alpha) {
  if (fw::GameObject* b = bubble.get())
    if (auto* group = b->GetComponent<fw::CanvasGroup>()) group->alpha = alpha;
}

void RunHints::OnFrame() {
  if (showing >= 0) {
    shown += engine().time().deltaTime;
    // Keeps a fadeTime of zero from dividing by zero below.
    const float fade = std::max(fadeTime, 1e-3f);
    const float left = showFor - shown;
    // With showFor 3 and fadeTime 0.2, alpha is 0.5 at 0.1 s, 1 in the middle and 0.5 again at 2.9
    // s.
    SetBubble(std::clamp(std::min(shown, left) / fade, 0.0f, 1.0f));
    // A run that ends takes its hint with it.
    const GameManager* gm = GameManager::instance.get();
    const CharacterControl* runner =
        GameScene::instance ? GameScene::instance->character.get() : nullptr;
    if (left <= 0 || !gm || gm->gp != GamePhase::Play || (runner && runner->isDead)) {
      showing = -1;
      if (fw::GameObject* b = bubble.get()) b->SetActive(false);
    }
    return;
  }
  // All three bits set make 7; from then on the object searches in Due are skipped.
  if (seen == (1 << kHints) - 1 || engine().GetModule<AutoPlayer>()) return;
  if (const int due = Due(); due >= 0) Begin(static_cast<Hint>(due));
}

}  // namespace fuseway
