// The browser's frame loop (Emscripten): the page calls us once per animation frame, so the game
// hands its loop to the browser instead of running one of its own.
#pragma once

#include <optional>

#include "platform/core/engine.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/storage/storage.h"
#include "platform/window/window.h"

namespace fw::app {

/// Copies the data folder to IndexedDB now (one copy at a time; another follows if asked for
/// meanwhile).
void SaveStoreToBrowser();

/// Runs the engine's frames on requestAnimationFrame with real frame times. Never returns: the
/// browser owns the loop from here (the engine and what main made stay alive; main's stack is
/// never unwound by destructors). After each store write reaches its file, the data folder is
/// copied to IndexedDB; a quit or a data error stops the loop and says so on the page.
/// `fixedStep` > 0: each frame advances that many seconds instead (--fixed-step), so a run does
/// not depend on how fast the machine draws. `renderScale`: the scene's resolution, or none to
/// choose it each frame to hold the frame rate (RenderScaler); the page reads the scale in use as
/// Module.sceneScale.
[[noreturn]] void RunInBrowser(Engine& engine, Preferences& prefs, Window& window,
                               GlRenderer& renderer, double fixedStep,
                               std::optional<float> renderScale);

}  // namespace fw::app
