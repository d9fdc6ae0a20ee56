// A played run kept as a file a headless run replays: `--record FILE` writes the input the run's
// frames sampled (pointer presses, moves and releases, each press noting the control it hit;
// actions; the steering axis), each frame's time, the seed, the screen size, the wall clock at the
// start and the store as it was, in the step format `--input` reads. A replay of it
// (`fuseway --headless --input FILE`) repeats the run's trace byte for byte, so a player's bug
// report becomes a file.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/output_file.h"
#include "platform/core.h"

namespace fw {
class Preferences;
}

namespace fw::app {

struct Recording {
  uint64_t seed = 1;
  int width = 0, height = 0;  // the screen when the first frame ran
  int64_t clockMicros = 0;    // the wall clock at the start; it then follows the frames' time
  Json store = Json::object();
  bool touch = false;  // the pointer was a finger
  std::vector<double> frameTimes;
  Json steps = Json::array();

  std::chrono::system_clock::time_point clock() const {
    return std::chrono::system_clock::time_point(std::chrono::microseconds(clockMicros));
  }
  Json ToJson() const;
};

/// What an input file holds: a list of steps (only `run.steps` is filled), or a recorded run.
struct InputFile {
  Recording run;
  bool recorded = false;
};

/// Reads an input file: a list of steps, or a recorded run (an object with "steps"). The error
/// names what is wrong.
Result<InputFile> ReadInputFile(const std::string& text);

/// Puts a recorded store's values into `prefs` (before the first scene, as the run found them).
void RestoreStore(const Json& store, Preferences& prefs);

/// Records what each frame's input sampling queued; added after every other input source, so it
/// sees what they queued.
class InputRecorder final : public EngineModule {
 public:
  /// `file` was made when the run started and outlives the recorder.
  InputRecorder(OutputFile& file, Recording start) : file_(file), rec_(std::move(start)) {}
  void SampleInput(Engine& engine) override;
  /// The real time the frame loop is about to run a frame for.
  void FrameTime(double seconds) { rec_.frameTimes.push_back(seconds); }
  /// Writes the file (the loop's end, or a signal's); the error names the file.
  Status Write() const;

 private:
  OutputFile& file_;
  Recording rec_;
  Vector2 steer_;
  int width_ = 0, height_ = 0;
};

}  // namespace fw::app
