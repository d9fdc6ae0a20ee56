// The level a run starts at when the command line chose one (`--level N`, `--level FILE`). The
// number stands in for the stored "Level" without writing it; storing a level (the next one after
// a win, or the level panel's pick) ends it, so the game goes on from the store as usual. A chosen
// level file is the play scene's only level root for the whole run, at any level number.
#pragma once

#include <optional>
#include <string>

#include "platform/core.h"

class LevelChoice final : public fw::EngineModule {
 public:
  std::optional<int> level;
  std::string levelTemplate;  // a level file's resource path ("Levels/Level13"); empty: none
};

/// Writes the stored level, which from then on is the one played.
void StoreLevel(fw::Engine& engine, int level);
