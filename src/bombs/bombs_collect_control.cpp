// The bomb column on the runner's back. See bombs_collect_control.h for the rules; the timings
// (bounce 0.15 s, settle at 10 units per second bottom first, fold steps 0.1 s apart, the 0.8 s
// glow cycle) are what makes the column read as springy without hiding the count.
#include "bombs/bombs_collect_control.h"

#include "bombs/bomb_look.h"
#include "bombs/pick_bomb.h"
#include "platform/tween/tween.h"

namespace fuseway {

namespace {
// Units per second for settling moves. SetSpeed makes the distance decide the time, so the
// duration of 1 given to MoveY does not: a bomb 0.5 above its slot needs 0.05 s.
constexpr float kSettleSpeed = 10;
using bomb_look::RandomTurn;
}  // namespace

void BombsCollectControl::Reflect(fw::TypeBuilder<BombsCollectControl>& t) {
  t.Field("m_fFollowSpeedX", &BombsCollectControl::followSpeedX)
      .Field("m_iShowCount", &BombsCollectControl::showCount)
      .Field("m_tBombsCollectParent", &BombsCollectControl::bombsCollectParent)
      .Field("m_fNormalInterval", &BombsCollectControl::normalInterval)
      .Field("m_fFeverInterval", &BombsCollectControl::feverInterval)
      .Field("m_fNomralScale", &BombsCollectControl::normalScale)
      .Field("m_fFeverScale", &BombsCollectControl::feverScale)
      .Field("m_vPointList", &BombsCollectControl::pointList)
      .Field("m_tBombList", &BombsCollectControl::bombList)
      .Field("m_iCurrentCount", &BombsCollectControl::currentCount)
      .Field("m_iHideBombs", &BombsCollectControl::hideBombs)
      .Field("m_bIsDropAll", &BombsCollectControl::isAllDropped)
      .Field("m_tempBombObj", &BombsCollectControl::tempBomb)
      .Field("m_bIsFever", &BombsCollectControl::isFever)
      .Op("InitValue", &BombsCollectControl::InitValue)
      .Op("UpdatePointList", &BombsCollectControl::UpdatePointList)
      .Op("UpdatePoints", &BombsCollectControl::UpdatePoints)
      .Op("UpdateShow", &BombsCollectControl::UpdateShow)
      .Op("AddBombs", &BombsCollectControl::AddBombs)
      .Op("ShowTarget", &BombsCollectControl::ShowTarget)
      .Op("HideStartBomb", &BombsCollectControl::HideStartBomb)
      .Op("ShowStartBomb", &BombsCollectControl::ShowStartBomb)
      .Op("HideBombs", &BombsCollectControl::HideBombs)
      .Op("DropAllBombs", &BombsCollectControl::DropAllBombs)
      .Op("ActiveFever", &BombsCollectControl::ActiveFever)
      .Op("HideFever", &BombsCollectControl::HideFever)
      .Op("UpdateBombsScale", &BombsCollectControl::UpdateBombsScale)
      .Op("AcitveFeverBombs", &BombsCollectControl::ActiveFeverBombs);
}

// List and count are reset together because currentCount must equal the list's length. The slots
// are left alone: OnEnable has already filled them through InitValue.
void BombsCollectControl::OnFirstFrame() {
  bombList.clear();
  currentCount = 0;
}

// Fixes the number of slots; a later change of showCount does not resize the list. A negative
// showCount gives none, and the zero vectors are placeholders that UpdatePointList overwrites.
void BombsCollectControl::InitValue(float interval) {
  pointList.assign(static_cast<size_t>(fw::Mathf::Max(showCount, 0)), fw::Vector3::zero());
  UpdatePointList(interval);
}

// Slot i lies i intervals above the anchor: slot 3 is 1.5 up at the normal 0.5 and 2.4 up at the
// fever 0.8. Any sway in x is lost here. Carried bombs take a new height only when a later bounce,
// settle or fold reads the slots.
void BombsCollectControl::UpdatePointList(float interval) {
  const fw::Vector3 anchor = transform().position();
  for (size_t i = 0; i < pointList.size(); ++i)
    pointList[i] = anchor + fw::Vector3(0, interval * static_cast<float>(i), 0);
}

// Once DropAllBombs has set the flag the layout stops, otherwise it would keep pulling the dropped
// bombs back to their slots.
void BombsCollectControl::UpdatePoints() {
  if (!isAllDropped) UpdateShow();
}

// Callers test the result for null, which covers both an index outside the list and an empty
// reference. Routines rely on this when the column shrinks while they wait.
fw::Transform* BombsCollectControl::BombAt(int index) const {
  if (index < 0 || index >= static_cast<int>(bombList.size())) return nullptr;
  return bombList[static_cast<size_t>(index)].get();
}

// Slot 0 follows the anchor and each higher slot follows the one below it. The upper end is not
// checked, so currentIndex must not exceed the number of slots.
float BombsCollectControl::TargetX(int currentIndex) const {
  if (currentIndex <= 0) return transform().position().x;
  return pointList[static_cast<size_t>(currentIndex - 1)].x;
}

void BombsCollectControl::UpdateShow() {
  // Capped at 1 because LerpUnclamped would carry a slot past its target. With the default speed
  // of 12 the cap takes effect in steps longer than 1/12 s.
  const float factor = fw::Mathf::Min(engine().time().deltaTime * followSpeedX, 1.0f);
  const fw::Vector3 anchor = transform().position();
  const int shown = ShownCount();
  const int slots = static_cast<int>(pointList.size());
  for (int i = 0; i < slots; ++i) {
    fw::Vector3& slot = pointList[static_cast<size_t>(i)];
    // TargetX, with the anchor read once per step.
    const float tx = i == 0 ? anchor.x : pointList[static_cast<size_t>(i - 1)].x;
    // Going bottom up, each slot chases the already moved one below, which bends the column. With
    // factor 0.24 and the anchor moving from 0 to 1, slot 0 goes to 0.24 and slot 1 to 0.0576.
    slot.x = fw::Mathf::LerpUnclamped(slot.x, tx, factor);
    slot.z = anchor.z;
    // Slots without a bomb sway as well, so a bomb that gets one later joins the curve where it
    // already is.
    if (i < shown) {
      if (fw::Transform* bomb = BombAt(i)) bomb->SetPosition({slot.x, bomb->position().y, slot.z});
    }
  }
}

void BombsCollectControl::AddBombs(fw::Ref<fw::Transform> bombs) {
  fw::Transform* bomb = bombs.get();
  if (!bomb) return;
  auto& tweens = fw::Tweens::Of(engine());
  // Read before the scale is zeroed on the next line, since outside fever the bomb grows back to
  // the size it came with.
  const float s = isFever ? feverScale : bomb->localScale().x;
  bomb->SetLocalScale(fw::Vector3::zero());
  tweens.ScaleTo(*bomb, s, 0.2f).SetDelay(0.1f);

  if (auto* pick = bomb->gameObject().GetComponent<PickBomb>()) {
    // The first bomb with a PickBomb supplies the material and later ones take it over, which lets
    // ColorAnimation reach them all with one write.
    if (!bombsMaterial) bombsMaterial = pick->GetMaterial(0);
    pick->SetMaterial(0, bombsMaterial);
  }
  // The old bottom bomb may still be popping in or moving. Its tweens are finished before it
  // becomes index 1 and gets a new bounce.
  if (currentCount > 0) {
    if (fw::Transform* bottom = BombAt(0)) tweens.CompleteTweensOf(*bottom);
  }
  bombList.insert(bombList.begin(), bomb);
  ++currentCount;
  if (currentCount > showCount) {
    if (fw::Transform* over = BombAt(showCount)) over->gameObject().SetActive(false);
    ++hideBombs;
    bomb->gameObject().SetActive(false);
  }
  if (bombsCollectParent) bomb->SetParent(bombsCollectParent.get(), true);
  // Started after the insert, because the routine reads the new order and count at once.
  StartRoutine(UpdateAddBombsY());

  // Made only on the first pickup and kept inactive, so that ShowStartBomb has something to show
  // when the column is empty.
  if (!tempBomb) {
    fw::GameObject& copy = engine().Instantiate(bomb->gameObject());
    copy.name = bomb->gameObject().name + " (held)";
    copy.SetActive(false);
    if (auto* pick = copy.GetComponent<PickBomb>()) pick->SetMaterial(0, bombsMaterial);
    tempBomb = copy;
  }
}

// Bounces the column in two phases. The higher the bomb, the further it is thrown above its slot:
// bomb 3 rises 0.45 too far, then falls back in 0.045 s. The new bomb at index 0 waits 0.15 s and
// goes straight to its slot.
fw::Routine BombsCollectControl::UpdateAddBombsY() {
  auto& tweens = fw::Tweens::Of(engine());
  {
    const int n = ShownCount();
    for (int i = 0; i < n; ++i) {
      fw::Transform* bomb = BombAt(i);
      if (!bomb) continue;
      const float y = pointList[static_cast<size_t>(i)].y;
      if (i == 0) {
        tweens.MoveY(*bomb, y, 0.15f).SetDelay(0.15f);
      } else {
        tweens.MoveY(*bomb, y + 0.15f * static_cast<float>(i), 0.1f);
      }
    }
  }
  co_await fw::WaitForSeconds(0.15f);
  // Count and slot heights are read again, as bombs may have come or gone and fever may have
  // changed the spacing during the wait.
  const int n = ShownCount();
  for (int i = 0; i < n; ++i) {
    if (fw::Transform* bomb = BombAt(i))
      tweens.MoveY(*bomb, pointList[static_cast<size_t>(i)].y, 1).SetSpeed(kSettleSpeed);
  }
}

fw::Transform* BombsCollectControl::ReduceBombs() {
  if (currentCount < 1 || bombList.empty()) return nullptr;
  const int oldCount = currentCount;
  fw::Transform* removed = bombList.front().get();
  bombList.erase(bombList.begin());
  --currentCount;
  if (hideBombs > 0) {
    // After the erase, the first bomb without a slot has moved down to the top one. With 18
    // carried and 16 slots the index is min(18, 16) - 1 = 15, which holds the bomb that was at 16.
    if (fw::Transform* revealed = BombAt(fw::Mathf::Min(oldCount, showCount) - 1)) {
      revealed->gameObject().SetActive(true);
      if (!pointList.empty()) revealed->SetPosition(pointList.back());
    }
    --hideBombs;
  }
  StartRoutine(UpdateBombsY(0));
  return removed;
}

// Settles the bombs one after another from startindex. Each pass waits 0.06 s and each move adds
// 0.015 s per index, so bomb 4 starts after about 0.3 s.
fw::Routine BombsCollectControl::UpdateBombsY(int startindex) {
  auto& tweens = fw::Tweens::Of(engine());
  const int c = static_cast<int>(bombList.size());
  for (int i = startindex; i < c; ++i) {
    if (i < ShownCount()) {
      if (fw::Transform* bomb = BombAt(i)) {
        // Ends a bounce or an earlier settle first, so that two tweens do not write the same
        // height.
        tweens.CompleteTweensOf(*bomb);
        tweens.MoveY(*bomb, pointList[static_cast<size_t>(i)].y, 1)
            .SetSpeed(kSettleSpeed)
            .SetDelay(0.015f * static_cast<float>(i));
      }
    }
    co_await fw::WaitForSeconds(0.06f);
  }
}

void BombsCollectControl::ShowTarget(fw::Ref<fw::Transform> flyTarget) {
  StartRoutine(ShowTargetRoutine(flyTarget));
}

// Takes out the bomb at index 1 on each pass, so the bottom one stays: five bombs need four passes
// of 0.1 s.
fw::Routine BombsCollectControl::ShowTargetRoutine(fw::Ref<fw::Transform> flyTarget) {
  auto& tweens = fw::Tweens::Of(engine());
  int k = static_cast<int>(bombList.size()) - 1;
  while (k > 0) {
    if (bombList.size() < 2) break;  // removals elsewhere emptied the column meanwhile
    fw::Ref<fw::Transform> bombRef = bombList[1];
    bombList.erase(bombList.begin() + 1);
    --currentCount;
    --k;
    if (fw::Transform* bomb = bombRef.get()) {
      // Leaving the column's parent keeps the folding bomb out of reach of HideBombs and
      // DropAllBombs.
      if (fw::Transform* target = flyTarget.get()) bomb->SetParent(target->parent(), true);
      fw::GameObject* object = &bomb->gameObject();
      // The callback runs later, when the object may already be gone, so it holds a reference it
      // can test and not the bare pointer.
      fw::Ref<fw::GameObject> objectRef = object;
      const fw::Vector3 bottom = pointList.empty() ? transform().position() : pointList[0];
      tweens.NewSequence()
          .Append(tweens.Move(*bomb, bottom, 0.1f))
          .Join(tweens.ScaleTo(*bomb, 0.0f, 0.1f))
          .OnComplete([this, objectRef] {
            if (fw::GameObject* g = objectRef.get()) engine().DestroyAtFrameEnd(*g);
          });
    }
    // The bombs above the gap jump down one slot without a tween; index 0 has not moved.
    const int shown = ShownCount();
    for (int i = 1; i < shown; ++i) {
      if (fw::Transform* b = BombAt(i)) b->SetPosition(pointList[static_cast<size_t>(i)]);
    }
    co_await fw::WaitForSeconds(0.1f);
  }
}

void BombsCollectControl::HideStartBomb(bool autoShow) {
  // The bomb is only switched off. It stays in the list and the count.
  if (fw::Transform* bottom = BombAt(0)) bottom->gameObject().SetActive(false);
  if (autoShow) Invoke("ShowStartBomb", 0.2f);
}

void BombsCollectControl::ShowStartBomb() {
  if (currentCount == 0) {
    // Nothing was ever carried in this level: there is no bomb to hold.
    fw::GameObject* held = tempBomb.get();
    if (!held) return;
    // Re-parented while still inactive, so that the pop-in below shows it (it was copied at
    // zero scale).
    held->transform().SetParent(bombsCollectParent.get(), true);
    bombList.clear();
    bombList.emplace_back(held->transform());
    if (!pointList.empty()) held->transform().SetPosition(pointList[0]);
    currentCount = 1;
  }
  fw::Transform* bottom = BombAt(0);
  // A bomb already on show is left as it is, so a repeated call does not restart the pop-in.
  if (!bottom || bottom->gameObject().activeSelf()) return;
  auto& tweens = fw::Tweens::Of(engine());
  bottom->SetLocalScale(fw::Vector3::zero());
  bottom->gameObject().SetActive(true);
  if (bottom->childCount() > 0) tweens.RotateTo(bottom->GetChild(0), RandomTurn(engine()), 0.3f);
  tweens.ScaleTo(*bottom, 1.5f, 0.2f);
}

void BombsCollectControl::HideBombs() {
  if (bombsCollectParent) bombsCollectParent->gameObject().SetActive(false);
}

void BombsCollectControl::DropAllBombs() {
  if (isAllDropped) return;
  isAllDropped = true;
  fw::Transform* parent = bombsCollectParent.get();
  if (!parent) return;
  const int count = parent->childCount();
  // The live child count is tested too, which keeps GetChild in range if Active takes a child away
  // from the parent.
  for (int i = 0; i < count && i < parent->childCount(); ++i) {
    if (auto* pick = parent->GetChild(i).gameObject().GetComponent<PickBomb>()) pick->Active();
  }
}

void BombsCollectControl::ActiveFever() {
  // Set before ColorAnimation starts, because the pulse tests this flag first and would otherwise
  // end at once.
  isFever = true;
  UpdatePointList(feverInterval);
  StartRoutine(BombsScaleAnimation(CurrentScale(), feverScale));
  StartRoutine(ColorAnimation());
}

void BombsCollectControl::HideFever() {
  // The glow does not stop here: it finishes its current cycle, up to 0.8 s, and then goes black.
  isFever = false;
  UpdatePointList(normalInterval);
  StartRoutine(BombsScaleAnimation(CurrentScale(), normalScale));
}

void BombsCollectControl::UpdateBombsScale(float scale) {
  StartRoutine(BombsScaleAnimation(CurrentScale(), scale));
}

void BombsCollectControl::ActiveFeverBombs(bool active) {
  for (int i = 0; i < currentCount; ++i) {
    fw::Transform* bomb = BombAt(i);
    auto* pick = bomb ? bomb->gameObject().GetComponent<PickBomb>() : nullptr;
    if (!pick) continue;
    if (active) {
      pick->FeverAnimation();
    } else {
      pick->StopFever();
    }
  }
}

// Scales one bomb per frame, bottom first, while the timer advances once per pass, so more bombs
// make the change last longer. Halfway from 1.5 to 2.2 a bomb gets 1.85.
fw::Routine BombsCollectControl::BombsScaleAnimation(float startScale, float targetScale) {
  constexpr float kDuration = 1;
  float timer = 0;
  while (timer < kDuration) {
    const int n = currentCount;
    // Without bombs there is nothing to wait on: the pass would spin through the second at once.
    if (n == 0) co_return;
    timer += engine().time().deltaTime;
    const float v = fw::Mathf::Lerp(startScale, targetScale, timer / kDuration);
    for (int i = 0; i < n; ++i) {
      // Bombs removed during the pass are skipped without spending a frame on them.
      if (i >= currentCount) continue;
      if (fw::Transform* bomb = BombAt(i)) bomb->SetLocalScale({v, v, v});
      co_await fw::WaitForEndOfFrame();
    }
  }
}

// The material is tested on every write since fever can begin before a pickup has supplied one.
fw::Routine BombsCollectControl::ColorAnimation() {
  return bomb_look::PulseGlow(
      engine(),
      [this](fw::Color c) {
        if (bombsMaterial) bombsMaterial->SetColor(fw::Material::kEmissionColor, c);
      },
      [this] { return isFever; });
}

}  // namespace fuseway
