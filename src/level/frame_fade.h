// The frame of a finish pane (its posts and crossbar) fades once the runner has run through it.
// The follow camera comes on behind the runner and flies through the frame a moment later, the
// crossbar sweeping across the middle of the view; faded, the frame no longer stands between the
// player and the runner. The fade is the camera director's own (AlphaTarget: to 0.2 over 0.3 s),
// started once, on the director.
// Rules it keeps:
//  - Nothing fades before the runner is past the frame, so a pane the runner stops at stays as it
//    is.
#pragma once

#include <vector>

#include "platform/core.h"
#include "platform/render/render.h"

namespace fuseway {

class FrameFade final : public fw::Component {
  FW_COMPONENT(FrameFade)
 public:
  // Set by the level designer.
  std::vector<fw::Ref<fw::MeshRenderer>> renderers;

  // Kept at run time.
  bool isFaded = false;

  static void Reflect(fw::TypeBuilder<FrameFade>& t);

  void OnFrame() override;
};

}  // namespace fuseway
