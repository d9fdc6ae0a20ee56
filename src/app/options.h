// The command line of the fuseway executable. Tests and level checks rely on it as a contract.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/log.h"

namespace fw::app {

struct Options {
  bool headless = false;
  std::string dataDir;    // empty: the player's data folder (windowed) or a temporary one
  std::string assetsDir;  // empty: the assets the build was made from
  std::string scene;      // empty: the project's start scene
  std::optional<int64_t> frames;
  double fps = 60.0;
  std::optional<uint64_t> jitter;  // headless frame times drawn from 8-50 ms with this seed
  uint64_t seed = 1;
  std::string inputFile;
  std::string traceFile;
  std::string recordFile;  // --record: the run's input, replayable with --input
  std::string watch;
  bool touch = false;
  bool autoplay = false;
  std::optional<int> levels;  // the autoplayer stops after this many level results
  std::string level;          // --level: a level number or a level file to start at
  int width = 0, height = 0;  // 0: the mode's default
  std::string screenshot;     // write this frame's image as PNG and exit
  int64_t screenshotFrame = 1;
  bool fixedStep = false;  // a window's frames advance 1/fps each, whatever the clock says
  std::optional<float> renderScale;  // the scene's resolution; none: chosen to hold the frame rate
  bool dev = false;                  // developer mode: the play screen's test controls
  bool watchAssets = false;          // a window reloads the level when a file under assets/ changes
  bool verbose = false;              // every log line but debug lines on the terminal
  std::optional<LogLevel> terminalLog;  // --log-level: the lowest level the terminal shows
};

/// Parses argv; returns an exit code when the program should stop at once (2 for bad arguments,
/// with the usage on standard error; 0 after --help or --version).
std::optional<int> ParseOptions(int argc, char** argv, Options& out);

}  // namespace fw::app
