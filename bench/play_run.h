// The real game in-process, for the play-scene benchmarks: the executable's modules
// (fw::app::InstallModules), a fresh preference store in a scratch folder, the headless calendar,
// the autoplayer, and the start scene loaded up to the first frame of the play scene. A stage clock
// splits each frame into what the render pass costs (the render and canvas modules) and the rest
// (game logic, physics, animation, tweens), and the physics steps on their own.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/modules.h"
#include "character/character_control.h"
#include "flow/auto_player.h"
#include "flow/game_manager.h"
#include "platform/core.h"
#include "platform/storage/storage.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

/// This thread's processor time in milliseconds: unlike the wall clock, it does not count the
/// time the thread waited for a core, which on a busy shared machine swamps the frame itself.
inline double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

/// Marks when the render stage and each physics step begin and end. One instance is added before
/// every other module and one after, so the span between the two is all the modules' work there.
class StageClock final : public fw::EngineModule {
 public:
  explicit StageClock(bool opens) : opens_(opens) {}
  void StepPhysics(fw::Engine&, float) override {
    if (opens_) {
      stepStart_ = Clock::now();
    } else if (partner_) {
      partner_->physics_ += Clock::now() - partner_->stepStart_;
    }
  }
  void Render(fw::Engine&) override {
    if (opens_) {
      renderStart_ = Clock::now();
    } else if (partner_) {
      partner_->render_ += Clock::now() - partner_->renderStart_;
    }
  }
  void Close(StageClock& closer) { closer.partner_ = this; }
  /// The render and physics time since the last call, then starts afresh.
  std::pair<Clock::duration, Clock::duration> Take() {
    const auto out = std::make_pair(render_, physics_);
    render_ = physics_ = {};
    return out;
  }

 private:
  bool opens_;
  StageClock* partner_ = nullptr;
  Clock::time_point stepStart_, renderStart_;
  Clock::duration render_{}, physics_{};
};

/// The median, the 99th percentile and the largest of a set of samples (milliseconds).
struct Spread {
  double p50 = 0, p99 = 0, max = 0, mean = 0;
  explicit Spread(std::vector<double> v) {
    if (v.empty()) return;
    std::sort(v.begin(), v.end());
    const auto at = [&](double q) {
      const size_t i = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size())));
      return v[std::clamp<size_t>(i, 1, v.size()) - 1];
    };
    p50 = at(0.5);
    p99 = at(0.99);
    max = v.back();
    double sum = 0;
    for (double x : v) sum += x;
    mean = sum / static_cast<double>(v.size());
  }
};

/// Resident and peak resident memory of this process, in megabytes (from /proc/self/status).
inline std::pair<double, double> ResidentMb() {
  std::ifstream in("/proc/self/status");
  std::string key;
  double rss = 0, hwm = 0;
  while (in >> key) {
    if (key == "VmRSS:") in >> rss;
    if (key == "VmHWM:") in >> hwm;
    in.ignore(1 << 10, '\n');
  }
  return {rss / 1024, hwm / 1024};
}

/// Restarts the kernel's peak resident figure, so a benchmark's peak is its own.
inline void ResetPeakResident() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

class PlayRun {
 public:
  /// `setup` runs after the modules are in and before the start scene loads (a window, say).
  template <class Setup>
  PlayRun(const std::string& tag, Setup&& setup) {
    data_ = std::filesystem::temp_directory_path() /
            ("fw-play-bench-" + tag + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data_);
    engine_ = std::make_unique<fw::Engine>(fw::EngineSettings{FUSEWAY_ASSETS_DIR, 1});
    opener_ = static_cast<StageClock*>(&engine_->AddModule(std::make_unique<StageClock>(true)));
    engine_->AddModule(fw::Preferences::Open(fw::PreferencesFileIn(data_), engine_.get()));
    fw::app::Options options;
    options.headless = true;
    fw::app::InstallModules(*engine_, options);
    setup(*engine_);
    // As the executable's headless runs: a fixed calendar and the autoplayer.
    engine_->UseFixedClock(std::chrono::system_clock::from_time_t(1767225600));
    engine_->AddModule(std::make_unique<fuseway::AutoPlayer>(0));
    auto& closer =
        static_cast<StageClock&>(engine_->AddModule(std::make_unique<StageClock>(false)));
    opener_->Close(closer);
  }
  explicit PlayRun(const std::string& tag) : PlayRun(tag, [](fw::Engine&) {}) {}
  ~PlayRun() {
    engine_.reset();
    std::filesystem::remove_all(data_);
  }
  PlayRun(const PlayRun&) = delete;
  PlayRun& operator=(const PlayRun&) = delete;

  fw::Engine& engine() { return *engine_; }
  StageClock& stages() { return *opener_; }

  /// Loads the start scene and runs frames until the play scene has had its first frame; an
  /// error message when that fails.
  std::string Start() {
    if (fw::Status s = engine_->LoadSceneNow(StartScene()); !s.ok()) return s.message();
    for (int i = 0; i < 10 && engine_->activeScene() != "PlayScene"; ++i) engine_->RunFrame(kStep);
    if (engine_->activeScene() != "PlayScene") return "the start scene never opened PlayScene";
    if (engine_->dataError()) return *engine_->dataError();
    return {};
  }

  /// The level root the runner stands in, once the play scene has placed it.
  static fw::GameObject* LevelRoot() {
    fuseway::GameScene* scene = fuseway::GameScene::instance.get();
    fuseway::CharacterControl* runner = scene ? scene->character.get() : nullptr;
    fw::Transform* root = runner ? runner->transform().parent() : nullptr;
    return root ? &root->gameObject() : nullptr;
  }

  static constexpr double kStep = 1.0 / 60;

 private:
  static std::string StartScene() {
    std::ifstream in(std::filesystem::path(FUSEWAY_ASSETS_DIR) / "project.json");
    const fw::Json doc = fw::Json::parse(in, nullptr, false);
    if (doc.is_object() && doc.contains("startScene") && doc["startScene"].is_string())
      return doc["startScene"].get<std::string>();
    return "Boot";
  }

  std::filesystem::path data_;
  std::unique_ptr<fw::Engine> engine_;
  StageClock* opener_ = nullptr;
};

/// Per-frame figures of a run, as benchmark counters (milliseconds).
inline void ReportFrames(benchmark::State& state, const std::vector<double>& frame,
                         const std::vector<double>& cpu, const std::vector<double>& render,
                         const std::vector<double>& physics) {
  const Spread f(frame), c(cpu), r(render), p(physics);
  state.counters["cpu_p50_ms"] = c.p50;
  state.counters["cpu_p99_ms"] = c.p99;
  std::vector<double> logic(frame.size());
  for (size_t i = 0; i < frame.size(); ++i) logic[i] = frame[i] - render[i];
  const Spread l(logic);
  state.counters["frame_p50_ms"] = f.p50;
  state.counters["frame_p99_ms"] = f.p99;
  state.counters["frame_max_ms"] = f.max;
  state.counters["logic_p50_ms"] = l.p50;
  state.counters["logic_p99_ms"] = l.p99;
  state.counters["physics_p99_ms"] = p.p99;
  state.counters["render_mean_ms"] = r.mean;
  state.counters["frames"] = static_cast<double>(frame.size());
}

}  // namespace bench
