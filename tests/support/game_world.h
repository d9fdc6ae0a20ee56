// The game's own scenes in-process and headless, for tests that step the real play scene (or the
// shop) frame by frame: the game's data reset, preferences in memory, every module the app
// installs. Link fw_test_game_world.
//
//   fw::test::GameWorld w;
//   Prefs(w.engine()).SetInt(G::kLevel, 4);  // what the scene should find stored
//   const fw::Status s = w.Start();
//   ASSERT_TRUE(s.ok()) << s.message();
//   w.Run(60);
#pragma once

#include <string>

#include "app/options.h"
#include "support/test_world.h"

namespace fw::test {

class GameWorld : public TestWorld {
 public:
  /// Over the game's assets, seed 1, with the app's modules as `options` choose them.
  explicit GameWorld(const app::Options& options = {});
  /// Loads one of the game's scenes and, when it loaded, runs its first frame.
  Status Start(const std::string& scene = "PlayScene");
};

}  // namespace fw::test
