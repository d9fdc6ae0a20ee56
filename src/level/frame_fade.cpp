// See frame_fade.h.
#include "level/frame_fade.h"

#include "camera/camera_manager.h"
#include "character/character_control.h"
#include "flow/game_manager.h"

namespace fuseway {

void FrameFade::Reflect(fw::TypeBuilder<FrameFade>& t) {
  t.Field("m_renderers", &FrameFade::m_renderers).Field("m_bIsFaded", &FrameFade::m_bIsFaded);
}

void FrameFade::OnFrame() {
  if (m_bIsFaded || !CameraManager::instance || !GameScene::instance) return;
  const CharacterControl* runner = GameScene::instance->m_character.get();
  if (!runner || runner->transform().position().z <= transform().position().z) return;
  m_bIsFaded = true;
  CameraManager& director = *CameraManager::instance;
  for (const auto& r : m_renderers)
    if (r) director.StartRoutine(director.AlphaTarget(&transform(), r));
}

}  // namespace fuseway
