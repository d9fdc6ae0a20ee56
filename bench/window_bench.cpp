// The play scene in a window as a player sees it: level 1 with its HUD, the executable's modules,
// the GL renderer and the event pump, driven by the autoplayer, each frame ending with the swap as
// the game's loop does (no extra glFinish: what the driver queues is part of the figure). Run it
// with SDL_VIDEODRIVER=offscreen and LP_NUM_THREADS=2 (Mesa's software renderer on two raster
// threads, a phone-sized budget); both are set here when the environment does not say otherwise.
//
// BM_WindowedColdStart: from opening the window to the first play-scene frame shown (the process's
// own start, before main, is not in it); run it alone for a cold figure. Its counters split it:
// window_ms (the window and its GL context), renderer_ms (shaders, the canvas atlas), scenes_ms
// (the start scene and the frames up to the play scene's first) and frame_ms (that frame shown).
// BM_WindowedFrame: frames per second over 600 frames after the load, at 540x960 and 1080x1920,
// up to the last frame finished by the driver.
// BM_WindowedMemory: peak resident memory over 3000 frames at 540x960; a run that passes 2.5 GB
// stops there, so a leak cannot take a shared machine down (its "frames" counter says where).
#include <benchmark/benchmark.h>

#include "gl_window.h"
#include "platform/audio/audio.h"
#include "platform/audio/sdl/mixer_backend.h"
#include "platform/input/sdl_input.h"
#include "play_run.h"

#include <GLES3/gl3.h>

namespace {

using bench::Clock;
using bench::Ms;
using bench::PlayRun;

/// The window's backends wired into the engine as the executable does, and taken out of it
/// before the window goes.
class WindowedPlay {
 public:
  WindowedPlay(int width, int height) {
    bench::UseSoftwareDriver();
    run_ = std::make_unique<PlayRun>("window", [&](fw::Engine& engine) {
      fw::Window::Options wo;
      wo.width = width;
      wo.height = height;
      wo.frameCap = 1e9;  // no cap: the figure is what a frame costs
      gl_ = std::make_unique<bench::GlWindow>(wo);
      if (!gl_->ok()) return;
      gl_->Attach(engine);
      // Sound as the executable has it (SDL's dummy driver where there is no device).
      if (auto mixer = fw::MixerBackend::Open(); mixer.ok())
        engine.GetModule<fw::AudioModule>()->SetBackend(std::move(mixer).value());
      else
        fw::Log::Warning(mixer.message());
      fw::Window* w = &gl_->window();
      engine.AddModule(std::make_unique<fw::SdlEventPump>([w] { return w->pixelScale(); }));
    });
    const auto t0 = Clock::now();
    error_ = gl_->ok() ? run_->Start() : gl_->error();
    startMs_ = Ms(Clock::now() - t0);
  }
  ~WindowedPlay() {
    if (gl_->ok()) {
      run_->engine().GetModule<fw::AudioModule>()->SetBackend(nullptr);
      gl_->Detach(run_->engine());
    }
    gl_.reset();
    run_.reset();
  }
  WindowedPlay(const WindowedPlay&) = delete;
  WindowedPlay& operator=(const WindowedPlay&) = delete;

  const std::string& error() const { return error_; }
  void Frame() {
    run_->engine().screen() = gl_->window().drawableSize();
    run_->engine().RunFrame(PlayRun::kStep);
    gl_->window().FrameDone();
  }
  fw::GlRenderer& renderer() { return gl_->renderer(); }
  const bench::GlWindow& gl() const { return *gl_; }
  /// The start scene's load and the frames up to the play scene's first.
  double startMs() const { return startMs_; }

 private:
  std::string error_;
  double startMs_ = 0;
  std::unique_ptr<bench::GlWindow> gl_;
  std::unique_ptr<PlayRun> run_;
};

void BM_WindowedColdStart(benchmark::State& state) {
  fw::Log::SetQuiet(true);
  for (auto _ : state) {
    const auto t0 = Clock::now();
    WindowedPlay play(540, 960);
    if (!play.error().empty()) {
      state.SkipWithError(play.error().c_str());
      break;
    }
    // Start ran the play scene's first frame; it is on the screen once the swap is done.
    const auto t1 = Clock::now();
    play.Frame();
    glFinish();
    const auto t2 = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    state.counters["window_ms"] = play.gl().openMs();
    state.counters["renderer_ms"] = play.gl().setupMs();
    state.counters["scenes_ms"] = play.startMs();
    state.counters["frame_ms"] = Ms(t2 - t1);
  }
  fw::Log::SetQuiet(false);
}
BENCHMARK(BM_WindowedColdStart)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WindowedFrame(benchmark::State& state) {
  fw::Log::SetQuiet(true);
  {
    WindowedPlay play(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!play.error().empty()) {
      state.SkipWithError(play.error().c_str());
      fw::Log::SetQuiet(false);
      return;
    }
    std::vector<double> frames;
    frames.reserve(static_cast<size_t>(state.max_iterations));
    const auto start = Clock::now();
    for (auto _ : state) {
      const auto t0 = Clock::now();
      play.Frame();
      const auto spent = Clock::now() - t0;
      frames.push_back(Ms(spent));
      state.SetIterationTime(std::chrono::duration<double>(spent).count());
    }
    glFinish();  // frames still queued in the driver are part of the run
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const bench::Spread f(frames);
    state.counters["fps"] = static_cast<double>(frames.size()) / wall;
    state.counters["frame_p50_ms"] = f.p50;
    state.counters["frame_p99_ms"] = f.p99;
    state.counters["draw_calls"] = play.renderer().drawCalls();
    state.counters["rss_mb"] = bench::ResidentMb().first;
  }
  fw::Log::SetQuiet(false);
}
BENCHMARK(BM_WindowedFrame)
    ->ArgNames({"w", "h"})
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Iterations(600)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_WindowedMemory(benchmark::State& state) {
  constexpr double kStopMb = 2560;
  fw::Log::SetQuiet(true);
  bench::ResetPeakResident();
  {
    WindowedPlay play(540, 960);
    if (!play.error().empty()) {
      state.SkipWithError(play.error().c_str());
      fw::Log::SetQuiet(false);
      return;
    }
    const double loaded = bench::ResidentMb().first;
    int frames = 0;
    double rss = loaded;
    for (auto _ : state) {
      if (rss > kStopMb) continue;  // stopped: the remaining iterations are empty
      play.Frame();
      ++frames;
      if (frames % 30 == 0) rss = bench::ResidentMb().first;
    }
    const auto [now, peak] = bench::ResidentMb();
    state.counters["frames"] = frames;
    state.counters["loaded_mb"] = loaded;
    state.counters["end_mb"] = now;
    state.counters["peak_mb"] = peak;
  }
  fw::Log::SetQuiet(false);
}
BENCHMARK(BM_WindowedMemory)->Iterations(3000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
