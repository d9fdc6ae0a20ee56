// Small components for the engine's demo scene: they exercise frame callbacks, routines, delayed
// calls, template copies and destruction, so the binary does something real on its own.
#pragma once

#include "platform/core.h"

namespace fw::demo {

/// Turns its object at a constant rate.
class Spinner final : public Component {
  FW_COMPONENT(Spinner)
 public:
  Vector3 degreesPerSecond{0, 90, 0};

  static void Reflect(TypeBuilder<Spinner>& t) {
    t.Field("degreesPerSecond", &Spinner::degreesPerSecond);
  }
  void OnFrame() override;
};

/// Copies a template at random spots around itself, one every `interval` seconds.
class Spawner final : public Component {
  FW_COMPONENT(Spawner)
 public:
  Ref<GameObject> item;
  float interval = 0.5f;
  float radius = 3.0f;
  int count = 10;
  int m_iSpawned = 0;

  static void Reflect(TypeBuilder<Spawner>& t) {
    t.Field("item", &Spawner::item)
        .Field("interval", &Spawner::interval)
        .Field("radius", &Spawner::radius)
        .Field("count", &Spawner::count)
        .Field("m_iSpawned", &Spawner::m_iSpawned);
  }
  void OnFirstFrame() override;

 private:
  Routine SpawnAll();
};

/// Destroys its object a while after its first frame.
class Lifetime final : public Component {
  FW_COMPONENT(Lifetime)
 public:
  float seconds = 1.0f;

  static void Reflect(TypeBuilder<Lifetime>& t) {
    t.Field("seconds", &Lifetime::seconds).Op("Expire", &Lifetime::Expire);
  }
  void OnFirstFrame() override { Invoke("Expire", seconds); }
  void Expire() { engine().DestroyAtFrameEnd(gameObject()); }
};

/// Rises and falls on physics steps: a routine that waits for each step.
class Bobber final : public Component {
  FW_COMPONENT(Bobber)
 public:
  float height = 0.5f;
  float period = 2.0f;

  static void Reflect(TypeBuilder<Bobber>& t) {
    t.Field("height", &Bobber::height).Field("period", &Bobber::period);
  }
  void OnFirstFrame() override { StartRoutine(Bob()); }

 private:
  Routine Bob();
};

void RegisterDemoComponents(TypeRegistry& types);

}  // namespace fw::demo
