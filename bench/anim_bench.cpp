// Animation's hot paths: a frame of many runners animating (a crowd of rivals, say), and reading
// the runner's controller.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <fstream>
#include <sstream>

#include "platform/anim/anim.h"
#include "platform/anim/detail/controller.h"
#include "platform/core.h"
#include "platform/render/render.h"

namespace {

std::string ReadAsset(const std::string& path) {
  std::ifstream in(std::filesystem::path(FUSEWAY_ASSETS_DIR) / "resources" / (path + ".json"));
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The frame cost of N runners, each running with its arms up and throwing every half second, so
// transitions, fades, events and every track are in the measure. No render module: the figure
// is animation (and the frame loop around it) only.
void BM_FrameWithRunners(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  fw::Engine engine({FUSEWAY_ASSETS_DIR, 1});
  fw::RegisterRenderComponents(engine.types());
  fw::RegisterAnimationComponents(engine.types());
  engine.AddModule(std::make_unique<fw::AnimationModule>());
  const fw::Result<fw::GameObject&> runner = engine.resources().LoadTemplate("Models/Runner");
  if (!runner.ok()) {
    state.SkipWithError("Models/Runner does not load");
    return;
  }
  for (int i = 0; i < count; ++i) {
    fw::GameObject& g = engine.Instantiate(*runner, fw::Vector3(static_cast<float>(i), 0, 0),
                                           fw::Quaternion::identity());
    auto& cues = g.AddComponent<fw::AnimatorCues>();
    cues.cues = {{0, "HandUpRun"}, {0.1f, "Atk"}};
    cues.repeat = 0.5f;
  }
  engine.RunFrame(1.0 / 60);
  fw::Log::SetQuiet(true);  // the throws' events have no receivers here
  for (auto _ : state) engine.RunFrame(1.0 / 60);
  fw::Log::SetQuiet(false);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameWithRunners)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_ParseRunnerController(benchmark::State& state) {
  const fw::Json doc = fw::Json::parse(ReadAsset("Models/Runner.controller"));
  for (auto _ : state) {
    const fw::Result<fw::anim::Controller> c = fw::anim::ParseController(doc, "Runner.controller");
    if (!c.ok()) state.SkipWithError(c.message().c_str());
    benchmark::DoNotOptimize(c);
  }
}
BENCHMARK(BM_ParseRunnerController)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
