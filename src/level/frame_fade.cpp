// See frame_fade.h.
#include "level/frame_fade.h"

#include "camera/camera_manager.h"
#include "character/character_control.h"
#include "flow/game_manager.h"

namespace fuseway {

void FrameFade::Reflect(fw::TypeBuilder<FrameFade>& t) {
  t.Field("m_renderers", &FrameFade::renderers).Field("m_bIsFaded", &FrameFade::isFaded);
}

void FrameFade::OnFrame() {
  // The director is tested before isFaded is set, so a frame passed while it is missing can still
  // fade later.
  if (isFaded || !CameraManager::instance || !GameScene::instance) return;
  const CharacterControl* runner = GameScene::instance->character.get();
  if (!runner || runner->transform().position().z <= transform().position().z) return;
  // Set before the routines start, so the next frame does not start them again on the same
  // renderers.
  isFaded = true;
  CameraManager& director = *CameraManager::instance;
  for (const auto& r : renderers)
    if (r) director.StartRoutine(director.AlphaTarget(&transform(), r));
}

}  // namespace fuseway
