// A wall zone: one line of box walls across the road. The character's forward probe finds the
// zone's collider on physics layer 8 and asks it where to aim; its trigger volume is the wall line,
// where a character in the strip of a standing wall crashes and one at an open wall passes (and
// the zone stops being consulted). Walls still standing when the character leaves fade out.
// Rules it keeps:
//  - roadWalls order is the search order: the first wall in the strip with a box to claim wins.
//  - The aim strip is the wall's width plus the caller's margin; the crash strip is the bare width.
//  - isActive only ever goes from true to false.
//  - Only the object named "Character" counts at the wall line, by name, not by tag.
#pragma once

#include <vector>

#include "platform/core.h"

namespace fuseway {

class RoadWall;

class RoadWallsControl final : public fw::Component {
  FW_COMPONENT(RoadWallsControl)
 public:
  std::vector<fw::Ref<RoadWall>> roadWalls;
  bool isActive = true;
  int recordLastWallIndex = -1;

  static void Reflect(fw::TypeBuilder<RoadWallsControl>& t);

  /// The aim point of the first wall in the strip at xValue (widened by offsetArea) that still has
  /// a box to claim, or nullptr.
  fw::Transform* GetBombPoint(float xValue, float offsetArea);
  bool IsNoBlock() const;
  void DestroyAllWall();
  void ActiveBombsExplosion();
  void DownWallAlpha();

  void OnTriggerEnter(fw::Collider& other) override;
  void OnTriggerExit(fw::Collider& other) override;
};

}  // namespace fuseway
