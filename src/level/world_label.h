// A canvas label pinned to a point of the 3D world: every frame, after the updates, it moves its
// element to where the point appears on screen and sizes it by distance, as a label painted on the
// object would look. The canvas is screen-space only, so this is how walls show their box counts.
// Rules it keeps:
//  - The element is a direct child of its Canvas (its local position is in canvas units from the
//    screen centre).
//  - Behind the camera, nearer than nearDistance or farther than farDistance, the element's
//    graphics are switched off; they come back when the point is in range again.
//  - Out of range, the label looks again only when the camera could have closed the gap, at
//    maxApproachSpeed: a road of walls costs per frame what is near the camera, not its length.
#pragma once

#include "platform/core.h"

namespace fuseway {

class WorldLabel final : public fw::Component {
  FW_COMPONENT(WorldLabel)
 public:
  fw::Ref<fw::Transform> anchor;
  /// Distance (metres) at which the element has its own scale.
  float referenceDistance = 10;
  float nearDistance = 0.5f;
  float farDistance = 60;
  float minScale = 0.25f;
  float maxScale = 2;
  /// The fastest the camera's view distance to a point changes (metres per second), its runs,
  /// glides and turns included.
  float maxApproachSpeed = 40;
  bool visible = true;
  /// Game time at which an out-of-range label looks again.
  double nextLook = 0;

  static void Reflect(fw::TypeBuilder<WorldLabel>& t);

  void OnLateFrame() override;

 private:
  void SetVisible(bool show);
};

}  // namespace fuseway
