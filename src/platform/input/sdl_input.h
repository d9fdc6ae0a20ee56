// Pointer and keyboard input from SDL events, fed to the engine's Input through Input::Queue.
//
// Positions become drawable pixels with the origin bottom-left: mouse positions (window points)
// are scaled by the window's pixel scale and flipped; touch positions (SDL gives 0..1 from the
// top-left) are scaled to the screen. SDL's mouse events made up from touches are dropped, since
// the engine's Input already lets the first touch drive the primary pointer. SDL finger ids
// (large, arbitrary) become small finger ids, the lowest free one for each new finger.
// Keys: Escape asks the escape handlers, newest first, and quits when none takes it (so an open
// dialog closes first); F1 runs the debug-view toggle. Closing the window quits.
#pragma once

#include <SDL.h>

#include <functional>
#include <map>
#include <vector>

#include "platform/core/engine.h"

namespace fw {

class SdlEventPump final : public EngineModule {
 public:
  /// `pixelScale`: drawable pixels per window point, read when each mouse event arrives.
  explicit SdlEventPump(std::function<float()> pixelScale = {})
      : pixelScale_(std::move(pixelScale)) {}

  /// Polls SDL's queue and handles every event.
  void SampleInput(Engine& engine) override;
  /// Handles one event (tests feed synthesised ones here).
  void Handle(Engine& engine, const SDL_Event& e);

  /// A handler that returns true when Escape closed something; newest handlers are asked first.
  int AddEscapeHandler(std::function<bool()> handler);
  void RemoveEscapeHandler(int id);
  void SetDebugToggle(std::function<void()> toggle) { debugToggle_ = std::move(toggle); }

 private:
  int FingerFor(SDL_FingerID id, bool begin);
  std::function<float()> pixelScale_;
  std::map<SDL_FingerID, int> fingers_;
  std::vector<std::pair<int, std::function<bool()>>> escapeHandlers_;
  int nextHandler_ = 1;
  std::function<void()> debugToggle_;
};

}  // namespace fw
