// The lifetime of thrown-about pieces: see debris.h. The check is one comparison of the piece's
// own position with the camera's each frame; only a piece whose object the camera has passed (or
// that fell below the road) looks at its drawn parts.
#include "level/debris.h"

#include <algorithm>
#include <optional>

#include "platform/render/render.h"

namespace fuseway {

void Debris::Reflect(fw::TypeBuilder<Debris>& t) {
  t.Field("m_fBehindCamera", &Debris::behindCamera)
      .Field("m_fBelowRoad", &Debris::belowRoad)
      .Field("m_fViewMargin", &Debris::viewMargin)
      .Field("m_iMaxLive", &Debris::maxLive);
}

void Debris::OnFirstFrame() {
  KeepWithinBound();
}

void Debris::OnLateFrame() {
  if (gameObject().destroyPending()) return;
  const fw::Camera* camera = fw::Camera::main(engine());
  if (!camera) return;
  if (!Passed(camera->transform().position()) || InView(camera->frustum())) return;
  engine().DestroyAtFrameEnd(gameObject());
}

bool Debris::InView(const fw::ViewFrustum& view) const {
  for (const fw::Burst* burst : gameObject().GetComponentsInChildren<fw::Burst>())
    if (burst->isActiveAndEnabled() && burst->playing) return true;
  for (const fw::MeshRenderer* r : gameObject().GetComponentsInChildren<fw::MeshRenderer>()) {
    if (!r->isActiveAndEnabled()) continue;
    if (const std::optional<fw::Ball> ball = r->WorldBall();
        ball && view.Sees(ball->centre, ball->radius + viewMargin))
      return true;
  }
  return false;
}

bool Debris::Passed(fw::Vector3 eye) const {
  const fw::Vector3 at = transform().position();
  if (at.z > eye.z - behindCamera && at.y > belowRoad) return false;
  for (const fw::MeshRenderer* r : gameObject().GetComponentsInChildren<fw::MeshRenderer>()) {
    if (!r->isActiveAndEnabled()) continue;
    const std::optional<fw::Ball> ball = r->WorldBall();
    if (!ball) continue;
    const bool behind = ball->centre.z + ball->radius < eye.z - behindCamera;
    const bool below = ball->centre.y + ball->radius < belowRoad;
    if (!behind && !below) return false;
  }
  return true;
}

void Debris::KeepWithinBound() {
  std::vector<Debris*> live = engine().FindObjectsOfType<Debris>();
  std::erase_if(live, [](const Debris* d) { return !d->Live(); });
  if (live.size() <= static_cast<size_t>(std::max(maxLive, 0))) return;
  size_t excess = live.size() - static_cast<size_t>(std::max(maxLive, 0));
  const fw::Camera* camera = fw::Camera::main(engine());
  const std::optional<fw::ViewFrustum> view =
      camera ? std::optional(camera->frustum()) : std::nullopt;
  // Oldest first: the engine lists components in the order they were made.
  for (Debris* d : live) {
    if (excess == 0) break;
    if (d == this || (view && d->InView(*view))) continue;
    engine().DestroyAtFrameEnd(d->gameObject());
    --excess;
  }
}

}  // namespace fuseway
