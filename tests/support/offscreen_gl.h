// Tests that draw for real: SDL's offscreen driver over Mesa's software renderer.
#pragma once

#include <memory>

#include "platform/core/result.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/window/window.h"

namespace fw::test {

/// Chooses SDL's offscreen driver (unless the environment names another), turns Mesa's shader
/// cache off, and keeps Mesa's
/// libraries mapped after they are closed, so the leak checker can name (and skip) the caches they
/// keep for the life of the process. Call before opening the window.
void PrepareOffscreenGl();

/// A window and the renderer drawing in its context. The window is declared first, so the
/// renderer goes before the context it was made in.
struct OffscreenGl {
  std::unique_ptr<Window> window;
  std::unique_ptr<GlRenderer> renderer;
};

/// PrepareOffscreenGl, then the window and its renderer; the error is what SDL or GL refused, for
/// a test to show: `ASSERT_TRUE(gl.ok()) << gl.message();`.
Result<OffscreenGl> OpenOffscreenGl(const Window::Options& options);

}  // namespace fw::test
