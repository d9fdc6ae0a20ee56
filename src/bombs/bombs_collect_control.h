// The column of bombs on the runner's back. It keeps a fixed number of slots rising straight up
// from its own transform (the anchor) and the carried bombs in a list from the bottom up, and
// animates every change: a new bomb joins at the bottom while the ones above bounce, a thrown bomb
// leaves from the bottom while the rest settle one after another, the column sways behind the
// steering, and in fever mode the slots spread, the bombs grow and their shared glow pulses.
//
// Rules it keeps:
//  - currentCount is the length of bombList; only bombs below min(count, showCount) have a
//    slot; a bomb at showCount or above is inactive until removals bring it down.
//  - The layout (UpdateShow, once per physics step) writes only x and z: the slot heights reach
//    the bombs through the bounce and settle tweens. It allocates nothing.
//  - All carried bombs draw with one material instance, so one emission write pulses them all.
//  - The runner counts bombs for play itself; this component decides only what is shown where.
#pragma once

#include <memory>
#include <vector>

#include "platform/core.h"
#include "platform/render/render.h"

namespace fuseway {

class BombsCollectControl final : public fw::Component {
  FW_COMPONENT(BombsCollectControl)
 public:
  // Set by the level designer.
  float followSpeedX = 12;
  int showCount = 16;
  fw::Ref<fw::Transform> bombsCollectParent;

  // Fixed.
  float normalInterval = 0.5f;
  float feverInterval = 0.8f;
  float normalScale = 1.5f;
  float feverScale = 2.2f;

  // Run-time state.
  std::vector<fw::Vector3> pointList;
  std::vector<fw::Ref<fw::Transform>> bombList;
  int currentCount = 0;
  int hideBombs = 0;
  bool isAllDropped = false;
  fw::Ref<fw::GameObject> tempBomb;
  bool isFever = false;
  std::shared_ptr<fw::Material> bombsMaterial;

  static void Reflect(fw::TypeBuilder<BombsCollectControl>& t);

  void OnEnable() override { InitValue(normalInterval); }
  void OnFirstFrame() override;

  void InitValue(float interval);
  /// Moves every slot back over the anchor at a new spacing (fever on and off).
  void UpdatePointList(float interval);
  void UpdatePoints();
  /// The sway and placement of one physics step; the runner calls it unless the bombs dropped.
  void UpdateShow();
  [[nodiscard]] float TargetX(int currentIndex) const;

  /// A picked-up bomb joins at the bottom.
  void AddBombs(fw::Ref<fw::Transform> bombs);
  /// Takes the bottom bomb out and returns it (the thrower shrinks and destroys it); null when
  /// the stack is empty.
  fw::Transform* ReduceBombs();

  /// Folds the stack into its bottom bomb, the one held at the finish.
  void ShowTarget(fw::Ref<fw::Transform> flyTarget);
  fw::Routine ShowTargetRoutine(fw::Ref<fw::Transform> flyTarget);
  void HideStartBomb(bool autoShow);
  /// Pops the held bomb in (from the kept copy when the stack is empty).
  void ShowStartBomb();
  void HideBombs();
  void DropAllBombs();

  void ActiveFever();
  void HideFever();
  [[nodiscard]] float GetFeverBombsScale() const { return feverScale; }
  void UpdateBombsScale(float scale);
  void ActiveFeverBombs(bool active);

  /// How many bombs have a slot (and are drawn).
  [[nodiscard]] int ShownCount() const { return fw::Mathf::Min(currentCount, showCount); }

 private:
  [[nodiscard]] float CurrentScale() const { return isFever ? feverScale : normalScale; }
  fw::Transform* BombAt(int index) const;

  fw::Routine UpdateAddBombsY();
  fw::Routine UpdateBombsY(int startindex);
  fw::Routine BombsScaleAnimation(float startScale, float targetScale);
  fw::Routine ColorAnimation();
};

}  // namespace fuseway
