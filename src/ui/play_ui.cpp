/*
 * Updates the play HUD on request: money and level texts, the tip, the next button, the guides and
 * the coin text's animation. References to HUD parts are checked before use, so a scene lacking
 * one skips that step. The complete guide also shares state with the game manager, whose isMaskUI
 * flag is switched along with the overlay.
 */
#include "ui/play_ui.h"

#include "bombs/fever_control.h"
#include "data/g.h"
#include "flow/game_manager.h"
#include "ui/audio_manager.h"
#include "ui/haptics.h"
#include "ui/screen_parts.h"
#include "ui/toast_manager.h"

namespace fuseway {

namespace {
void SetShown(fw::GameObject* g, bool shown) {
  if (g) g->SetActive(shown);
}
}  // namespace

void PlayUI::Reflect(fw::TypeBuilder<PlayUI>& t) {
  // The strings are the registered names and some differ from the members, as m_progress does from
  // progress, so renaming a member should leave its string alone.
  t.Field("tipText", &PlayUI::tipText)
      .Field("coinText", &PlayUI::coinText)
      .Field("levelText", &PlayUI::levelText)
      .Field("moneyIcon", &PlayUI::moneyIcon)
      .Field("nextButton", &PlayUI::nextButton)
      .Field("coinTextAnim", &PlayUI::coinTextAnim)
      .Field("m_objCompleteGuide", &PlayUI::completeGuideObject)
      .Field("guide", &PlayUI::guide)
      .Field("m_progress", &PlayUI::progress)
      .Field("m_completeGuide", &PlayUI::completeGuide)
      .Field("m_EndShootProgress", &PlayUI::endShootProgress)
      .Field("m_feverControl", &PlayUI::feverControl)
      .Op("ShowTip", &PlayUI::ShowTip)
      .Op("HideTip", &PlayUI::HideTip)
      .Op("ShowNextButton", &PlayUI::ShowNextButton)
      .Op("HideNextButton", &PlayUI::HideNextButton)
      .Op("ShowGuide", &PlayUI::ShowGuide)
      .Op("HideGuide", &PlayUI::HideGuide)
      .Op("ShowCompleteGuide", &PlayUI::ShowCompleteGuide)
      .Op("HideCompleteGuide", &PlayUI::HideCompleteGuide)
      .Op("TestFlyMoney", &PlayUI::TestFlyMoney)
      .Op("TestToast", &PlayUI::TestToast)
      .Op("TestHapticsFeedback", &PlayUI::TestHapticsFeedback);
}

void PlayUI::UpdateUI(int curLevel) {
  // Money is read from the store here, while the level is whatever the caller passes.
  MoneyCounter::Show(coinText.get(), G::dc.GetMoney());
  if (levelText) levelText->text = "Level " + std::to_string(curLevel);
}

// Falls back to the world origin when there is no icon.
fw::Vector3 PlayUI::CollectMoneyPosition() const {
  return moneyIcon ? moneyIcon->transform().position() : fw::Vector3::zero();
}

void PlayUI::ShowTip(const std::string& v) {
  if (!tipText) return;
  // An empty string keeps the text already there and just shows the tip.
  if (!v.empty()) tipText->text = v;
  tipText->gameObject().SetActive(true);
}

void PlayUI::HideTip() {
  if (tipText) tipText->gameObject().SetActive(false);
}

void PlayUI::ShowNextButton() {
  // The reference is tested before gameObject() is called on it; SetShown then ignores the null.
  SetShown(nextButton ? &nextButton->gameObject() : nullptr, true);
}
void PlayUI::HideNextButton() {
  SetShown(nextButton ? &nextButton->gameObject() : nullptr, false);
}
void PlayUI::ShowGuide() {
  SetShown(guide.get(), true);
}
void PlayUI::HideGuide() {
  SetShown(guide.get(), false);
}

void PlayUI::BlowCoinText() {
  fw::Animator* anim = coinTextAnim.get();
  if (!anim) return;
  // A disabled animator is only switched on, without the trigger; calls that find it enabled fire
  // "Blow".
  if (anim->enabled())
    anim->SetTrigger("Blow");
  else
    anim->SetEnabled(true);
}

void PlayUI::ShowCompleteGuide() {
  // The flag is the reverse of the overlay's visibility, and is set even when the overlay object
  // is absent.
  if (GameManager::instance) GameManager::instance->isMaskUI = false;
  SetShown(completeGuideObject.get(), true);
}

void PlayUI::HideCompleteGuide() {
  if (GameManager::instance) GameManager::instance->isMaskUI = true;
  SetShown(completeGuideObject.get(), false);
}

void PlayUI::TestFlyMoney() {
  PlayTapSound();
  const int amount = engine().random().Range(50, 200);
  // The second argument is a tenth of the amount in whole numbers: 57 gives 5.
  if (GameManager::instance)
    GameManager::instance->FlyCoins(amount, amount / 10, transform().position());
}

void PlayUI::TestToast() {
  PlayTapSound();
  ToastManager::Show(engine(), "This is a test toast!", 1);
}

void PlayUI::TestHapticsFeedback(float intensity) {
  Haptics::Feedback(engine(), intensity);
}

}  // namespace fuseway
