// The desktop window: an SDL2 window with an OpenGL ES 3.0 context, high-DPI aware, resizable.
// The drawable size (pixels, not window points) is the screen the game reads. Vsync is asked for;
// where the driver refuses it (the offscreen driver, some X servers) FrameDone caps the loop at the
// target rate instead, so a window never spins a core at thousands of frames per second.
// Fullscreen is the desktop's own mode, asked of the window manager; an X display without one
// (a bare X server, Xvfb) would grant nothing while SDL took the window for display-sized, so
// there the window covers the display itself, borderless, and goes back to its place after.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.h"

struct SDL_Window;

namespace fw {

class Window {
 public:
  struct Options {
    /// Window size in points; 0 fits the display (see PortraitFit).
    int width = 0;
    int height = 0;
    std::string title = "Fuseway";
    double frameCap = 60.0;  // used only when vsync is unavailable
  };

  /// The largest 9:16 window within 90 % of a display's usable area, at most 540 x 960.
  static Screen PortraitFit(int usableWidth, int usableHeight);

  /// Opens the window and makes its context current; an error says what SDL refused.
  static Result<std::unique_ptr<Window>> Open(const Options& options);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// The drawable area in pixels.
  Screen drawableSize() const;
  /// Drawable pixels per window point (2 on a high-DPI screen), for mouse positions.
  float pixelScale() const;
  bool vsync() const { return vsync_; }
  /// The window's icon: RGBA rows from the top, `size` pixels square.
  void SetIcon(const std::vector<uint8_t>& rgba, int size);
  /// Between a window and desktop fullscreen (the desktop's own mode, no mode switch).
  void ToggleFullscreen();
  bool fullscreen() const;
  /// Shows the frame; waits out the rest of the frame when there is no vsync.
  void FrameDone();
  SDL_Window* handle() const { return window_; }

 private:
  Window() = default;
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
  };
  SDL_Window* window_ = nullptr;
  /// Where the window stood before it covered the display itself (no window manager); empty while
  /// it does not.
  std::optional<Rect> coverFrom_;
  void* context_ = nullptr;
  bool vsync_ = false;
  double frameCap_ = 60.0;
  uint64_t lastSwap_ = 0;
};

}  // namespace fw
