// What the run throws about (the chips of a hit wall, the boxes a blast frees, glass shards, spent
// bombs, the chest's coins) lives only while someone may see it. The runner never turns back, so
// a piece the camera has passed, or one that has fallen below the road, is gone for good once no
// part of it is in view: it is removed with its object, and its physics bodies with it. A piece
// is the Debris's object and everything below it.
// Rules it keeps:
//  - Nothing is removed while a part of it is in the main camera's view (each drawn mesh's ball,
//    grown by viewMargin so the camera's pull-back and shake cannot bring it back) or while a
//    burst of it is playing.
//  - A piece goes only when every drawn part lies behindCamera behind the camera along the
//    road, or below belowRoad.
//  - At most maxLive pieces live at once: a new piece past that removes the oldest pieces that
//    are out of view, as many as it takes; pieces in view stay even then.
// A disabled Debris waits: a thrown bomb becomes debris when its flight is over.
#pragma once

#include <vector>

#include "platform/core.h"

namespace fw {
class Camera;
struct ViewFrustum;
}  // namespace fw

namespace fuseway {

class Debris final : public fw::Component {
  FW_COMPONENT(Debris)
 public:
  /// Metres behind the camera, along the road, past which the camera has left a part for good.
  float behindCamera = 8;
  /// Height below which a part has fallen off the road for good.
  float belowRoad = -3;
  /// Metres added to each part's ball for the view test.
  float viewMargin = 4;
  /// The most pieces alive at once.
  int maxLive = 200;

  static void Reflect(fw::TypeBuilder<Debris>& t);

  void OnFirstFrame() override;
  void OnLateFrame() override;

  /// Whether some part of the piece may be seen from `view` now.
  bool InView(const fw::ViewFrustum& view) const;
  /// Whether every drawn part is behind the camera at `eye`, or below the road.
  bool Passed(fw::Vector3 eye) const;

 private:
  /// Removes the oldest pieces out of view while more than maxLive live.
  void KeepWithinBound();
  bool Live() const { return isActiveAndEnabled() && !gameObject().destroyPending(); }
};

}  // namespace fuseway
