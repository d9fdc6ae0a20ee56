// A window with the GL renderer on it, for the benchmarks that draw for real (render_bench,
// window_bench): opened in one go, wired into an engine as the executable wires it, and torn down
// in the order GL needs.
#pragma once

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/render/gl/gl_renderer.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "platform/window/window.h"

namespace bench {

/// SDL's offscreen driver over Mesa's software renderer on two raster threads (a phone-sized
/// budget), where the environment does not choose otherwise. Mesa reads the thread count when the
/// first window of the process opens.
inline void UseSoftwareDriver() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("LP_NUM_THREADS", "2", 0);
}

class GlWindow {
 public:
  /// Opens the window and the renderer on its context; error() says why when either failed.
  explicit GlWindow(const fw::Window::Options& options) {
    const auto t0 = Clock::now();
    fw::Result<std::unique_ptr<fw::Window>> window = fw::Window::Open(options);
    const auto t1 = Clock::now();
    if (window.ok()) {
      window_ = std::move(window).value();
      fw::Result<std::unique_ptr<fw::GlRenderer>> renderer = fw::GlRenderer::Create();
      if (renderer.ok())
        renderer_ = std::move(renderer).value();
      else
        error_ = renderer.message();
    } else {
      error_ = window.message();
    }
    openMs_ = std::chrono::duration<double, std::milli>(t1 - t0).count();
    setupMs_ = std::chrono::duration<double, std::milli>(Clock::now() - t1).count();
  }
  ~GlWindow() {
    renderer_.reset();  // its GL objects need the window's context
    window_.reset();
  }
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  bool ok() const { return renderer_ != nullptr; }
  const std::string& error() const { return error_; }
  /// What opening cost, for cold-start figures: the window with its GL context, then the
  /// renderer's set-up on it (shaders, the canvas atlas).
  double openMs() const { return openMs_; }
  double setupMs() const { return setupMs_; }

  /// The engine's scene and canvas drawn by this renderer, at the window's size.
  void Attach(fw::Engine& engine) {
    engine.screen() = window_->drawableSize();
    engine.GetModule<fw::RenderModule>()->SetBackend(renderer_.get());
    engine.GetModule<fw::CanvasModule>()->SetPainter(renderer_.get());
  }
  /// Undoes Attach; before the engine goes, as its objects' GL resources need the context.
  void Detach(fw::Engine& engine) {
    engine.GetModule<fw::RenderModule>()->SetBackend(nullptr);
    engine.GetModule<fw::CanvasModule>()->SetPainter(nullptr);
  }

  fw::Window& window() { return *window_; }
  fw::GlRenderer& renderer() { return *renderer_; }

 private:
  using Clock = std::chrono::steady_clock;

  std::string error_;
  double openMs_ = 0, setupMs_ = 0;
  std::unique_ptr<fw::Window> window_;
  std::unique_ptr<fw::GlRenderer> renderer_;
};

}  // namespace bench
