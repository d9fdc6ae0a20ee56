/*
 * Opens the SDL window with its OpenGL ES 3.0 context, switches it in and out of fullscreen, and
 * presents and paces frames. Open builds the window and decides whether vsync or a sleep holds the
 * frame rate; FrameDone acts on that choice after each swap. Fullscreen has two forms, SDL's own
 * and a borderless window laid over the display, and coverFrom_ records that the second is in
 * force. Sizes come in window units and in drawable pixels, with pixelScale as the ratio between
 * them.
 */
#include "platform/window/window.h"

#include <SDL.h>

#include <algorithm>

#include "platform/core/log.h"
#include "platform/window/window_manager.h"

namespace fw {

// Takes nine tenths of the usable area and counts whole 9 x 16 steps, at most 60. For 1920 x 1040
// the width allows 192 steps and the height 936 / 16 = 58, giving 522 x 928.
Screen Window::PortraitFit(int usableWidth, int usableHeight) {
  // In steps of 9 x 16 points, so the shape is exactly the phone's.
  const int steps = std::min({usableWidth * 9 / 10 / 9, usableHeight * 9 / 10 / 16, 60});
  // Keeps at least 90 x 160, even when the usable area is smaller than that.
  const int k = std::max(steps, 10);
  return {9 * k, 16 * k};
}

Result<std::unique_ptr<Window>> Window::Open(const Options& options) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return Status::Error(std::string("window: SDL video cannot start: ") + SDL_GetError());
  // SDL reads these attributes when it creates the window and context, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  std::unique_ptr<Window> w(new Window());
  w->frameCap_ = options.frameCap > 0 ? options.frameCap : 60.0;
  Screen size{options.width, options.height};
  if (size.width <= 0 || size.height <= 0) {
    SDL_Rect usable{0, 0, 540, 960};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0)
      Log::Warning(std::string("window: no display bounds (") + SDL_GetError() + "); 540 x 960");
    size = PortraitFit(usable.w, usable.h);
  }
  w->window_ = SDL_CreateWindow(
      options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.width,
      size.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w->window_) {
    Status error = Status::Error(std::string("window: cannot open: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return error;
  }
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_)  // the destructor closes the window
    return Status::Error(std::string("window: no OpenGL ES 3.0 context: ") + SDL_GetError());
#ifdef __EMSCRIPTEN__
  // In a page the browser paces frames (requestAnimationFrame) and shows each one when the main
  // loop's callback returns; asking SDL for a swap interval before that loop exists is an error.
  w->vsync_ = true;
#else
  // A non-zero result means the swap interval was refused, and FrameDone then sleeps to keep to
  // frameCap_.
  w->vsync_ = SDL_GL_SetSwapInterval(1) == 0;
#endif
  if (!w->vsync_)
    Log::Info("window: no vsync here; capping at " +
              std::to_string(static_cast<int>(w->frameCap_)) + " frames per second");
  w->lastSwap_ = SDL_GetPerformanceCounter();
  return w;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

Screen Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

float Window::pixelScale() const {
  int w = 0, h = 0, dw = 0, dh = 0;
  SDL_GetWindowSize(window_, &w, &h);
  SDL_GL_GetDrawableSize(window_, &dw, &dh);
  // A window 540 wide with a drawable 1080 wide gives 2; a zero width gives 1 instead of dividing
  // by zero.
  return w > 0 ? static_cast<float>(dw) / static_cast<float>(w) : 1.0f;
}

void Window::SetIcon(const std::vector<uint8_t>& rgba, int size) {
  // Four bytes a pixel: size 32 needs exactly 4096 bytes, and any other length leaves the icon as
  // it was.
  if (size <= 0 || rgba.size() != static_cast<size_t>(size) * static_cast<size_t>(size) * 4) return;
  // SDL copies the pixels; the surface only borrows them for the call.
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint8_t*>(rgba.data()), size, size, 32, size * 4, SDL_PIXELFORMAT_RGBA32);
  if (!icon) return;
  SDL_SetWindowIcon(window_, icon);
  SDL_FreeSurface(icon);
}

bool Window::fullscreen() const {
  return coverFrom_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::ToggleFullscreen() {
  // Leaves the borderless cover by restoring the saved frame; resetting coverFrom_ makes
  // fullscreen() report false again.
  if (coverFrom_) {
    SDL_SetWindowBordered(window_, SDL_TRUE);
    SDL_SetWindowSize(window_, coverFrom_->width, coverFrom_->height);
    SDL_SetWindowPosition(window_, coverFrom_->x, coverFrom_->y);
    coverFrom_.reset();
    return;
  }
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (!full && !WindowManagerRuns(window_)) {
    SDL_Rect display{};
    // SDL gives a negative index on failure, so the first display is used then.
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window_), 0), &display) != 0) {
      Log::Warning(std::string("window: fullscreen cannot be toggled: ") + SDL_GetError());
      return;
    }
    Rect from;
    SDL_GetWindowPosition(window_, &from.x, &from.y);
    SDL_GetWindowSize(window_, &from.width, &from.height);
    // Saved before the window is altered, and only once the display bounds are known, so a failure
    // above changes nothing.
    coverFrom_ = from;
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, display.x, display.y);
    SDL_SetWindowSize(window_, display.w, display.h);
    return;
  }
  if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
    Log::Warning(std::string("window: fullscreen cannot be toggled: ") + SDL_GetError());
}

void Window::FrameDone() {
  SDL_GL_SwapWindow(window_);
  if (!vsync_) {
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - lastSwap_) / freq;
    // At a cap of 60 a frame has 16.7 ms; if 10 are spent, 6.7 remain and the delay truncates to
    // 6.
    const double rest = 1.0 / frameCap_ - spent;
    if (rest > 0) SDL_Delay(static_cast<uint32_t>(rest * 1000.0));
  }
  // Read after the sleep, so the next frame's time does not include it.
  lastSwap_ = SDL_GetPerformanceCounter();
}

}  // namespace fw
