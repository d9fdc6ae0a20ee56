// Whether a window manager runs that would carry out a fullscreen request. Apart from the window
// because X11's headers define names (Status, None, Bool) that the rest of the engine uses.
#pragma once

struct SDL_Window;

namespace fw {

/// False only where the answer is known to be no: an X display without a window manager that
/// follows the desktop conventions (EWMH). Elsewhere (Wayland, other systems, a browser) true.
bool WindowManagerRuns(SDL_Window* window);

}  // namespace fw
