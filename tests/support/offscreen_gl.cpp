#include "support/offscreen_gl.h"

#include <dlfcn.h>

#include <cstdlib>
#include <initializer_list>
#include <utility>

// Mesa and fontconfig keep caches for the life of the process. Defined here, beside the call every
// GL test makes, so the linker always takes it into those tests.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\nleak:swrast_dri\nleak:libgallium\nleak:libLLVM\nleak:libGLX_"
         "mesa\nleak:libEGL_mesa\n"
         "leak:libglapi\nleak:libdbus\nleak:libX11\nleak:kms_swrast_dri\nleak:libSDL2\nleak:"
         "libEGL\nleak:libgbm\nleak:libGLESv2\n";
}

namespace fw::test {

void PrepareOffscreenGl() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // Mesa's shader cache writes from a thread of its own, which the leak checker's stop-the-world
  // at exit can catch half made: the checker then crashes and a passing test fails.
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  for (const char* lib :
       {"/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
        "/usr/lib/x86_64-linux-gnu/dri/kms_swrast_dri.so", "libEGL.so.1", "libEGL_mesa.so.0",
        "libGLESv2.so.2", "libgbm.so.1", "libglapi.so.0", "libGLX_mesa.so.0"})
    dlopen(lib, RTLD_NOW | RTLD_NODELETE);
}

Result<OffscreenGl> OpenOffscreenGl(const Window::Options& options) {
  PrepareOffscreenGl();
  OffscreenGl gl;
  Result<std::unique_ptr<Window>> window = Window::Open(options);
  if (!window.ok()) return std::move(window).status();
  gl.window = std::move(window).value();
  Result<std::unique_ptr<GlRenderer>> renderer = GlRenderer::Create();
  if (!renderer.ok()) return std::move(renderer).status();
  gl.renderer = std::move(renderer).value();
  return gl;
}

}  // namespace fw::test
