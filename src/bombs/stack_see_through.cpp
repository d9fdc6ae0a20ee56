// See stack_see_through.h. The fade is worked out on screen (viewport y), so it follows the camera
// through its pull-backs, its side view and the finish moves without numbers of its own.
#include "bombs/stack_see_through.h"

#include <algorithm>

#include "bombs/bombs_collect_control.h"

namespace fuseway {

void StackSeeThrough::Reflect(fw::TypeBuilder<StackSeeThrough>& t) {
  t.Field("m_fHeadHeight", &StackSeeThrough::headHeight)
      .Field("m_fBombRadius", &StackSeeThrough::bombRadius)
      .Field("m_fSeeThrough", &StackSeeThrough::seeThrough);
}

float StackSeeThrough::OpacityAt(const fw::Camera& camera, fw::Vector3 head, fw::Vector3 centre,
                                 float radius) const {
  const fw::Vector3 c = camera.WorldToViewportPoint(centre);
  const fw::Vector3 line = camera.WorldToViewportPoint(head);
  if (c.z <= 0 || line.z <= 0) return 1;
  // A bomb's height on screen, from its centre to its top.
  const float r = camera.WorldToViewportPoint(centre + fw::Vector3(0, radius, 0)).y - c.y;
  if (r <= 0) return 1;
  // Solid while its top is below the line, see-through once its bottom is above it.
  const float above = fw::Mathf::Clamp01((c.y - line.y + r) / (2 * r));
  return fw::Mathf::Lerp(1.0f, seeThrough, above);
}

void StackSeeThrough::OnLateFrame() {
  auto* stack = gameObject().GetComponent<BombsCollectControl>();
  const fw::Camera* camera = fw::Camera::main(engine());
  const fw::Transform* runner = transform().parent();
  std::vector<fw::Ref<fw::Transform>> faded;
  if (stack && camera && runner && !stack->isAllDropped) {
    const fw::Vector3 head = runner->position() + fw::Vector3(0, headHeight, 0);
    const int shown = std::min(stack->ShownCount(), static_cast<int>(stack->bombList.size()));
    for (int i = 0; i < shown; ++i) {
      fw::Transform* bomb = stack->bombList[static_cast<size_t>(i)].get();
      if (!bomb) continue;
      const float radius = bombRadius * bomb->lossyScale().x;
      const float opacity = OpacityAt(*camera, head, bomb->position(), radius);
      SetOpacity(*bomb, opacity);
      if (opacity < 1) faded.emplace_back(bomb);
    }
  }
  // Whatever was faded and is not now (thrown, dropped, folded away) is drawn solid again.
  for (const auto& was : faded_)
    if (fw::Transform* bomb = was.get();
        bomb && std::none_of(faded.begin(), faded.end(),
                             [bomb](const auto& now) { return now.get() == bomb; }))
      SetOpacity(*bomb, 1);
  faded_ = std::move(faded);
}

void StackSeeThrough::SetOpacity(fw::Transform& bomb, float opacity) {
  for (fw::MeshRenderer* r : bomb.gameObject().GetComponentsInChildren<fw::MeshRenderer>(true))
    r->opacity = opacity;
}

}  // namespace fuseway
