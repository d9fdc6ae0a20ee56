// The window's icon, drawn by code: a round bomb with a lit fuse on the game's orange.
#pragma once

#include <cstdint>
#include <vector>

namespace fw::app {

/// RGBA pixels, rows from the top, `size` pixels square.
std::vector<uint8_t> DrawIcon(int size);

}  // namespace fw::app
