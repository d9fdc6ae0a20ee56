// Tween cost per frame: thousands of transforms easing at once, as a busy level has them.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/tween/tween.h"

namespace {

struct Scene {
  fw::Engine engine{fw::EngineSettings{std::filesystem::temp_directory_path(), 1}};
  fw::Tweens& tweens = fw::InstallTweens(engine);
  std::vector<fw::Transform*> targets;

  explicit Scene(int count) {
    // Appended rather than "T" + ...: g++ 12 at -O2 takes the prepend for a copy that may
    // overlap itself (-Wrestrict), which it is not.
    for (int i = 0; i < count; ++i)
      targets.push_back(
          &engine.CreateObject(std::string("T").append(std::to_string(i))).transform());
  }
};

// Every tween runs for the whole measurement: a day-long duration never ends.
void BM_MovesPerFrame(benchmark::State& state) {
  Scene s(static_cast<int>(state.range(0)));
  for (size_t i = 0; i < s.targets.size(); ++i)
    s.tweens.Move(*s.targets[i], {static_cast<float>(i), 1, 2}, 86400.0f);
  s.tweens.AdvanceFrame(s.engine);  // past the start, where start values are read
  for (auto _ : state) {
    s.engine.time().deltaTime = 1.0f / 60;
    s.tweens.AdvanceFrame(s.engine);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MovesPerFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A mix of the kinds a level uses: moves, one-axis moves, rotations, scales and shakes, some in
// sequences.
void BM_MixedPerFrame(benchmark::State& state) {
  Scene s(static_cast<int>(state.range(0)));
  for (size_t i = 0; i < s.targets.size(); ++i) {
    fw::Transform& t = *s.targets[i];
    switch (i % 5) {
      case 0:
        s.tweens.Move(t, {1, 2, 3}, 86400.0f);
        break;
      case 1:
        s.tweens.MoveY(t, 2, 86400.0f).SetEase(fw::Ease::InOutSine);
        break;
      case 2:
        s.tweens.RotateTo(t, {0, 170, 0}, 86400.0f);
        break;
      case 3:
        s.tweens.ShakePosition(t, 86400.0f, 0.5f, 1);
        break;
      case 4:
        s.tweens.NewSequence()
            .Append(s.tweens.ScaleTo(t, 2, 86400.0f))
            .Join(s.tweens.MoveX(t, 3, 86400.0f));
        break;
    }
  }
  s.tweens.AdvanceFrame(s.engine);
  for (auto _ : state) {
    s.engine.time().deltaTime = 1.0f / 60;
    s.tweens.AdvanceFrame(s.engine);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MixedPerFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Making and finishing short tweens: the slot reuse path (a pop on every coin).
void BM_ShortTweensChurn(benchmark::State& state) {
  Scene s(1000);
  for (auto _ : state) {
    for (fw::Transform* t : s.targets) s.tweens.ScaleTo(*t, 1.2f, 0.01f);
    s.engine.time().deltaTime = 1.0f / 60;
    s.tweens.AdvanceFrame(s.engine);
    s.tweens.AdvanceFrame(s.engine);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ShortTweensChurn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
