#include "app/web/browser_loop.h"

#include <emscripten.h>

#include <memory>
#include <string>

#include "platform/core/log.h"
#include "platform/render/render_scale.h"

// EM_ASM names its arguments $0, $1...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"

namespace fw::app {

namespace {

/// The loop's state, owned by the engine: handing the loop to the browser unwinds the C++ stack
/// of whatever called it (Emscripten's exception support restores the stack pointer), so nothing
/// the frames use may live there.
class BrowserLoop final : public EngineModule {
 public:
  BrowserLoop(Engine& engine, Preferences& prefs, Window& window, GlRenderer& renderer,
              double fixedStep, std::optional<float> renderScale)
      : engine_(engine),
        prefs_(prefs),
        window_(window),
        renderer_(renderer),
        fixedStep_(fixedStep),
        renderScale_(renderScale),
        savedCommits_(prefs.commits()) {
    if (renderScale_) renderer_.SetSceneScale(*renderScale_);
  }

  /// Added after the store, so this runs after the store's own end-of-frame flush.
  void FrameEnded(Engine&) override { SaveToBrowser(); }

  void Frame() {
    const double now = emscripten_get_now();
    // The engine clamps a long gap (a tab in the background) to its longest frame.
    const double real = lastMs_ > 0 ? (now - lastMs_) / 1000.0 : 1.0 / 60.0;
    lastMs_ = now;
    engine_.screen() = window_.drawableSize();
    if (!renderScale_) renderer_.SetSceneScale(scaler_.Frame(real, engine_.screen()));
    if (renderer_.sceneScale() != shownScale_) {
      shownScale_ = renderer_.sceneScale();
      EM_ASM({ Module.sceneScale = $0; }, shownScale_);
    }
    engine_.RunFrame(fixedStep_ > 0 ? fixedStep_ : real);
    if (!shown_) {
      shown_ = true;
      EM_ASM({
        if (Module.firstFrame) Module.firstFrame();
      });
    }
    if (engine_.dataError() || engine_.quitRequested()) {
      (void)prefs_.Flush();
      SaveToBrowser();
      const char* why = engine_.dataError() ? "The game stopped on bad data (see the console)."
                                            : "The game has ended. Reload the page to play again.";
      Log::Info(std::string("web: ") + why);
      EM_ASM(
          {
            if (Module.gameEnded) Module.gameEnded(UTF8ToString($0));
          },
          why);
      emscripten_cancel_main_loop();
    }
  }

  /// Copies the data folder to IndexedDB when the store has written since the last copy.
  void SaveToBrowser() {
    if (prefs_.commits() == savedCommits_) return;
    savedCommits_ = prefs_.commits();
    SaveStoreToBrowser();
  }

 private:
  Engine& engine_;
  Preferences& prefs_;
  Window& window_;
  GlRenderer& renderer_;
  double fixedStep_;
  std::optional<float> renderScale_;
  RenderScaler scaler_;
  float shownScale_ = 0;
  uint64_t savedCommits_;
  double lastMs_ = 0;
  bool shown_ = false;
};

void Frame(void* loop) {
  static_cast<BrowserLoop*>(loop)->Frame();
}

}  // namespace

void SaveStoreToBrowser() {
  EM_ASM({
    if (Module.syncStore) Module.syncStore();
  });
}

void RunInBrowser(Engine& engine, Preferences& prefs, Window& window, GlRenderer& renderer,
                  double fixedStep, std::optional<float> renderScale) {
  auto& loop = static_cast<BrowserLoop&>(engine.AddModule(
      std::make_unique<BrowserLoop>(engine, prefs, window, renderer, fixedStep, renderScale)));
  // What was written before the loop (the first scene's own writes) is copied too.
  SaveStoreToBrowser();
  emscripten_set_main_loop_arg(&Frame, &loop, 0, true);
  __builtin_unreachable();
}

}  // namespace fw::app
