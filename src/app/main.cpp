// The fuseway executable: sets up the engine and its modules, starts the first scene and runs the
// frame loop, in a window or headless. Exit codes: 0 done (also after SIGTERM or SIGINT, with
// everything saved), 2 bad arguments, 3 bad data, 5 the data folder is in use by another copy.
#include <fmt/format.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "app/asset_watch.h"
#include "app/check_command.h"
#include "app/data_folder.h"
#include "app/icon.h"
#include "app/modules.h"
#include "app/options.h"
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
#include "platform/storage/storage.h"
#include "platform/ui/ui.h"
#include "platform/window/window.h"
#ifdef __EMSCRIPTEN__
#include "app/web/browser_loop.h"
#endif

namespace {

using fw::Json;
using fw::Log;

std::filesystem::path DefaultAssets(const char* argv0) {
  // A copied build keeps its assets beside the binary; a build tree uses the source's.
  std::error_code ec;
  const auto beside = std::filesystem::weakly_canonical(argv0, ec).parent_path() / "assets";
  if (!ec && std::filesystem::is_directory(beside / "scenes")) return beside;
  return FUSEWAY_ASSETS_DIR;
}

int Fail(int code, const std::string& message) {
  Log::Error(message);
  return code;
}

/// What a windowed run adds to the engine: the window, the GL backend and the event pump.
struct WindowedRun {
  std::unique_ptr<fw::Window> window;
  std::unique_ptr<fw::GlRenderer> renderer;
};

/// Opens the window and hooks its backends into the engine's modules; false (logged) on failure.
bool OpenWindow(fw::Engine& engine, const fw::app::Options& options, WindowedRun& run) {
  fw::Window::Options wo;
  if (options.width > 0) {
    wo.width = options.width;
    wo.height = options.height;
  }
  std::string error;
  run.window = fw::Window::Open(wo, error);
  if (run.window) run.window->SetIcon(fw::app::DrawIcon(64), 64);
  if (run.window) run.renderer = fw::GlRenderer::Create(error);
  if (!run.window || !run.renderer) {
    Log::Error(error);
    run.renderer.reset();
    run.window.reset();
    return false;
  }
  engine.screen() = run.window->drawableSize();
  auto* render = engine.GetModule<fw::RenderModule>();
  if (render) render->SetBackend(run.renderer.get());
  if (auto* canvas = engine.GetModule<fw::CanvasModule>()) canvas->SetPainter(run.renderer.get());
  fw::Window* window = run.window.get();
  auto pump = std::make_unique<fw::SdlEventPump>([window] { return window->pixelScale(); });
  // F1: the debug view (the renderer draws what the modules draw, the physics its wireframes).
  pump->SetDebugToggle([&engine] { engine.SetDebugView(!engine.debugView()); });
  pump->SetFullscreenToggle([window] { window->ToggleFullscreen(); });
  // A phone may end an app in the background without warning: what is written must be on disk.
  if (auto* prefs = engine.GetModule<fw::Preferences>())
    pump->SetBackgroundHandler([prefs] { (void)prefs->Flush(); });
  // Touch screens: the first finger is the primary pointer; a desktop mouse is one already.
  engine.input().SetTouchDrivesMouse(true);
  engine.AddModule(std::move(pump));
  if (auto* audio = engine.GetModule<fw::AudioModule>())
    audio->SetBackend(fw::MixerBackend::Open());
  if (auto* haptics = engine.GetModule<fw::HapticsModule>())
#ifdef __EMSCRIPTEN__
    haptics->SetBackend(std::make_unique<fw::BrowserVibration>());
#else
    haptics->SetBackend(std::make_unique<fw::ControllerRumble>());
#endif
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // `fuseway check [--play] [FILE…]`: the level validator, no window and no saved data.
  if (argc > 1 && (std::string_view(argv[1]) == "check" || std::string_view(argv[1]) == "--check"))
    return fw::app::CheckMain(argc, argv, DefaultAssets(argv[0]));
  fw::app::Options options;
  if (auto code = fw::app::ParseOptions(argc, argv, options)) return *code;
  fw::Log::SetVerbose(options.verbose);

  fw::app::DataFolder data;
  if (fw::Status s = fw::app::DataFolder::Choose(options, data); !s.ok())
    return Fail(3, s.message());
  const std::filesystem::path& dataDir = data.dir();
  std::string lockError;
  const auto lock = fw::DataFolderLock::Acquire(dataDir, lockError);
  if (!lock) return Fail(5, lockError);
  // The log file first, so the store's own problems (a damaged file moved aside) are in it.
  const auto logFile = fw::LogFile::Open(dataDir / "fuseway.log");

  fw::EngineSettings settings;
  settings.assetsDir =
      options.assetsDir.empty() ? DefaultAssets(argv[0]) : std::filesystem::path(options.assetsDir);
  settings.seed = options.seed;

  // An input script, or a recorded run, which also brings its seed, screen, clock and store.
  fw::app::Recording replay;
  bool replaying = false;
  if (!options.inputFile.empty()) {
    const fw::Result<std::string> text = fw::ReadRegularFile(options.inputFile);
    if (!text.ok()) return Fail(2, "input script: " + text.message());
    fw::Result<fw::app::InputFile> input = fw::app::ReadInputFile(*text);
    if (!input.ok()) return Fail(2, options.inputFile + ": " + input.message());
    replay = std::move(input->run);
    replaying = input->recorded;
    if (replaying) {
      settings.seed = replay.seed;
      options.touch = replay.touch;
      if (options.width == 0 && replay.width > 0) {
        options.width = replay.width;
        options.height = replay.height;
      }
    }
  }

  auto engine = std::make_unique<fw::Engine>(settings);
  auto& prefs = fw::InstallStorage(
      *engine, fw::Preferences::Open(fw::PreferencesFileIn(dataDir), engine.get()));
  // A recorded run starts from the store it found, on the clock it read; a run being recorded
  // reads a clock that follows its frames' time, so its replay reads the same one.
  fw::app::Recording recording;
  if (replaying) {
    fw::app::RestoreStore(replay.store, prefs);
    engine->UseFixedClock(replay.clock());
  } else if (!options.recordFile.empty()) {
    recording.seed = settings.seed;
    recording.store = prefs.Snapshot();
    const auto start = options.headless ? std::chrono::system_clock::from_time_t(1767225600)
                                        : std::chrono::system_clock::now();
    recording.clockMicros =
        std::chrono::duration_cast<std::chrono::microseconds>(start.time_since_epoch()).count();
    engine->UseFixedClock(recording.clock());
  }
  fw::app::InstallModules(*engine, options);
  if (!options.level.empty()) {
    auto choice = std::make_unique<LevelChoice>();
    if (fw::Status s = fw::app::ChooseLevel(options.level, settings.assetsDir, *choice); !s.ok())
      return Fail(2, "fuseway: " + s.message());
    engine->AddModule(std::move(choice));
  }

  std::ofstream traceFile;
  if (!options.traceFile.empty()) {
    // Created for the user only: the trace holds preference values.
    if (const int fd = ::open(options.traceFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        fd >= 0)
      ::close(fd);
    traceFile.open(options.traceFile, std::ios::trunc);
    if (!traceFile) return Fail(2, "fuseway: cannot write the trace " + options.traceFile);
    auto trace = std::make_unique<fw::Trace>(*engine, traceFile);
    if (fw::Status s = trace->Watch(options.watch); !s.ok())
      return Fail(2, "fuseway: " + s.message());
    engine->AddModule(std::move(trace));
  }

  if (!options.inputFile.empty()) {
    fw::Result<std::vector<fw::ScriptedInput::Step>> steps =
        fw::ScriptedInput::Parse(replay.steps.dump());
    if (!steps.ok()) return Fail(2, options.inputFile + ": " + steps.message());
    engine->AddModule(std::make_unique<fw::ScriptedInput>(std::move(steps).value(), options.touch));
  }

  std::string scene = options.scene;
  if (scene.empty()) {
    auto project = settings.assetsDir / "project.json";
    const fw::Result<std::string> text = fw::ReadRegularFile(project);
    if (!text.ok()) return Fail(3, text.message());
    const fw::Result<Json> parsed = fw::ParseJsonText(*text, fw::kRecordJsonDepth);
    if (!parsed.ok()) return Fail(3, project.string() + ": " + parsed.message());
    const Json& doc = *parsed;
    if (!doc.is_object() || !doc.contains("startScene") || !doc["startScene"].is_string())
      return Fail(3, project.string() + ": expected {\"startScene\": \"Name\"}");
    scene = doc["startScene"].get<std::string>();
  }
  if (fw::Status s = engine->LoadSceneNow(scene); !s.ok()) return Fail(3, s.message());

  WindowedRun windowed;
  if (!options.headless && !OpenWindow(*engine, options, windowed)) {
    if (!options.screenshot.empty()) return Fail(4, "screenshot: no window to render in");
    Log::Info("window: running headless instead");
    options.headless = true;
  }
  if (options.headless && options.width > 0) engine->screen() = {options.width, options.height};

  // Headless runs keep their own calendar (from 2026-01-01 00:00 UTC), so the login stamps a run
  // writes, and with them its trace, are the same on every run.
  if (options.headless && !replaying && options.recordFile.empty())
    engine->UseFixedClock(std::chrono::system_clock::from_time_t(1767225600));
  // Without a script and without a window, or when asked, the autoplayer plays.
  if ((options.headless && options.inputFile.empty()) || options.autoplay) {
    const int levels = options.levels.value_or(options.headless && !options.frames ? 3 : 0);
    engine->AddModule(std::make_unique<AutoPlayer>(levels));
  }
  // A designer's window reloads the level when its files change (F5 asks at once; in developer
  // mode too).
  if (!options.headless && (options.watchAssets || IsDevMode(*engine)))
    engine->AddModule(std::make_unique<fw::app::AssetWatch>(options.watchAssets));
  // Last of the input sources, so it keeps what every other one queued.
  fw::app::InputRecorder* recorder = nullptr;
  if (!options.recordFile.empty())
    recorder = &static_cast<fw::app::InputRecorder&>(
        engine->AddModule(std::make_unique<fw::app::InputRecorder>(options.recordFile, recording)));

  // What the first scene wrote as it was made reaches the disk before the first frame.
  (void)prefs.Flush();
  // From here on SIGTERM and SIGINT end the loop; before it they end the process as usual.
  fw::app::TerminationSignals signals;
  int code = 0;
  if (options.headless) {
    // Headless: a fixed frame time makes runs repeatable. Without --frames the run lasts until the
    // game quits, at most ten minutes of game time.
    // A recorded run replays its own frame times, and as many frames as it had.
    const double frameTime = 1.0 / options.fps;
    const int64_t frames =
        options.frames.value_or(replaying ? static_cast<int64_t>(replay.frameTimes.size())
                                          : static_cast<int64_t>(600.0 * options.fps));
    for (int64_t i = 0; i < frames && !engine->quitRequested() && !signals.Arrived(); ++i) {
      const auto at = static_cast<size_t>(i);
      const double dt =
          replaying && at < replay.frameTimes.size() ? replay.frameTimes[at] : frameTime;
      if (recorder) recorder->FrameTime(dt);
      engine->RunFrame(dt);
      if (engine->dataError()) {
        code = 3;
        break;
      }
    }
  } else {
#ifdef __EMSCRIPTEN__
    fw::app::RunInBrowser(*engine, prefs, *windowed.window,
                          options.fixedStep ? 1.0 / options.fps : 0.0);
#endif
    // Windowed: real frame time, except when taking a screenshot, where a fixed step makes the
    // image the same on every run.
    const bool fixedStep = !options.screenshot.empty() || options.fixedStep;
    uint64_t last = SDL_GetPerformanceCounter();
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    for (int64_t i = 0; !engine->quitRequested() && !signals.Arrived(); ++i) {
      if (options.frames && i >= *options.frames) break;
      const uint64_t now = SDL_GetPerformanceCounter();
      const double real = static_cast<double>(now - last) / freq;
      last = now;
      engine->screen() = windowed.window->drawableSize();
      const double dt = fixedStep ? 1.0 / options.fps : real;
      if (recorder) recorder->FrameTime(dt);
      engine->RunFrame(dt);
      if (engine->dataError()) {
        code = 3;
        break;
      }
      if (!options.screenshot.empty() && engine->time().frameCount >= options.screenshotFrame) {
        const fw::RgbImage image = windowed.renderer->ReadPixels(engine->screen());
        if (fw::Status s = image.WritePng(options.screenshot); !s.ok()) {
          code = Fail(4, s.message());
        } else {
          Log::Info("screenshot: frame " + std::to_string(engine->time().frameCount) +
                    " written to " + options.screenshot);
        }
        break;
      }
      windowed.window->FrameDone();
    }
  }
  if (recorder)
    if (fw::Status s = recorder->Write(); !s.ok()) Log::Error(s.message());
  // Backends go before the engine's objects: the GL context must outlive GL objects, and the
  // modules hold plain pointers to the renderer.
  if (auto* render = engine->GetModule<fw::RenderModule>()) render->SetBackend(nullptr);
  if (auto* canvas = engine->GetModule<fw::CanvasModule>()) canvas->SetPainter(nullptr);
  if (auto* audio = engine->GetModule<fw::AudioModule>()) audio->SetBackend(nullptr);
  if (auto* haptics = engine->GetModule<fw::HapticsModule>()) haptics->SetBackend(nullptr);
  windowed.renderer.reset();
  windowed.window.reset();
  (void)prefs.Flush();  // a failure is logged by the store
  engine.reset();
  return code;
}
