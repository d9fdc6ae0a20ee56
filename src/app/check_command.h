// `fuseway check [--play] [FILE…]`: the level validator (and, with --play, the autoplayer's
// table of every level) as a command of the game, for level designers and for the tests.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/result.h"

namespace fuseway {
class LevelChoice;
}

namespace fw::app {

struct CheckOptions {
  std::filesystem::path assetsDir;
  std::string scene = "PlayScene";
  std::vector<std::string> files;  // level files; empty: every level of the scene
  bool play = false;               // also play each level with the autoplayer, as a table
  double fps = 60.0;               // of the played runs
};

/// Prints one line per problem to `out` (file, object path, what to change); 0 when every level
/// is clean, 3 otherwise (a file that is no level file is a problem too).
int RunCheck(const CheckOptions& options, std::ostream& out);

/// The level `--level` names: a number from 1, or a level file under the assets' resources/ (the
/// number it has in the play scene, when it has one). Bad arguments are an error saying why.
Result<std::unique_ptr<fuseway::LevelChoice>> ChooseLevel(const std::string& arg,
                                                          const std::filesystem::path& assetsDir);

/// `fuseway check …` from the command line (argv[1] is "check" or "--check"); the exit code.
int CheckMain(int argc, char** argv, const std::filesystem::path& defaultAssets);

}  // namespace fw::app
