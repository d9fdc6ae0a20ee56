#include "level/pipe_control.h"

namespace fuseway {

void PipeControl::Reflect(fw::TypeBuilder<PipeControl>& t) {
  t.Field("m_objCoin", &PipeControl::m_objCoin)
      .Field("m_iCoinCount", &PipeControl::m_iCoinCount)
      .Field("m_fRadius", &PipeControl::m_fRadius)
      .Field("m_tSpawnerPoint", &PipeControl::m_tSpawnerPoint)
      .Field("m_fSpawnerInterval", &PipeControl::m_fSpawnerInterval)
      .Op("Spawner", &PipeControl::Spawner);
}

fw::Routine PipeControl::SpawnerCoin() {
  // `<` rather than the count's equality: a negative count must end the run, not emit forever.
  for (int emitted = 0; emitted < m_iCoinCount; ++emitted) {
    fw::GameObject* coin = m_objCoin.get();
    if (!coin) co_return;
    fw::GameObject& copy = engine().Instantiate(*coin);
    const fw::Vector2 spot = engine().random().insideUnitCircle() * m_fRadius;
    const fw::Vector3 centre =
        m_tSpawnerPoint ? m_tSpawnerPoint->position() : transform().position();
    copy.transform().SetPosition(centre + fw::Vector3(spot.x, 0, spot.y));
    copy.transform().SetEulerAngles(engine().random().insideUnitSphere() * 360.0f);
    co_await fw::WaitForSeconds(m_fSpawnerInterval);
  }
}

}  // namespace fuseway
