// The bomb column's layout, which runs every physics step over all its slots: a full column of
// carried bombs swaying behind a runner that steers back and forth.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bombs/bombs_collect_control.h"
#include "flow/game_types.h"
#include "platform/tween/tween.h"

namespace {

struct Column {
  fw::Engine engine{fw::EngineSettings{std::filesystem::temp_directory_path(), 1}};
  fw::Tweens& tweens = fw::InstallTweens(engine);
  fw::Transform* runner = nullptr;
  fuseway::BombsCollectControl* stack = nullptr;

  Column(int slots, int bombs) {
    fuseway::RegisterGameComponents(engine.types());
    runner = &engine.CreateObject("Runner").transform();
    fw::GameObject& anchor = engine.CreateObject("BombsCollect", runner);
    anchor.transform().SetLocalPosition({0, 1.3f, -0.8f});
    fw::GameObject& parent = engine.CreateObject("Bombs", &anchor.transform());
    stack = &anchor.AddComponent<fuseway::BombsCollectControl>();
    stack->showCount = slots;
    stack->bombsCollectParent = parent.transform();
    stack->InitValue(stack->normalInterval);
    for (int i = 0; i < bombs; ++i) {
      fw::GameObject& b = engine.CreateObject("Bomb" + std::to_string(i), &parent.transform());
      stack->bombList.emplace_back(b.transform());
    }
    stack->currentCount = bombs;
  }
};

void BM_ColumnLayoutStep(benchmark::State& state) {
  const int slots = static_cast<int>(state.range(0));
  Column c(slots, slots);
  c.engine.time().deltaTime = 0.02f;
  int step = 0;
  for (auto _ : state) {
    // A steer every half second of steps, so the column is always catching up.
    const float x = (step / 25) % 2 == 0 ? 1.5f : -1.5f;
    c.runner->SetPosition({x, 0, static_cast<float>(step) * 0.16f});
    ++step;
    c.stack->UpdateShow();
  }
  state.SetItemsProcessed(state.iterations() * slots);
}
BENCHMARK(BM_ColumnLayoutStep)->Arg(16)->Arg(64)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
