// One column of boxes standing across a strip of the road. The wall builds its boxes at its first
// frame from the "Items/box" template, one slot of cubeInterval apart along the local up axis of
// boxesParent. A throw claims a box at once (ReduceCount); the bomb knocks the lowest standing
// box out when it arrives (BombReduceCube), and the boxes above slide down one slot each. Every box
// and every debris piece shares one material, so a single colour write recolours the whole column
// by the number of boxes left. Rules it keeps:
//  - 0 <= currentActual <= maxCubeCount; boxes below index currentActual are hidden.
//  - currentCount (unclaimed boxes) never goes below 0 and never exceeds the boxes left.
//  - A hit that finds no box standing (the zone opened the wall while the bomb flew) shakes the
//    camera and plays the debris, but knocks nothing out and leaves the count alone.
#pragma once

#include <memory>
#include <vector>

#include "platform/core.h"

namespace fw {
class Text;
class Material;
}  // namespace fw

namespace fuseway {

class RoadWall final : public fw::Component {
  FW_COMPONENT(RoadWall)
 public:
  /// The most boxes a wall may hold. The 99th box stands 118 m up, far above anything the camera
  /// ever frames (its views take in the lowest dozen or so), so a taller wall shows nothing more;
  /// every box costs a scene object, and a count in the millions would only eat memory and time.
  static constexpr int kMaxBoxes = 99;

  // Set by the level designer.
  fw::Ref<fw::Text> showText;
  fw::Ref<fw::Transform> boxesParent;
  fw::Ref<fw::GameObject> fx;
  int maxHealth = 0;
  std::vector<fw::Color> materialColors;

  // Kept at run time.
  float cubeInterval = 1.2f;
  float checkAreaX = 1.2f;
  fw::Ref<fw::GameObject> boxTemplate;
  int maxCubeCount = 0;
  int currentCount = 0;
  int currentActual = 0;
  /// Shared by every box and debris piece of this wall; not a scene value, so not in the table
  /// (each box's MeshRenderer.color shows it to traces).
  std::shared_ptr<fw::Material> currentMaterial;
  std::vector<fw::Ref<fw::Transform>> boxList;
  std::vector<fw::Vector3> boxPositionList;

  static void Reflect(fw::TypeBuilder<RoadWall>& t);

  void OnCreate() override;
  void OnFirstFrame() override;

  void Clear();
  void SpawnBoxes();
  void UpdateMaterialColor();
  /// The aim point while a box is left to claim, else nullptr.
  fw::Transform* GetBombPoint();
  void ReduceCount();
  /// A normal bomb arrived; `target` is the point it was aimed at (unused).
  void BombReduceCube(fw::Transform* target);
  bool IsNoBlock() const { return maxCubeCount == currentActual; }
  bool IsEmpty() const { return currentCount == 0; }
  /// Whether x lies in this wall's strip, widened by offsetArea on each side:
  /// (wallX - half, wallX + half] with half = checkAreaX / 2 + offsetArea.
  bool IsInAreaX(float xvalue, float offsetArea) const;
  void ReduceAll();
  void SetWallAlpha(float value);
  void ActiveExplosion();

  fw::Routine WallAlphaAnimation(float targetValue);
  fw::Routine UpdateBoxPosition();

 private:
  /// Puts the shared material on the renderers of the effect's direct children.
  void ShareMaterial(fw::GameObject& effect);
};

}  // namespace fuseway
