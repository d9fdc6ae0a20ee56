// The carried bombs that stand over the road ahead are drawn see-through. The column rises
// straight up the middle of the view, so a tall stack (a fever stack above all, its bombs grown
// and spread) would hide the walls and bombs the runner is heading for; the bombs level with the
// runner stay solid, and every bomb above the runner's head on screen fades to seeThrough,
// blending over one bomb's height, so the stack still reads as a column of that many bombs. Only
// how the bombs are drawn changes: their places, scales and glow are the stack's.
// Rules it keeps:
//  - Runs after the frame's updates, so it sees the camera and the bombs as they are drawn.
//  - Dropped bombs (the runner died) and bombs that left the stack are drawn solid again.
#pragma once

#include <vector>

#include "platform/core.h"
#include "platform/render/render.h"

namespace fuseway {

class BombsCollectControl;

class StackSeeThrough final : public fw::Component {
  FW_COMPONENT(StackSeeThrough)
 public:
  /// Height of the runner's head above its feet (the stack's parent); the line on screen above
  /// which the road ahead lies.
  float headHeight = 1.9f;
  /// The radius of a bomb at scale 1, over which a bomb fades as it crosses that line.
  float bombRadius = 0.15f;
  /// The opacity of a bomb above the line.
  float seeThrough = 0.35f;

  static void Reflect(fw::TypeBuilder<StackSeeThrough>& t);

  void OnLateFrame() override;

  /// How solid a bomb at `centre` with `radius` is drawn for a camera, the runner's head at
  /// `head`: 1 below the head's line on screen, seeThrough a radius above it.
  [[nodiscard]] float OpacityAt(const fw::Camera& camera, fw::Vector3 head, fw::Vector3 centre,
                                float radius) const;

 private:
  void SetOpacity(fw::Transform& bomb, float opacity);

  std::vector<fw::Ref<fw::Transform>> faded_;  // the bombs last drawn below full opacity
};

}  // namespace fuseway
