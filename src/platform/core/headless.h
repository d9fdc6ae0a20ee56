// The tools of a run without a window: a scripted pointer and a trace of what happened.
//
// Input script: a JSON list of steps in screen pixels (origin bottom-left):
//   {"frame": 12, "down": [540, 400]}   press at frame 12
//   {"frame": 20, "move": [600, 400]}
//   {"frame": 30, "up":   [600, 400]}
//   {"frame": 40, "tap":  "StartButton"} press at the centre of that interface element in frame 40,
//                                        release in frame 41
//   {"frame": 50, "action": "Back"}     an action (Submit, Back, Pause) in frame 50
//   {"frame": 60, "steer": [1, 0]}      the steering axis from frame 60 on
// A step may say when in seconds instead of at which frame: {"time": 1.25, "down": [540, 400]}
// happens 1.25 s into the run (the frames' own times, as the engine counts them), in the frame
// whose time covers it and at that point of the frame, so a script plays alike at any frame rate.
// Steps happen in their order, each no earlier than its frame or time. A frame step may say where
// in its frame it happened ("at": 0 to 1, 1 the frame's end), as a recorded run writes it.
// A step may also say which control it hit ("control": "StartButton"): a note for readers, as a
// recorded run writes it.
// Trace: JSON lines, each with "frame", "time" (game seconds) and "kind":
//   field  {"object": path, "name": field, "value": v}  a watched value changed
//   log    {"text": line}
//   scene  {"name": scene}                              a scene was loaded
//   pref   {"key": key, "value": v}                     a preference was written
// Watches: "Type.field" (every component of that type; a line whenever its value differs from the
// one last written for that component), "Name.position" and "Name.euler" (world position or Euler
// angles of the first active object of that name), "Name.localPosition" and "Name.localEuler".
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/random.h"

namespace fw {

class ScriptedInput final : public EngineModule {
 public:
  struct Step {
    int64_t frame = 0;           // 0 for a step given by its time
    std::optional<double> time;  // seconds from the start
    float at = -1;               // where in its frame, when known
    enum class Kind { Down, Move, Up, Tap, Action, Steer } kind = Kind::Down;
    Vector2 position;  // the pointer, or the steering axis
    std::string target;
    InputAction action = InputAction::Submit;
  };

  /// Reads a script; the error names the step and what is wrong with it.
  static Result<std::vector<Step>> Parse(const std::string& text);
  /// `touch`: the pointer is a finger (id 0) rather than the mouse.
  ScriptedInput(std::vector<Step> steps, bool touch) : steps_(std::move(steps)), touch_(touch) {}

  void SampleInput(Engine& engine) override;
  /// The first step that could not be played (a tap on a control that is not there): a fault of
  /// the script, not of the game's data, so the run that reads it decides how to end.
  const std::optional<std::string>& error() const { return error_; }

 private:
  void Queue(Engine& engine, Step::Kind kind, Vector2 position, float at);
  bool Due(const Step& s, const Engine& engine) const;

  std::optional<std::string> error_;
  std::vector<Step> steps_;
  size_t next_ = 0;
  std::multimap<int64_t, Vector2> releases_;  // taps' releases, by frame
  bool touch_;
};

/// Uneven frame times for a headless run, as a busy phone gives them: each drawn evenly from
/// 8 to 50 ms, the same sequence for the same seed on every machine.
class JitteryFrames {
 public:
  static constexpr double kShortest = 0.008, kLongest = 0.050;
  explicit JitteryFrames(uint64_t seed) : random_(seed) {}
  double Next() {
    return random_.Range(static_cast<float>(kShortest), static_cast<float>(kLongest));
  }

 private:
  Random random_;  // its own, so the game's draws stay as they are
};

class Trace final : public EngineModule {
 public:
  Trace(Engine& engine, std::ostream& out);
  ~Trace() override;

  /// Adds watches from a comma list; the error names the entry that matches nothing.
  Status Watch(const std::string& list);
  void FrameEnded(Engine& engine) override;

  /// Whether a `Type.field` watch reads components of exactly this type: modules that prepare
  /// fields only for a drawn frame prepare them for the trace too.
  bool WatchesFieldsOf(const TypeInfo& type) const;
  /// Whether an `Object.position` (or euler, local...) watch reads an object's transform.
  bool WatchesObjects() const { return !objects_.empty(); }

 private:
  struct FieldWatch {
    const TypeInfo* type;  // resolved once: the trace runs every frame
    const FieldInfo* info;
    std::string field;
    std::map<std::pair<uint32_t, uint32_t>, Json> last;  // by component handle
  };
  struct ObjectWatch {
    std::string object;
    std::string what;  // position, euler, localPosition or localEuler
    Json last;
    bool written = false;
  };
  void Line(Json line);

  Engine& engine_;
  std::ostream& out_;
  int logSink_ = 0;
  std::vector<FieldWatch> fields_;
  std::vector<ObjectWatch> objects_;
};

}  // namespace fw
