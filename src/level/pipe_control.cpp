/*
 * Emits the coins of a run one by one from a coroutine, which the first frame starts and the scene
 * operation can start again. Each run counts its own coins, so overlapping runs do not share a
 * total.
 */
#include "level/pipe_control.h"

namespace fuseway {

void PipeControl::Reflect(fw::TypeBuilder<PipeControl>& t) {
  t.Field("m_objCoin", &PipeControl::coin)
      .Field("m_iCoinCount", &PipeControl::coinCount)
      .Field("m_fRadius", &PipeControl::radius)
      .Field("m_tSpawnerPoint", &PipeControl::spawnerPoint)
      .Field("m_fSpawnerInterval", &PipeControl::spawnerInterval)
      .Op("Spawner", &PipeControl::Spawner);
}

fw::Routine PipeControl::SpawnerCoin() {
  // `<` rather than the count's equality: a negative count must end the run, not emit forever.
  for (int emitted = 0; emitted < coinCount; ++emitted) {
    fw::GameObject* original = coin.get();
    // The template is looked up again for every coin; once it is gone, the run ends early.
    if (!original) co_return;
    fw::GameObject& copy = engine().Instantiate(*original);
    // The circle's y becomes world z below, which lays the disc flat.
    const fw::Vector2 spot = engine().random().insideUnitCircle() * radius;
    const fw::Vector3 centre = spawnerPoint ? spawnerPoint->position() : transform().position();
    copy.transform().SetPosition(centre + fw::Vector3(spot.x, 0, spot.y));
    copy.transform().SetEulerAngles(engine().random().insideUnitSphere() * 360.0f);
    co_await fw::WaitForSeconds(spawnerInterval);
  }
}

}  // namespace fuseway
