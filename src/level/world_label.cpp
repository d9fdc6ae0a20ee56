/*
 * Projects a world point to the screen each late frame, then places and scales the canvas element
 * there. A point out of range hides the graphics and sets a time before which later frames return
 * at once.
 */
#include "level/world_label.h"

#include "platform/render/render.h"
#include "platform/ui/ui.h"

namespace fuseway {

void WorldLabel::Reflect(fw::TypeBuilder<WorldLabel>& t) {
  t.Field("anchor", &WorldLabel::anchor)
      .Field("referenceDistance", &WorldLabel::referenceDistance)
      .Field("nearDistance", &WorldLabel::nearDistance)
      .Field("farDistance", &WorldLabel::farDistance)
      .Field("minScale", &WorldLabel::minScale)
      .Field("maxScale", &WorldLabel::maxScale)
      .Field("maxApproachSpeed", &WorldLabel::maxApproachSpeed)
      .Field("m_bVisible", &WorldLabel::visible)
      .Field("m_dNextLook", &WorldLabel::nextLook);
}

void WorldLabel::OnLateFrame() {
  const double now = engine().time().time;
  if (now < nextLook) return;
  const fw::Transform* point = anchor.get();
  fw::Camera* camera = fw::Camera::main(engine());
  fw::Canvas* canvas = transform().parent()
                           ? transform().parent()->gameObject().GetComponent<fw::Canvas>()
                           : nullptr;
  // nextLook is left alone here, so a missing anchor, camera or canvas is looked for again next
  // frame.
  if (!point || !camera || !canvas) return SetVisible(false);
  const fw::Vector3 screen = camera->WorldToScreenPoint(point->position());
  if (screen.z < nearDistance || screen.z > farDistance) {
    // With the defaults, a point at 100 m is 40 m too far, so the next look is about 1 s away.
    const float gap = screen.z < nearDistance ? nearDistance - screen.z : screen.z - farDistance;
    // A millisecond early, for the rounding of positions and of the frames' summed times.
    if (maxApproachSpeed > 0) nextLook = now + gap / maxApproachSpeed - 1e-3;
    return SetVisible(false);
  }
  SetVisible(true);
  const fw::Screen& size = engine().screen();
  const float s = canvas->scaleFactor();
  // Pixels from the screen centre, divided by the canvas scale: x 1440 on a 1920 wide screen at
  // scale 2 gives 240.
  const fw::Vector3 local{(screen.x - size.width * 0.5f) / s, (screen.y - size.height * 0.5f) / s,
                          transform().localPosition().z};
  transform().SetLocalPosition(local);
  // With the defaults, 20 m gives 0.5, while 50 m gives 0.2, raised to 0.25.
  const float k = fw::Mathf::Clamp(referenceDistance / screen.z, minScale, maxScale);
  transform().SetLocalScale({k, k, 1});
}

void WorldLabel::SetVisible(bool show) {
  if (visible == show) return;
  visible = show;
  // Only graphics are switched, so this component keeps running and can show them again.
  for (const auto& c : gameObject().components())
    if (auto* g = dynamic_cast<fw::Graphic*>(c.get())) g->SetEnabled(show);
}

}  // namespace fuseway
