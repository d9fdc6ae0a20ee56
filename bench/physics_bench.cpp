// Physics step benchmarks: one step of a crowded world (500 dynamic boxes, half resting on the
// ground and half kept tumbling, among 200 static colliders and 50 triggers); one step of a
// level-like road, where almost everything stands still (a few hundred static boxes in a nested
// hierarchy, a heap of sleeping rubble) and a few things move (a runner through trigger zones, a
// few bombs, a sliding gate); and the queries the game makes every step (the look-ahead ray, the
// blast's sphere overlap).
//
// Under callgrind the split between Bullet and our side of a step shows as the inclusive cost of
// btDiscreteDynamicsWorld::stepSimulation against fw::detail::PhysicsWorld::Step:
//   valgrind --tool=callgrind --toggle-collect='*Road::Step*' physics_bench
//     --benchmark_filter=StepRoad
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "platform/physics/physics.h"

namespace {

using namespace fw;

struct Crowd {
  std::unique_ptr<Engine> engine;
  std::vector<Rigidbody*> tumbling;

  Crowd() : engine(std::make_unique<Engine>(EngineSettings{{}, 42})) {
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

// A road of 40 segments, each a slab, two side walls and a line of four bricks, nested as a level
// is (level, road, segment, wall line, brick); a trigger zone every other segment; 120 rubble
// boxes that settle and sleep; a kinematic runner (a capsule and a trigger sphere on a child)
// moved by MovePosition; three bombs thrown again and again; one gate slid by its transform.
struct Road {
  static constexpr int kSegments = 40;
  static constexpr float kLength = 5.0f;
  std::unique_ptr<Engine> engine;
  Rigidbody* runner = nullptr;
  std::vector<Rigidbody*> bombs;
  Transform* gate = nullptr;
  int step = 0;

  Road() : engine(std::make_unique<Engine>(EngineSettings{{}, 7})) {
    InstallPhysics(*engine);
    Random& random = engine->random();
    GameObject& level = engine->CreateObject("Level");
    GameObject& road = engine->CreateObject("Road", &level.transform());
    road.transform().SetLocalPosition({0, 0, 10});
    for (int i = 0; i < kSegments; ++i) {
      GameObject& segment = engine->CreateObject("Segment " + std::to_string(i), &road.transform());
      segment.transform().SetLocalPosition({0, 0, i * kLength});
      GameObject& slab = engine->CreateObject("Slab", &segment.transform());
      slab.transform().SetLocalPosition({0, -0.5f, 0});
      slab.AddComponent<BoxCollider>().size = {8, 1, kLength};
      for (float side : {-4.5f, 4.5f}) {
        GameObject& wall = engine->CreateObject("Side", &segment.transform());
        wall.transform().SetLocalPosition({side, 1, 0});
        wall.AddComponent<BoxCollider>().size = {1, 2, kLength};
      }
      GameObject& line = engine->CreateObject("Wall line", &segment.transform());
      line.transform().SetLocalPosition({0, 0.5f, 2});
      for (int b = 0; b < 4; ++b) {
        GameObject& brick = engine->CreateObject("Brick", &line.transform());
        brick.transform().SetLocalPosition({-3.0f + 2.0f * b, 0, 0});
        brick.AddComponent<BoxCollider>().size = {0.9f, 1, 0.5f};
      }
      if (i % 2 == 0) {
        GameObject& zone = engine->CreateObject("Zone", &segment.transform());
        zone.transform().SetLocalPosition({0, 1, 0});
        auto& c = zone.AddComponent<BoxCollider>();
        c.size = {7, 2, 1};
        c.isTrigger = true;
      }
    }
    GameObject& rubble = engine->CreateObject("Rubble", &level.transform());
    for (int i = 0; i < 120; ++i) {
      GameObject& g = engine->CreateObject("Stone", &rubble.transform());
      g.transform().SetPosition(
          {random.Range(-3.0f, 3.0f), 0.25f, 12 + random.Range(0.0f, kSegments * kLength - 5)});
      g.AddComponent<BoxCollider>().size = {0.5f, 0.5f, 0.5f};
      g.AddComponent<Rigidbody>().mass = 0.3f;
    }
    GameObject& gateObject = engine->CreateObject("Gate", &road.transform());
    gateObject.transform().SetLocalPosition({0, 1, 50});
    gateObject.AddComponent<BoxCollider>().size = {3, 2, 0.3f};
    gate = &gateObject.transform();
    GameObject& runnerObject = engine->CreateObject("Runner");
    runnerObject.transform().SetPosition({0, 1, 11});
    runnerObject.AddComponent<CapsuleCollider>();
    runner = &runnerObject.AddComponent<Rigidbody>();
    runner->isKinematic = true;
    GameObject& sensor = engine->CreateObject("Sensor", &runnerObject.transform());
    sensor.transform().SetLocalPosition({0, 0, 0.5f});
    auto& sphere = sensor.AddComponent<SphereCollider>();
    sphere.radius = 0.6f;
    sphere.isTrigger = true;
    for (int i = 0; i < 3; ++i) {
      GameObject& bomb = engine->CreateObject("Bomb " + std::to_string(i));
      bomb.transform().SetPosition({-2.0f + 2.0f * i, 1, 12});
      bomb.AddComponent<SphereCollider>().radius = 0.2f;
      bombs.push_back(&bomb.AddComponent<Rigidbody>());
    }
    // The rubble settles and falls asleep.
    for (int i = 0; i < 200; ++i) Physics::Of(*engine).StepPhysics(*engine, 0.02f);
  }

  // One measured step. Kept out of line so that callgrind can count the measured steps alone
  // (--toggle-collect='*Road::Step*').
  [[gnu::noinline]] void Step() {
    ++step;
    // The runner goes down the road at 5 m/s and starts again at the end.
    const Vector3 at = runner->position();
    const bool atEnd = at.z > 10 + kSegments * kLength;
    runner->MovePosition(atEnd ? Vector3(0, 1, 11) : at + Vector3(0, 0, 0.1f));
    if (step % 60 == 0)
      for (Rigidbody* bomb : bombs) {
        bomb->MovePosition(at + Vector3(bomb->position().x, 1, 1));
        bomb->velocity = {0, 4, 8};
      }
    gate->SetLocalPosition({std::sin(step * 0.05f) * 2, 1, 50});
    Physics::Of(*engine).StepPhysics(*engine, 0.02f);
  }
};

void BM_StepRoad(benchmark::State& state) {
  Road road;
  for (auto _ : state) road.Step();
  state.SetLabel("281 static, 20 zones, 120 sleeping, runner, 3 bombs, a gate");
}
// A fixed count of steps (the runner's first 10 m, eight throws of the bombs), so that callgrind
// counts the same steps every time.
BENCHMARK(BM_StepRoad)->Iterations(500)->Unit(benchmark::kMicrosecond);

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
