// The play scene as the game runs it headless: whole engine frames of level 1 with the
// executable's modules, driven by the autoplayer from a fresh store, and the scene's reload.
//
// BM_PlayFrame: one iteration is one frame; a run is a fixed 1200 frames after the play scene's
// load (level 1's road lasts about 1250), so every run covers the same play. The counters split
// the frame: "logic" is everything but the render stage (game logic, physics, animation, tweens),
// "render" the render and canvas modules, which a headless run should barely pay for; "cpu" is the
// frame's processor time, the steadier figure when the machine is busy.
// density:10 adds nine more copies of level 1's wall lines and bombs beside the road, beyond the
// reach of the runner, its look-ahead and the blasts, so the play is the same while the scene holds
// ten times the walls, labels, triggers and bombs.
// BM_LiveBodies: the 12 levels in one process and the most dynamic bodies alive at once in each.
#include <benchmark/benchmark.h>

#include "platform/physics/physics.h"
#include "play_run.h"

namespace {

using bench::Clock;
using bench::Ms;
using bench::PlayRun;

constexpr int kMeasuredFrames = 1200;

/// Side offsets of the extra copies: the first 16 m out, so a blast at the road's edge (10 m
/// radius) cannot reach a copied wall line, which spans 3 m either side of its centre.
float CopyOffset(int copy) {
  const int step = (copy + 1) / 2;
  return (copy % 2 ? 1.0f : -1.0f) * (16.0f + 8.0f * static_cast<float>(step - 1));
}

/// Copies of the level's wall lines and bombs from the templates the level is made of.
std::string AddDensity(fw::Engine& engine, int density) {
  fw::GameObject* level = PlayRun::LevelRoot();
  if (!level) return "no level root with a runner in the play scene";
  for (const char* part : {"Levels/Level01_Walls", "Levels/Level01_Bombs"}) {
    fw::Result<fw::GameObject&> tmpl = engine.resources().LoadTemplate(part);
    if (!tmpl.ok()) return std::string("template ") + part + " does not load";
    for (int copy = 1; copy < density; ++copy)
      engine.Instantiate(*tmpl, &level->transform())
          .transform()
          .SetLocalPosition({CopyOffset(copy), 0, 0});
  }
  return {};
}

void BM_PlayFrame(benchmark::State& state) {
  const int density = static_cast<int>(state.range(0));
  fw::Log::SetQuiet(true);  // the game's log lines are not the figure
  {
    PlayRun run("frame" + std::to_string(density));
    std::string error = run.Start();
    if (error.empty() && density > 1) error = AddDensity(run.engine(), density);
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      fw::Log::SetQuiet(false);
      return;
    }
    const size_t objects = run.engine().components().size();
    std::vector<double> frame, cpu, render, physics;
    frame.reserve(kMeasuredFrames);
    cpu.reserve(kMeasuredFrames);
    render.reserve(kMeasuredFrames);
    physics.reserve(kMeasuredFrames);
    run.stages().Take();
    for (auto _ : state) {
      const double c0 = bench::ThreadCpuMs();
      const auto t0 = Clock::now();
      run.engine().RunFrame(PlayRun::kStep);
      const auto spent = Clock::now() - t0;
      cpu.push_back(bench::ThreadCpuMs() - c0);
      const auto [r, p] = run.stages().Take();
      frame.push_back(Ms(spent));
      render.push_back(Ms(r));
      physics.push_back(Ms(p));
      state.SetIterationTime(std::chrono::duration<double>(spent).count());
    }
    bench::ReportFrames(state, frame, cpu, render, physics);
    state.counters["components"] = static_cast<double>(objects);
    // Where the play stands at the end, the same at every density when the copies stay out of it.
    state.counters["phase"] = fuseway::GameManager::instance
                                  ? static_cast<double>(fuseway::GameManager::instance->gp)
                                  : -1;
    if (fuseway::GameScene* scene = fuseway::GameScene::instance.get(); scene && scene->character)
      state.counters["runner_z"] = scene->character->transform().position().z;
  }
  fw::Log::SetQuiet(false);
}
BENCHMARK(BM_PlayFrame)
    ->ArgName("density")
    ->Arg(1)
    ->Arg(10)
    ->Iterations(kMeasuredFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The live physics bodies the 12 levels keep: the autoplayer plays them in one process, and after
// every frame the dynamic bodies alive are counted. "most_bodies" is the largest count in any
// level, "most_bodies_L<n>" that of level n; "frames" the frames the 12 levels took.
void BM_LiveBodies(benchmark::State& state) {
  fw::Log::SetQuiet(true);
  for (auto _ : state) {
    PlayRun run("bodies");
    if (const std::string error = run.Start(); !error.empty()) {
      state.SkipWithError(error.c_str());
      break;
    }
    const fuseway::AutoPlayer* player = run.engine().GetModule<fuseway::AutoPlayer>();
    std::vector<size_t> most(1, 0);
    int64_t frames = 0;
    for (; frames < 60000 && player->wins() + player->losses() < 12; ++frames) {
      run.engine().RunFrame(PlayRun::kStep);
      size_t live = 0;
      for (const fw::Rigidbody* b : run.engine().FindObjectsOfType<fw::Rigidbody>())
        if (b->isActiveAndEnabled() && !b->isKinematic) ++live;
      const size_t level = static_cast<size_t>(player->wins() + player->losses());
      if (most.size() <= level) most.resize(level + 1, 0);
      most[level] = std::max(most[level], live);
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["won"] = player->wins();
    state.counters["most_bodies"] =
        static_cast<double>(*std::max_element(most.begin(), most.end()));
    for (size_t level = 0; level < most.size() && level < 12; ++level)
      state.counters["most_bodies_L" + std::to_string(level + 1)] =
          static_cast<double>(most[level]);
  }
  fw::Log::SetQuiet(false);
}
BENCHMARK(BM_LiveBodies)->Iterations(1)->Unit(benchmark::kSecond);

// A level reload: the game reloads the play scene for every retry and every next level.
void BM_ReloadPlayScene(benchmark::State& state) {
  const bool withFirstFrame = state.range(0) != 0;
  fw::Log::SetQuiet(true);
  {
    PlayRun run("reload");
    if (const std::string error = run.Start(); !error.empty()) {
      state.SkipWithError(error.c_str());
      fw::Log::SetQuiet(false);
      return;
    }
    for (auto _ : state) {
      if (fw::Status s = run.engine().LoadSceneNow("PlayScene"); !s.ok())
        state.SkipWithError(s.message().c_str());
      // What a load leaves to the first frame (starts, a level built when selected) is load too.
      if (withFirstFrame) run.engine().RunFrame(PlayRun::kStep);
    }
    state.counters["components"] = static_cast<double>(run.engine().components().size());
    size_t objects = 0;
    std::vector<const fw::Transform*> stack;
    for (const fw::GameObject* r : run.engine().roots()) stack.push_back(&r->transform());
    for (; !stack.empty(); ++objects) {
      const fw::Transform* t = stack.back();
      stack.pop_back();
      stack.insert(stack.end(), t->children().begin(), t->children().end());
    }
    state.counters["objects"] = static_cast<double>(objects);
    // Every object, transform and component alive, the kept templates' included.
    state.counters["handles"] = static_cast<double>(fw::detail::Handles().live());
  }
  fw::Log::SetQuiet(false);
}
BENCHMARK(BM_ReloadPlayScene)
    ->ArgName("first_frame")
    ->Arg(0)
    ->Arg(1)
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
