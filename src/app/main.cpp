// The fuseway executable: sets up the engine and its modules, starts the first scene and runs the
// frame loop, in a window or headless. Exit codes: 0 done (also after SIGTERM or SIGINT, with
// everything saved), 1 an unexpected error (a fault of ours, logged), 2 bad arguments, 3 bad data,
// 4 no window for a screenshot, 5 the data folder is in use by another copy.
#include <fmt/format.h>

#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <tuple>

#include "app/asset_watch.h"
#include "app/check_command.h"
#include "app/data_folder.h"
#include "app/icon.h"
#include "app/modules.h"
#include "app/options.h"
#include "app/output_file.h"
#include "app/recording.h"
#include "app/signals.h"
#include "flow/auto_player.h"
#include "flow/dev_mode.h"
#include "flow/level_choice.h"
#include "platform/audio/audio.h"
#include "platform/audio/sdl/mixer_backend.h"
#include "platform/core.h"
#include "platform/core/headless.h"
#include "platform/core/text.h"
#include "platform/haptics/haptics.h"
#include "platform/haptics/sdl/controller_rumble.h"
#ifdef __EMSCRIPTEN__
#include "platform/haptics/browser/browser_vibration.h"
#endif
#include "platform/input/sdl_input.h"  // SDL_GetPerformanceCounter too
#include "platform/render/gl/gl_renderer.h"
#include "platform/render/render.h"
#include "platform/render/render_scale.h"
#include "platform/storage/storage.h"
#include "platform/ui/ui.h"
#include "platform/window/window.h"
#ifdef __EMSCRIPTEN__
#include "app/web/browser_loop.h"
#endif

namespace {

using fw::Json;
using fw::Log;
namespace app = fw::app;

std::filesystem::path DefaultAssets(const char* argv0) {
  // A copied build keeps its assets beside the binary; a build tree uses the source's.
  std::error_code ec;
  auto beside = std::filesystem::weakly_canonical(argv0, ec).parent_path() / "assets";
  if (!ec && std::filesystem::is_directory(beside / "scenes")) return beside;
  return FUSEWAY_ASSETS_DIR;
}

int Fail(int code, const std::string& message) {
  Log::Error(message);
  return code;
}

/// A windowed run's backends, hooked into the engine's modules while it lives. Its destructor
/// unhooks them (the modules hold plain pointers to the renderer); its members then go in reverse
/// order of declaration: the renderer's GL objects before the window, whose context they need.
class WindowedRun {
 public:
  /// Opens the window and the renderer and hooks them, the event pump, sound and rumble into the
  /// engine's modules; an error when the window or the renderer cannot be made.
  static fw::Result<std::unique_ptr<WindowedRun>> Open(fw::Engine& engine,
                                                       const app::Options& options);
  ~WindowedRun();
  WindowedRun(const WindowedRun&) = delete;
  WindowedRun& operator=(const WindowedRun&) = delete;

  fw::Window& window() { return *window_; }
  fw::GlRenderer& renderer() { return *renderer_; }

 private:
  WindowedRun(fw::Engine& engine, std::unique_ptr<fw::Window> window,
              std::unique_ptr<fw::GlRenderer> renderer)
      : engine_(engine), window_(std::move(window)), renderer_(std::move(renderer)) {}
  void HookIn();

  fw::Engine& engine_;
  std::unique_ptr<fw::Window> window_;
  std::unique_ptr<fw::GlRenderer> renderer_;
};

fw::Result<std::unique_ptr<WindowedRun>> WindowedRun::Open(fw::Engine& engine,
                                                           const app::Options& options) {
  fw::Window::Options wo;
  if (options.width > 0) {
    wo.width = options.width;
    wo.height = options.height;
  }
  fw::Result<std::unique_ptr<fw::Window>> window = fw::Window::Open(wo);
  if (!window.ok()) return window.status();
  (*window)->SetIcon(app::DrawIcon(64), 64);
  fw::Result<std::unique_ptr<fw::GlRenderer>> renderer = fw::GlRenderer::Create();
  if (!renderer.ok()) return renderer.status();
  std::unique_ptr<WindowedRun> run(
      new WindowedRun(engine, std::move(window).value(), std::move(renderer).value()));
  run->HookIn();
  return run;
}

void WindowedRun::HookIn() {
  fw::Engine& engine = engine_;
  engine.screen() = window_->drawableSize();
  if (auto* render = engine.GetModule<fw::RenderModule>()) render->SetBackend(renderer_.get());
  if (auto* canvas = engine.GetModule<fw::CanvasModule>()) canvas->SetPainter(renderer_.get());
  fw::Window* window = window_.get();
  auto pump = std::make_unique<fw::SdlEventPump>([window] { return window->pixelScale(); });
  // F1: the debug view (the renderer draws what the modules draw, the physics its wireframes).
  pump->SetDebugToggle([&engine] { engine.SetDebugView(!engine.debugView()); });
  pump->SetFullscreenToggle([window] { window->ToggleFullscreen(); });
  // A phone may end an app in the background without warning, and a hidden page may never be
  // shown again: what is written must be on disk (in the page's IndexedDB), and out of sight the
  // game falls silent at once (the game pauses in its next frame, which a hidden page only gets
  // when it is shown again).
  auto* prefs = engine.GetModule<fw::Preferences>();
  auto* audio = engine.GetModule<fw::AudioModule>();
  pump->SetBackgroundHandler([prefs, audio] {
    if (audio) audio->SetSuspended(true);
    if (prefs) (void)prefs->Flush();
#ifdef __EMSCRIPTEN__
    app::SaveStoreToBrowser();
#endif
  });
  pump->SetForegroundHandler([audio] {
    if (audio) audio->SetSuspended(false);
  });
  // Touch screens: the first finger is the primary pointer; a desktop mouse is one already.
  engine.input().SetTouchDrivesMouse(true);
  engine.AddModule(std::move(pump));
  if (audio) {
    if (fw::Result<std::unique_ptr<fw::MixerBackend>> mixer = fw::MixerBackend::Open(); mixer.ok())
      audio->SetBackend(std::move(mixer).value());
    else
      Log::Warning(mixer.message());
  }
  if (auto* haptics = engine.GetModule<fw::HapticsModule>())
#ifdef __EMSCRIPTEN__
    haptics->SetBackend(std::make_unique<fw::BrowserVibration>());
#else
    haptics->SetBackend(std::make_unique<fw::ControllerRumble>());
#endif
}

WindowedRun::~WindowedRun() {
  if (auto* render = engine_.GetModule<fw::RenderModule>()) render->SetBackend(nullptr);
  if (auto* canvas = engine_.GetModule<fw::CanvasModule>()) canvas->SetPainter(nullptr);
  if (auto* audio = engine_.GetModule<fw::AudioModule>()) audio->SetBackend(nullptr);
  if (auto* haptics = engine_.GetModule<fw::HapticsModule>()) haptics->SetBackend(nullptr);
}

/// Flushes the store as it goes, once armed (when the frames start).
struct FinalFlush {
  fw::Preferences* prefs = nullptr;
  ~FinalFlush() {
    if (prefs) (void)prefs->Flush();  // a failure is logged by the store
  }
};

/// Everything one run holds. Members go in reverse of their declaration, the order teardown
/// needs: the window's backends first (the engine's objects hold GL resources and the modules
/// plain pointers to the renderer), then the store's last flush, the engine with its modules, the
/// signal mask (so a signal during teardown cannot cut the flush short), the trace and recording
/// files the engine wrote to, the log, the lock and last the data folder.
struct Run {
  app::Options options;
  std::optional<app::DataFolder> data;
  std::unique_ptr<fw::DataFolderLock> lock;
  std::unique_ptr<fw::LogFile> logFile;
  fw::EngineSettings settings;
  app::Recording replay;  // an input script, or a recorded run
  bool replaying = false;
  app::Recording recording;
  std::unique_ptr<app::OutputFile> traceFile;
  std::unique_ptr<app::OutputFile> recordFile;
  std::optional<app::TerminationSignals> signals;
  std::unique_ptr<fw::Engine> engine;
  fw::Preferences* prefs = nullptr;
  FinalFlush flush;
  std::unique_ptr<WindowedRun> windowed;
  fw::ScriptedInput* scripted = nullptr;
  app::InputRecorder* recorder = nullptr;
};

/// Each step below makes its part of the run; an exit code (the error logged) stops the program.
using Step = std::optional<int>;

/// Whether `a` and `b` name one file that exists (the same one however it is spelled).
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return !a.empty() && !b.empty() && std::filesystem::equivalent(a, b, ec) && !ec;
}

/// The trace and the recording, made before anything else: a file that cannot be written is a bad
/// argument at the start, not a file found missing after the run. Making one empties it, so a file
/// the run reads (the input script) or writes otherwise (the other output) is refused first.
Step OpenOutputFiles(Run& run) {
  const app::Options& options = run.options;
  for (auto [path, file, what, option] :
       {std::tuple{&options.traceFile, &run.traceFile, "trace", "--trace"},
        std::tuple{&options.recordFile, &run.recordFile, "recording", "--record"}}) {
    if (path->empty()) continue;
    if (SameFile(*path, options.inputFile))
      return Fail(2, fmt::format("fuseway: {} {} is the --input file itself, which it would empty "
                                 "before it is read: write to another file",
                                 option, *path));
    if (&run.recordFile == file && SameFile(*path, options.traceFile))
      return Fail(
          2, fmt::format("fuseway: --record {} is the --trace file too: give each its own", *path));
    fw::Result<std::unique_ptr<app::OutputFile>> made = app::OutputFile::Create(*path, what);
    if (!made.ok()) return Fail(2, "fuseway: " + made.message());
    *file = std::move(made).value();
  }
  return std::nullopt;
}

Step OpenDataFolder(Run& run) {
  // A recorded run brings its own store: without --data-dir it plays in a folder of its own, so a
  // player's progress is never replaced by a stranger's.
  app::Options where = run.options;
  if (run.replaying && where.dataDir.empty()) where.headless = true;
  fw::Result<app::DataFolder> data = app::DataFolder::Choose(where);
  // A folder the command line names is an argument; the player's own one that fails is not.
  if (!data.ok()) return Fail(run.options.dataDir.empty() ? 3 : 2, data.message());
  run.data.emplace(std::move(data).value());
  const std::filesystem::path& dataDir = run.data->dir();
  fw::Result<std::unique_ptr<fw::DataFolderLock>> lock = fw::DataFolderLock::Acquire(dataDir);
  if (!lock.ok()) return Fail(5, lock.message());
  run.lock = std::move(lock).value();
  // The log file first, so the store's own problems (a damaged file moved aside) are in it.
  if (fw::Result<std::unique_ptr<fw::LogFile>> log = fw::LogFile::Open(dataDir / "fuseway.log");
      log.ok())
    run.logFile = std::move(log).value();
  else
    Log::Error(log.message());
  // Nothing else of a headless run shows unless asked: say where its account is.
  if (run.options.headless) {
    if (run.data->temporary())
      Log::Notice(
          "data: headless run without --data-dir: the store and the log (fuseway.log) are "
          "kept in " +
          dataDir.string() + ", removed at exit (--data-dir DIR keeps them)");
    else
      Log::Notice("log: " + (dataDir / "fuseway.log").string());
  }
  return std::nullopt;
}

/// An input script, or a recorded run, which also brings its seed, screen, clock and store.
Step ReadInput(Run& run) {
  app::Options& options = run.options;
  if (options.inputFile.empty()) return std::nullopt;
  const fw::Result<std::string> text = fw::ReadRegularFile(options.inputFile);
  if (!text.ok()) return Fail(2, text.status().Within("input script").message());
  fw::Result<app::InputFile> input = app::ReadInputFile(*text);
  if (!input.ok()) return Fail(2, input.status().Within(options.inputFile).message());
  run.replay = std::move(input->run);
  run.replaying = input->recorded;
  if (run.replaying) {
    run.settings.seed = run.replay.seed;
    options.touch = run.replay.touch;
    if (options.width == 0 && run.replay.width > 0) {
      options.width = run.replay.width;
      options.height = run.replay.height;
    }
  }
  return std::nullopt;
}

/// The engine with its store and modules, and the level the command line chose.
Step MakeEngine(Run& run) {
  const app::Options& options = run.options;
  run.engine = std::make_unique<fw::Engine>(run.settings);
  fw::Engine& engine = *run.engine;
  run.prefs = &fw::InstallStorage(
      engine, fw::Preferences::Open(fw::PreferencesFileIn(run.data->dir()), &engine));
  // A recorded run starts from the store it found, on the clock it read; a run being recorded
  // reads a clock that follows its frames' time, so its replay reads the same one.
  if (run.replaying) {
    // Into a named folder only when its store is empty: a replay never overwrites progress.
    if (!run.options.dataDir.empty() && !run.prefs->Snapshot().empty())
      return Fail(2, "fuseway: " + run.options.inputFile +
                         " is a recorded run, which starts from its own store, and the store in " +
                         run.options.dataDir +
                         " holds values already: give --data-dir an empty folder, or none (a "
                         "folder of its own is then made and removed)");
    Log::Info("replay: playing from the store recorded in " + run.options.inputFile);
    app::RestoreStore(run.replay.store, *run.prefs);
    engine.UseFixedClock(run.replay.clock());
  } else if (!options.recordFile.empty()) {
    run.recording.seed = run.settings.seed;
    run.recording.store = run.prefs->Snapshot();
    const auto start = options.headless ? std::chrono::system_clock::from_time_t(1767225600)
                                        : std::chrono::system_clock::now();
    run.recording.clockMicros =
        std::chrono::duration_cast<std::chrono::microseconds>(start.time_since_epoch()).count();
    engine.UseFixedClock(run.recording.clock());
  }
  app::InstallModules(engine, options);
  if (!options.level.empty()) {
    fw::Result<std::unique_ptr<fuseway::LevelChoice>> choice =
        app::ChooseLevel(options.level, run.settings.assetsDir);
    if (!choice.ok()) return Fail(2, "fuseway: " + choice.message());
    fuseway::LevelChoice& chosen = *engine.GetModule<fuseway::LevelChoice>();
    chosen.level = (*choice)->level;
    chosen.levelTemplate = (*choice)->levelTemplate;
  }
  return std::nullopt;
}

Step AddTrace(Run& run) {
  const app::Options& options = run.options;
  if (!run.traceFile) return std::nullopt;
  auto trace = std::make_unique<fw::Trace>(*run.engine, run.traceFile->stream());
  if (fw::Status s = trace->Watch(options.watch); !s.ok())
    return Fail(2, "fuseway: " + s.message());
  run.engine->AddModule(std::move(trace));
  return std::nullopt;
}

Step AddScriptedInput(Run& run) {
  const app::Options& options = run.options;
  if (options.inputFile.empty()) return std::nullopt;
  fw::Result<std::vector<fw::ScriptedInput::Step>> steps =
      fw::ScriptedInput::Parse(run.replay.steps.dump());
  if (!steps.ok()) return Fail(2, steps.status().Within(options.inputFile).message());
  run.scripted = &static_cast<fw::ScriptedInput&>(run.engine->AddModule(
      std::make_unique<fw::ScriptedInput>(std::move(steps).value(), options.touch)));
  return std::nullopt;
}

/// The scene the command line names, else the project's start scene.
Step LoadFirstScene(Run& run) {
  std::string scene = run.options.scene;
  if (scene.empty()) {
    auto project = run.settings.assetsDir / "project.json";
    const fw::Result<std::string> text = fw::ReadRegularFile(project);
    if (!text.ok()) return Fail(3, text.message());
    const fw::Result<Json> parsed = fw::ParseJsonText(*text, fw::kRecordJsonDepth);
    if (!parsed.ok()) return Fail(3, parsed.status().Within(project.string()).message());
    const Json& doc = *parsed;
    if (!doc.is_object() || !doc.contains("startScene") || !doc["startScene"].is_string())
      return Fail(3, project.string() + ": expected {\"startScene\": \"Name\"}");
    scene = doc["startScene"].get<std::string>();
  }
  if (fw::Status s = run.engine->LoadSceneNow(scene); !s.ok()) return Fail(3, s.message());
  return std::nullopt;
}

/// A window unless the run is headless; without one the run goes on headless.
Step OpenWindowOrGoHeadless(Run& run) {
  app::Options& options = run.options;
  if (!options.headless) {
    fw::Result<std::unique_ptr<WindowedRun>> windowed = WindowedRun::Open(*run.engine, options);
    if (windowed.ok()) {
      run.windowed = std::move(windowed).value();
    } else {
      Log::Error(windowed.message());
      if (!options.screenshot.empty()) return Fail(4, "screenshot: no window to render in");
      Log::Info("window: running headless instead");
      options.headless = true;
    }
  }
  if (options.headless && options.width > 0) run.engine->screen() = {options.width, options.height};
  return std::nullopt;
}

/// Who plays (the autoplayer), who watches the files, and who records.
void AddPlayers(Run& run) {
  const app::Options& options = run.options;
  fw::Engine& engine = *run.engine;
  // Headless runs keep their own calendar (from 2026-01-01 00:00 UTC), so the login stamps a run
  // writes, and with them its trace, are the same on every run.
  if (options.headless && !run.replaying && options.recordFile.empty())
    engine.UseFixedClock(std::chrono::system_clock::from_time_t(1767225600));
  // Without a script and without a window, or when asked, the autoplayer plays.
  if ((options.headless && options.inputFile.empty()) || options.autoplay) {
    const int levels = options.levels.value_or(options.headless && !options.frames ? 3 : 0);
    engine.AddModule(std::make_unique<fuseway::AutoPlayer>(levels));
  }
  // A designer's window reloads the level when its files change (F5 asks at once; in developer
  // mode too).
  if (!options.headless && (options.watchAssets || fuseway::IsDevMode(engine)))
    engine.AddModule(std::make_unique<app::AssetWatch>(options.watchAssets));
  // Last of the input sources, so it keeps what every other one queued.
  if (run.recordFile)
    run.recorder = &static_cast<app::InputRecorder&>(
        engine.AddModule(std::make_unique<app::InputRecorder>(*run.recordFile, run.recording)));
}

/// Whether the run must stop after a frame: a step of the input script that cannot be played is a
/// bad argument (2), bad data found at run time is 3.
Step Stopped(const Run& run) {
  if (run.scripted && run.scripted->error()) return 2;
  if (run.engine->dataError()) return 3;
  return std::nullopt;
}

/// Headless: a fixed frame time makes runs repeatable (or, with --jitter, a seeded sequence of
/// uneven ones). Without --frames the run lasts until the game quits, at most ten minutes of game
/// time. A recorded run replays its own frame times, and as many frames as it had.
int RunHeadless(Run& run) {
  const app::Options& options = run.options;
  fw::Engine& engine = *run.engine;
  constexpr double kLongest = 600.0;
  const int64_t frames = options.frames.value_or(
      run.replaying ? static_cast<int64_t>(run.replay.frameTimes.size()) : INT64_MAX);
  std::optional<fw::JitteryFrames> jitter;
  if (options.jitter) jitter.emplace(*options.jitter);
  double elapsed = 0;
  for (int64_t i = 0; i < frames && !engine.quitRequested() && !run.signals->Arrived(); ++i) {
    const auto at = static_cast<size_t>(i);
    if (!options.frames && !run.replaying && elapsed >= kLongest - 1e-9) break;
    const double dt = run.replaying && at < run.replay.frameTimes.size() ? run.replay.frameTimes[at]
                      : jitter                                           ? jitter->Next()
                                                                         : 1.0 / options.fps;
    elapsed += dt;
    if (run.recorder) run.recorder->FrameTime(dt);
    engine.RunFrame(dt);
    if (Step stop = Stopped(run)) return *stop;
  }
  return 0;
}

/// Windowed: real frame time, except when taking a screenshot, where a fixed step makes the image
/// the same on every run.
int RunWindowed(Run& run) {
  const app::Options& options = run.options;
  fw::Engine& engine = *run.engine;
  WindowedRun& windowed = *run.windowed;
#ifdef __EMSCRIPTEN__
  app::RunInBrowser(engine, *run.prefs, windowed.window(), windowed.renderer(),
                    options.fixedStep ? 1.0 / options.fps : 0.0, options.renderScale);
#endif
  const bool fixedStep = !options.screenshot.empty() || options.fixedStep;
  fw::RenderScaler scaler;
  if (options.renderScale) windowed.renderer().SetSceneScale(*options.renderScale);
  uint64_t last = SDL_GetPerformanceCounter();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  for (int64_t i = 0; !engine.quitRequested() && !run.signals->Arrived(); ++i) {
    if (options.frames && i >= *options.frames) break;
    const uint64_t now = SDL_GetPerformanceCounter();
    const double real = static_cast<double>(now - last) / freq;
    last = now;
    engine.screen() = windowed.window().drawableSize();
    if (!options.renderScale)
      windowed.renderer().SetSceneScale(scaler.Frame(real, engine.screen()));
    const double dt = fixedStep ? 1.0 / options.fps : real;
    if (run.recorder) run.recorder->FrameTime(dt);
    engine.RunFrame(dt);
    if (Step stop = Stopped(run)) return *stop;
    if (!options.screenshot.empty() && engine.time().frameCount >= options.screenshotFrame) {
      const fw::RgbImage image = windowed.renderer().ReadPixels(engine.screen());
      if (fw::Status s = image.WritePng(options.screenshot); !s.ok()) return Fail(4, s.message());
      Log::Info("screenshot: frame " + std::to_string(engine.time().frameCount) + " written to " +
                options.screenshot);
      return 0;
    }
    windowed.window().FrameDone();
  }
  return 0;
}

/// The frame loop; the recording and the trace are finished when it ends, however it ends, and a
/// run whose file could not be finished exits 2.
int RunFrames(Run& run) {
  // What the first scene wrote as it was made reaches the disk before the first frame, and what
  // the last frame wrote when the run goes.
  (void)run.prefs->Flush();
  run.flush.prefs = run.prefs;
  int code = run.options.headless ? RunHeadless(run) : RunWindowed(run);
  // A file the run was asked for and could not finish is no success.
  fw::Status written = run.recorder ? run.recorder->Write() : fw::Status::Ok();
  if (run.traceFile)
    if (fw::Status s = run.traceFile->Finish(); written.ok() && !s.ok()) written = s;
  if (!written.ok()) {
    Log::Error(written.message());
    if (code == 0) code = 2;
  }
  return code;
}

/// The whole run; main only keeps what it throws from ending the process on the spot.
int Main(int argc, char** argv) {
  // `fuseway check [--play] [FILE…]`: the level validator, no window and no saved data.
  if (argc > 1 && (std::string_view(argv[1]) == "check" || std::string_view(argv[1]) == "--check"))
    return app::CheckMain(argc, argv, DefaultAssets(argv[0]));
  Run run;
  if (auto code = app::ParseOptions(argc, argv, run.options)) return *code;
  Log::SetTerminalLevel(run.options.terminalLog.value_or(
      run.options.verbose ? fw::LogLevel::Info : fw::LogLevel::Notice));
  // From here on SIGTERM and SIGINT are taken by the frame loop, which ends the run with
  // everything saved (exit 0), also when they come while it starts; blocked before any thread is
  // made, so no other thread takes them either.
  run.signals.emplace();
  run.settings.assetsDir = run.options.assetsDir.empty()
                               ? DefaultAssets(argv[0])
                               : std::filesystem::path(run.options.assetsDir);
  run.settings.seed = run.options.seed;
  for (Step (*step)(Run&) : {OpenOutputFiles, ReadInput, OpenDataFolder, MakeEngine, AddTrace,
                             AddScriptedInput, LoadFirstScene, OpenWindowOrGoHeadless})
    if (Step stop = step(run)) return *stop;
  AddPlayers(run);
  return RunFrames(run);  // the run's members then go in the order Run declares
}

}  // namespace

int main(int argc, char** argv) {
  // A throw is a fault of ours, never bad data (that is exit 3). Caught here, the run's members
  // have closed in their order on the way out, the store's last flush with them; uncaught, it would
  // abort the process without either.
  try {
    return Main(argc, argv);
  } catch (const std::exception& e) {
    Log::Error(std::string("fuseway: stopped by an unexpected error: ") + e.what());
    return 1;
  }
}
