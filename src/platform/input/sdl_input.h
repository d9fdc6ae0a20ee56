// Pointer, keyboard, gamepad and window events from SDL, fed to the engine's Input.
//
// Positions become drawable pixels with the origin bottom-left: mouse positions (window points)
// are scaled by the window's pixel scale and flipped; touch positions (SDL gives 0..1 from the
// top-left) are scaled to the screen. SDL's mouse events made up from touches are dropped, since
// the engine's Input already lets the first touch drive the primary pointer. SDL finger ids
// (large, arbitrary) become small finger ids, the lowest free one for each new finger.
//
// Actions: Escape, Android's Back key and a gamepad's B or Back button are Back; Enter, Space and
// a gamepad's A are Submit; a gamepad's Start, and the window losing focus, being minimised or
// being hidden (a page whose tab or app is out of sight), are Pause (regaining focus resumes
// nothing: the player does). Steering: Left/Right or A/D,
// Up/Down or W/S, the d-pad and the left stick (a dead zone of a quarter), added up per axis; a
// key or d-pad button pressed and released between two polls steers for the frame of that poll.
// Gamepads are opened as they are plugged in and closed as they go. F11 and Alt+Enter toggle
// fullscreen, F1 the debug view. Going to the background (a phone's home button) or out of sight
// runs the background handler, so the app can write what it must and fall silent before the
// system may end it; coming back runs the foreground handler. A hidden window runs it the moment
// SDL hears of it (an event watch), not in the next frame: a hidden page gets no frames until it
// is shown again. Closing the window quits.
#pragma once

#include <SDL.h>

#include <functional>
#include <map>
#include <set>

#include "platform/core/engine.h"

namespace fw {

class SdlEventPump final : public EngineModule {
 public:
  /// `pixelScale`: drawable pixels per window point, read when each mouse event arrives.
  explicit SdlEventPump(std::function<float()> pixelScale = {});
  ~SdlEventPump() override;
  SdlEventPump(const SdlEventPump&) = delete;
  SdlEventPump& operator=(const SdlEventPump&) = delete;

  /// Polls SDL's queue, handles every event and sets the steering axis.
  void SampleInput(Engine& engine) override;
  /// Handles one event.
  void Handle(Engine& engine, const SDL_Event& e);

  void SetDebugToggle(std::function<void()> toggle) { debugToggle_ = std::move(toggle); }
  void SetFullscreenToggle(std::function<void()> toggle) { fullscreenToggle_ = std::move(toggle); }
  /// Runs when the app is about to go, or has gone, to the background or out of sight.
  void SetBackgroundHandler(std::function<void()> handler) { background_ = std::move(handler); }
  /// Runs in the frame that sees the app back in the foreground or in sight.
  void SetForegroundHandler(std::function<void()> handler) { foreground_ = std::move(handler); }
  /// Gamepads open now.
  size_t gamepads() const { return pads_.size(); }

 private:
  int FingerFor(SDL_FingerID id, bool begin);
  void HandleKey(Engine& engine, const SDL_KeyboardEvent& k);
  void HandleFinger(Engine& engine, const SDL_TouchFingerEvent& f);
  /// SDL names an added pad by device index and a removed one by instance id.
  void OpenPad(int deviceIndex);
  void ClosePad(SDL_JoystickID which);
  void HandlePadButton(Engine& engine, const SDL_ControllerButtonEvent& b);
  Vector2 Steer() const;
  /// SDL's event watch: sees each event as it is queued.
  static int Watch(void* pump, SDL_Event* e);

  std::function<float()> pixelScale_;
  std::map<SDL_FingerID, int> fingers_;
  std::function<void()> debugToggle_, fullscreenToggle_, background_, foreground_;
  bool padsStarted_ = false;
  std::map<SDL_JoystickID, SDL_GameController*> pads_;
  std::set<SDL_Keycode> keysHeld_;
  // Pressed since the last poll, released or not: a tap too short for one poll still steers once.
  std::set<SDL_Keycode> keysPressed_;
  std::set<std::pair<SDL_JoystickID, int>> padButtonsHeld_, padButtonsPressed_;
  std::map<std::pair<SDL_JoystickID, int>, float> padAxes_;
};

}  // namespace fw
