// The scene's resolution chosen to hold the frame rate: a phone's screen has three times the
// pixels of its layout along each side, and a GPU that draws the scene at that size may take
// three frames for one. The 3D view starts at a cap (at most 1080 pixels across the screen's
// shorter side), goes down when frames run long and back up, a step at a time, while they keep
// time; the canvas (the HUD) is drawn at the screen's own resolution whatever the scale.
//
// Frames are judged in windows of at least half a second (and 8 frames) by their mean time
// against the target (60 frames a second): over 1.1 times it, the scale drops at once by as much
// as the drawn pixels must shrink (cost goes with the pixel count, so by the square root of the
// ratio and a little more, at most to 0.6 of the scale per window); within it for two seconds,
// the scale rises by a tenth. A rise after which frames no longer keep time is undone,
// and the next rise waits twice as long (up to 16 s), so a scale on the edge does not flicker
// between two sizes. A frame over a second (a hidden page, a load) is no measure of drawing: the
// window starts over.
#pragma once

#include "platform/core/engine.h"

namespace fw {

class RenderScaler {
 public:
  /// The largest and smallest scale for the screen: 1080 and 360 pixels across its shorter side
  /// (never above 1; the floor never above the cap).
  static float CapFor(const Screen& screen);
  static float FloorFor(const Screen& screen);

  /// Counts one frame of `seconds` (real time since the previous one) on `screen` and returns the
  /// scale to draw the next at.
  float Frame(double seconds, const Screen& screen);
  float scale() const { return scale_; }

  static constexpr double kTarget = 1.0 / 60;

 private:
  void Start(const Screen& screen);

  float scale_ = 0;  // 0: not started, the cap comes with the first frame
  Screen screen_{0, 0};
  double windowSeconds_ = 0;
  int windowFrames_ = 0;
  int windowsOnTime_ = 0;
  int windowsBeforeRise_ = 4;
  bool justRose_ = false;
  float beforeRise_ = 0;
};

}  // namespace fw
