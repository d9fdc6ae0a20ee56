// Tests that draw for real: SDL's offscreen driver over Mesa's software renderer.
#pragma once

namespace fw::test {

/// Chooses SDL's offscreen driver (unless the environment names another), turns Mesa's shader
/// cache off, and keeps Mesa's
/// libraries mapped after they are closed, so the leak checker can name (and skip) the caches they
/// keep for the life of the process. Call before opening the window.
void PrepareOffscreenGl();

}  // namespace fw::test
