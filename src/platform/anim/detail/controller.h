// The data of an animator controller, as read from its JSON file, and clip sampling.
//
// Game code never includes this header: it talks to the Animator in anim.h. The controller is
// immutable once read and shared by every animator that names the same file.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/reflect.h"
#include "platform/core/result.h"

namespace fw::anim {

enum class Property { Position, Rotation, Scale };
enum class Interpolation { Linear, Smooth };

struct Key {
  float time = 0;
  Vector3 value;  // rotations: Euler degrees, interpolated per component so keys may spin past 360
};

/// One animated property of one transform, named relative to the animator's object.
struct Channel {
  std::string path;  // "" is the animator's own object
  Property property = Property::Position;
};

struct Track {
  int channel = 0;
  Interpolation interpolation = Interpolation::Linear;
  std::vector<Key> keys;  // at least one, strictly increasing times
};

struct ClipEvent {
  float time = 0;
  std::string operation;
  Json argument;  // null: the operation is called without one
};

struct Clip {
  std::string name;
  float length = 0;
  bool loop = false;
  std::vector<Track> tracks;
  std::vector<ClipEvent> events;  // by time; equal times keep file order
};

struct State {
  std::string name;
  int clip = -1;  // -1: holds the rest pose
  float speed = 1;
  /// Setting the trigger that leads here while here plays the clip again from its start.
  bool restart = false;
  /// Trigger transitions out wait for the clip's end, except those marked `interrupt`.
  bool playToEnd = false;
};

struct Transition {
  std::vector<int> from;  // empty: any state
  std::string trigger;    // empty: taken when the clip of the state ends
  int to = -1;            // -1: back to the state the current one was entered from
  float fade = 0;
  bool interrupt = false;
  bool AppliesFrom(int state) const {
    if (from.empty()) return true;
    for (int s : from)
      if (s == state) return true;
    return false;
  }
};

struct Controller {
  std::string file;  // where it came from, for messages
  std::vector<Channel> channels;
  std::vector<Clip> clips;
  std::vector<State> states;
  std::vector<Transition> transitions;
  std::vector<std::string> triggers;  // every trigger some transition uses
  int entry = 0;

  int FindState(std::string_view name) const;
  bool HasTrigger(std::string_view name) const;
};

/// Reads a controller; the error names `file`, the clip, state or transition, and the member.
Result<Controller> ParseController(const Json& doc, std::string file);

/// The value of a track at a time within its clip.
Vector3 Sample(const Track& track, const Clip& clip, float time);

}  // namespace fw::anim
