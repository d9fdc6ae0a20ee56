/*
 * Keeps the state of the finish stretch: the trigger stores the character, and later pane breaks
 * and the win act on that stored reference. Pane breaks are counted against the list built at the
 * first frame, so its size decides when shooting stops. An empty reference just skips its own part
 * of a step.
 */
#include "level/target_control.h"

#include "character/character_control.h"
#include "data/g.h"
#include "level/break_glass.h"
#include "level/chest_control.h"
#include "platform/physics/physics.h"

namespace fuseway {

void TargetControl::Reflect(fw::TypeBuilder<TargetControl>& t) {
  t.Field("m_tEndShootTarget", &TargetControl::endShootTarget)
      .Field("m_objCelecbrateFx", &TargetControl::celebrateFx)
      .Field("m_endPlaneCollider", &TargetControl::endPlaneCollider)
      .Field("m_glasses", &TargetControl::glasses)
      .Field("chest", &TargetControl::chest)
      .Field("m_iCurrentBreak", &TargetControl::currentBreak)
      .Field("character", &TargetControl::character)
      .Op("BreakGlass", &TargetControl::BreakGlass)
      .Op("ActiveEndPlane", &TargetControl::ActiveEndPlane)
      .Op("ActiveEndShoot", &TargetControl::ActiveEndShoot)
      .Op("EndShootWin", &TargetControl::EndShootWin)
      .Op("ShowCelecbrateFx", &TargetControl::ShowCelebrateFx);
}

// Clearing first keeps panes already in the list from being counted twice. The end plane stays
// disabled until ActiveEndPlane.
void TargetControl::OnFirstFrame() {
  glasses.clear();
  for (fuseway::BreakGlass* glass : gameObject().GetComponentsInChildren<fuseway::BreakGlass>())
    glasses.emplace_back(glass);
  chest = gameObject().GetComponentInChildren<ChestControl>();
  if (fw::Collider* plane = endPlaneCollider.get()) plane->SetEnabled(false);
}

void TargetControl::OnTriggerEnter(fw::Collider& other) {
  if (!other.gameObject().CompareTag(Tag::Character)) return;
  if (auto* c = other.gameObject().GetComponent<CharacterControl>()) character = c;
}

void TargetControl::BreakGlass() {
  // Counted before the character check, so AddSpeed gets the new count: with three panes, 1, 2, 3,
  // and the third call also stops the shooting.
  ++currentBreak;
  CharacterControl* c = character.get();
  if (!c) return;
  c->AddSpeed(currentBreak);
  if (currentBreak == static_cast<int>(glasses.size())) c->StopAutoShoot();
}

void TargetControl::ActiveEndPlane() {
  if (fw::Collider* plane = endPlaneCollider.get()) plane->SetEnabled(true);
}

// Falls back to this object's own position when no aim transform is set.
fw::Vector3 TargetControl::EndShootAim() const {
  if (const fw::Transform* aim = endShootTarget.get()) return aim->position();
  return transform().position();
}

void TargetControl::ActiveEndShoot() {
  if (ChestControl* c = chest.get()) c->Active();
}

void TargetControl::EndShootWin() {
  // The string must match the operation name registered in Reflect, odd spelling included.
  Invoke("ShowCelecbrateFx", 0.3f);
  if (CharacterControl* c = character.get()) c->ShowWin();
}

void TargetControl::ShowCelebrateFx() {
  if (fw::GameObject* fx = celebrateFx.get()) fx->SetActive(true);
}

}  // namespace fuseway
