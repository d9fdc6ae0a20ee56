// The scene's resolution chosen to hold the frame rate (see render_scale.h).
#include "platform/render/render_scale.h"

#include <algorithm>
#include <cmath>

namespace fw {

namespace {

constexpr float kCapPixels = 1080, kFloorPixels = 360;
constexpr double kWindowSeconds = 0.5;
constexpr int kWindowFrames = 8;
constexpr double kOnTime = 1.1;
constexpr double kHitch = 1.0;
constexpr float kRise = 1.1f, kDeepestDrop = 0.6f;
constexpr double kMargin = 0.95;
constexpr int kFirstWait = 4, kLongestWait = 32;  // in windows

float ShorterSide(const Screen& screen) {
  return static_cast<float>(std::max(1, std::min(screen.width, screen.height)));
}

}  // namespace

float RenderScaler::CapFor(const Screen& screen) {
  return std::min(1.0f, kCapPixels / ShorterSide(screen));
}

float RenderScaler::FloorFor(const Screen& screen) {
  return std::min(CapFor(screen), kFloorPixels / ShorterSide(screen));
}

void RenderScaler::Start(const Screen& screen) {
  screen_ = screen;
  scale_ = std::clamp(scale_ > 0 ? scale_ : CapFor(screen), FloorFor(screen), CapFor(screen));
  windowSeconds_ = 0;
  windowFrames_ = windowsOnTime_ = 0;
  justRose_ = false;
}

float RenderScaler::Frame(double seconds, const Screen& screen) {
  // A new screen size (a turned phone, a resized window) keeps the scale within its own bounds.
  if (scale_ <= 0 || screen.width != screen_.width || screen.height != screen_.height)
    Start(screen);
  if (seconds > kHitch || seconds <= 0) {
    windowSeconds_ = 0;
    windowFrames_ = 0;
    return scale_;
  }
  windowSeconds_ += seconds;
  if (++windowFrames_ < kWindowFrames || windowSeconds_ < kWindowSeconds) return scale_;
  const double mean = windowSeconds_ / windowFrames_;
  windowSeconds_ = 0;
  windowFrames_ = 0;
  const float floor = FloorFor(screen), cap = CapFor(screen);
  if (justRose_ && mean > kTarget * kOnTime) {
    // The last rise was too much: back to where frames kept time, and wait longer next time.
    scale_ = beforeRise_;
    windowsBeforeRise_ = std::min(windowsBeforeRise_ * 2, kLongestWait);
    windowsOnTime_ = 0;
    justRose_ = false;
  } else if (mean > kTarget * kOnTime) {
    // Aimed a little under the target, so the next window is not on the edge again.
    const auto drop = static_cast<float>(kMargin * std::sqrt(kTarget / mean));
    scale_ = std::max(floor, scale_ * std::max(drop, kDeepestDrop));
    windowsOnTime_ = 0;
  } else {
    // Rises that held become the new normal: the wait goes back to its first length slowly.
    if (justRose_) windowsBeforeRise_ = std::max(kFirstWait, windowsBeforeRise_ / 2);
    justRose_ = false;
    if (++windowsOnTime_ >= windowsBeforeRise_ && scale_ < cap) {
      beforeRise_ = scale_;
      scale_ = std::min(cap, scale_ * kRise);
      justRose_ = true;
      windowsOnTime_ = 0;
    }
  }
  return scale_;
}

}  // namespace fw
