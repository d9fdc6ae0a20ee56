/*
 * Spinner turns its object a little each frame, while Spawner and Bobber do their work in routines
 * whose locals and loop position survive each co_await.
 */
#include "platform/demo/demo.h"

namespace fw::demo {

void Spinner::OnFrame() {
  transform().Rotate(degreesPerSecond * engine().time().deltaTime);
}

void Spawner::OnFirstFrame() {
  StartRoutine(SpawnAll());
}

Routine Spawner::SpawnAll() {
  while (m_iSpawned < count) {
    co_await WaitForSeconds(interval);
    // Fetched again after each wait, so an empty reference ends the routine before anything is
    // copied.
    GameObject* original = item.get();
    if (!original) co_return;
    const Vector2 spot = engine().random().insideUnitCircle() * radius;
    GameObject& copy =
        engine().Instantiate(*original, transform().position() + Vector3(spot.x, 0, spot.y),
                             Quaternion::identity(), &transform());
    ++m_iSpawned;
    copy.name = original->name + " " + std::to_string(m_iSpawned);
    Log::Info("demo: spawned " + copy.name);
  }
}

Routine Bobber::Bob() {
  const Vector3 start = transform().localPosition();
  for (;;) {
    co_await WaitForPhysicsStep();
    // Computed from the clock, not summed step by step, so no error builds up: with period 2, time
    // 0.5 gives pi / 2, the top of the rise.
    const float phase = static_cast<float>(engine().time().time) * 2.0f * Mathf::PI / period;
    transform().SetLocalPosition(start + Vector3::up() * (std::sin(phase) * height));
  }
}

void RegisterDemoComponents(TypeRegistry& types) {
  types.Add<Spinner>();
  types.Add<Spawner>();
  types.Add<Lifetime>();
  types.Add<Bobber>();
}

}  // namespace fw::demo
