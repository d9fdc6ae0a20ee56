// The level a run plays when it is not the stored one: the command line's (`--level N`,
// `--level FILE`), or the level just won when the player replays it (the win has stored the next
// one). The number stands in for the stored "Level" without writing it; storing a level (the next
// one after a win, or the level panel's pick) or going on to the stored one ends it. Every run has
// this module (empty unless chosen). A chosen level file is the play scene's only level root for
// the whole run, at any level number.
#pragma once

#include <optional>
#include <string>

#include "platform/core.h"

namespace fuseway {

class LevelChoice final : public fw::EngineModule {
 public:
  std::optional<int> level;
  std::string levelTemplate;  // a level file's resource path ("Levels/Level13"); empty: none
};

/// Writes the stored level, which from then on is the one played.
void StoreLevel(fw::Engine& engine, int level);
/// The level the next loads play instead of the stored one (none: the stored one), not written.
void SetChosenLevel(fw::Engine& engine, std::optional<int> level);

}  // namespace fuseway
