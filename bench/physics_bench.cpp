// Physics step benchmarks: one step of a crowded world (500 dynamic boxes, half resting on the
// ground and half kept tumbling, among 200 static colliders and 50 triggers); and the queries the
// game makes every step (the look-ahead ray, the blast's sphere overlap).
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/physics/physics.h"

namespace {

using namespace fw;

struct Crowd {
  std::unique_ptr<Engine> engine;
  std::vector<Rigidbody*> tumbling;

  Crowd() : engine(std::make_unique<Engine>(EngineSettings{{}, 42})) {
    engine->AddModule(std::make_unique<RenderModule>());
    InstallPhysics(*engine);
    Random& random = engine->random();
    GameObject& ground = engine->CreateObject("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.AddComponent<BoxCollider>().size = {120, 1, 120};
    for (int i = 0; i < 199; ++i) {  // pillars and walls: with the ground, 200 static colliders
      GameObject& g = engine->CreateObject("Static " + std::to_string(i));
      g.transform().SetPosition({random.Range(-55.0f, 55.0f), 1, random.Range(-55.0f, 55.0f)});
      if (i % 2)
        g.AddComponent<BoxCollider>().size = {1, 2, 1};
      else
        g.AddComponent<CapsuleCollider>();
    }
    for (int i = 0; i < 50; ++i) {
      GameObject& g = engine->CreateObject("Trigger " + std::to_string(i));
      g.transform().SetPosition({random.Range(-50.0f, 50.0f), 1, random.Range(-50.0f, 50.0f)});
      auto& c = g.AddComponent<BoxCollider>();
      c.size = {4, 2, 4};
      c.isTrigger = true;
    }
    for (int i = 0; i < 500; ++i) {
      GameObject& g = engine->CreateObject("Box " + std::to_string(i));
      const bool rests = i < 250;
      g.transform().SetPosition({random.Range(-50.0f, 50.0f),
                                 rests ? 0.5f : random.Range(2.0f, 8.0f),
                                 random.Range(-50.0f, 50.0f)});
      g.AddComponent<BoxCollider>();
      auto& body = g.AddComponent<Rigidbody>();
      body.mass = 0.2f;
      if (!rests) tumbling.push_back(&body);
    }
    for (int i = 0; i < 100; ++i) Step();  // the resting half settles
  }

  void Step() { Physics::Of(*engine).StepPhysics(*engine, 0.02f); }

  // A few boxes a step get thrown up again, so half the crowd never comes to rest.
  void Kick(int step) {
    for (size_t i = static_cast<size_t>(step) % 25; i < tumbling.size(); i += 25) {
      Rigidbody& b = *tumbling[i];
      b.velocity = {engine->random().Range(-2.0f, 2.0f), 6, engine->random().Range(-2.0f, 2.0f)};
      b.angularVelocity = {3, 1, 2};
    }
  }
};

void BM_StepCrowd(benchmark::State& state) {
  Crowd crowd;
  int step = 0;
  for (auto _ : state) {
    crowd.Kick(step++);
    crowd.Step();
  }
  state.SetLabel("500 dynamic (250 tumbling), 200 static, 50 triggers");
}
BENCHMARK(BM_StepCrowd)->Unit(benchmark::kMicrosecond);

void BM_RaycastInCrowd(benchmark::State& state) {
  Crowd crowd;
  Physics& physics = Physics::Of(*crowd.engine);
  float x = -50;
  for (auto _ : state) {
    benchmark::DoNotOptimize(physics.Raycast({x, 1, -60}, {0, 0, 1}, 120, kAllLayers));
    x = x > 50 ? -50 : x + 0.37f;
  }
}
BENCHMARK(BM_RaycastInCrowd)->Unit(benchmark::kMicrosecond);

void BM_OverlapSphereInCrowd(benchmark::State& state) {
  Crowd crowd;
  Physics& physics = Physics::Of(*crowd.engine);
  for (auto _ : state) benchmark::DoNotOptimize(physics.OverlapSphere({0, 0, 0}, 10, kAllLayers));
}
BENCHMARK(BM_OverlapSphereInCrowd)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
