// Reading animator controllers from JSON, and sampling their clips' tracks.
//
// Reading is strict: an unknown member, a key out of order or a name that points nowhere is an
// error naming the file, the clip, state or transition, and the member, so a typo in a designer's
// file shows at once instead of as a model that silently stands still.
//
// Smooth tracks are cubic Hermite curves through their keys with Catmull-Rom tangents (the slope
// between the two neighbouring keys); the ends are flat, except in a looping clip whose first key
// is at 0 and last at its length, where the curve runs on through the loop point.
#include <algorithm>
#include <cmath>

#include "platform/anim/detail/controller.h"

namespace fw::anim {

// Returns -1 for an unknown name. While a file is being read it finds only the states added so
// far.
int Controller::FindState(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

// The list is gathered from the transitions, so a trigger exists only if some transition names it.
bool Controller::HasTrigger(std::string_view name) const {
  return std::find(triggers.begin(), triggers.end(), name) != triggers.end();
}

namespace {

// Carries a message from Reader::Fail up to ParseController, which turns it into an error result,
// so callers of the parser do not see this exception.
struct ParseFailure {
  std::string message;
};

// Walks the JSON and fills in a Controller, stopping at the first mistake. `place_` and `member_`
// say where it is at the moment: set them before a check and clear them after it, or a later error
// will name the wrong spot.
class Reader {
 public:
  explicit Reader(std::string file) : file_(std::move(file)) {}

  // Joins the position and the message, as in "run.json: clip 'Walk', 'length': expected a number,
  // got ...". Since it does not return, callers may rely on the checked condition straight after
  // it.
  [[noreturn]] void Fail(const std::string& message) const {
    std::string where = file_;
    if (!place_.empty()) where += ": " + place_;
    if (!member_.empty()) where += ", '" + member_ + "'";
    throw ParseFailure{where + ": " + message};
  }

  // The order matters: states look up clips by name, and the entry and the transitions look up
  // states, so each part must be complete before the next is read.
  void Read(const Json& doc, Controller& out) {
    if (!doc.is_object()) Fail("a controller is a JSON object with \"states\"");
    CheckMembers(doc, {"entry", "clips", "states", "transitions"});
    out.file = file_;
    if (auto it = doc.find("clips"); it != doc.end()) {
      member_ = "clips";
      if (!it->is_object())
        Fail("expected {\"ClipName\": {...}, ...}, got " + detail::JsonKind(*it));
      member_.clear();
      for (const auto& [name, spec] : it->items()) {
        // Members whose names start with two slashes are notes for people, JSON having no comments
        // of its own.
        if (IsComment(name)) continue;
        place_ = "clip '" + name + "'";
        out.clips.push_back(ReadClip(name, spec, out));
      }
    }
    place_.clear();
    auto states = doc.find("states");
    member_ = "states";
    if (states == doc.end() || !states->is_object() || states->empty())
      Fail("expected {\"StateName\": {...}, ...} with at least one state");
    member_.clear();
    for (const auto& [name, spec] : states->items()) {
      if (IsComment(name)) continue;
      place_ = "state '" + name + "'";
      out.states.push_back(ReadState(name, spec, out));
    }
    place_.clear();
    if (auto it = doc.find("entry"); it != doc.end()) {
      member_ = "entry";
      if (!it->is_string()) Fail("expected a state name, got " + detail::JsonKind(*it));
      // Resolved after the loop over the states, so the entry may name any of them.
      out.entry = StateIndex(out, it->get<std::string>());
      member_.clear();
    }
    if (auto it = doc.find("transitions"); it != doc.end()) {
      member_ = "transitions";
      if (!it->is_array()) Fail("expected a list of transitions, got " + detail::JsonKind(*it));
      member_.clear();
      for (size_t i = 0; i < it->size(); ++i) {
        // Counted from 1 for the reader of the message. The list keeps the file's order, which
        // decides between transitions that could fire on the same trigger.
        place_ = "transition " + std::to_string(i + 1);
        out.transitions.push_back(ReadTransition((*it)[i], out));
      }
    }
  }

 private:
  static bool IsComment(const std::string& key) { return key.rfind("//", 0) == 0; }

  void CheckMembers(const Json& spec, std::initializer_list<std::string_view> known) {
    for (const auto& [key, value] : spec.items()) {
      if (IsComment(key) || std::find(known.begin(), known.end(), key) != known.end()) continue;
      std::string list;
      for (auto k : known) list += (list.empty() ? "" : ", ") + std::string(k);
      // The message names the unknown key itself, so a member left over from before must not be
      // shown as well.
      member_.clear();
      Fail("unknown member '" + key + "' (expected " + list + ")");
    }
  }

  // An absent member gives the fallback, which is not tested against `min`. The finite test
  // refuses a value too large for a float.
  float Number(const Json& spec, const char* key, float fallback, float min) {
    auto it = spec.find(key);
    if (it == spec.end()) return fallback;
    member_ = key;
    if (!it->is_number()) Fail("expected a number, got " + detail::JsonKind(*it));
    const float v = it->get<float>();
    if (!std::isfinite(v) || v < min) Fail("expected a number of at least " + std::to_string(min));
    member_.clear();
    return v;
  }

  // An absent flag is false; a number or a string in its place is an error rather than being
  // converted.
  bool Flag(const Json& spec, const char* key) {
    auto it = spec.find(key);
    if (it == spec.end()) return false;
    member_ = key;
    if (!it->is_boolean()) Fail("expected true or false, got " + detail::JsonKind(*it));
    member_.clear();
    return it->get<bool>();
  }

  Interpolation ReadInterpolation(const Json& v) {
    if (v == "linear") return Interpolation::Linear;
    if (v == "smooth") return Interpolation::Smooth;
    Fail("expected \"linear\" or \"smooth\"");
  }

  // Finds or adds the channel for one property of one path. Clips share channels: if Walk and Idle
  // both key the rotation of Arm, both tracks get the same index. Tracks store that index, so
  // channels are only appended, not reordered.
  int Channel(Controller& c, const std::string& path, Property property) {
    for (size_t i = 0; i < c.channels.size(); ++i)
      if (c.channels[i].path == path && c.channels[i].property == property)
        return static_cast<int>(i);
    c.channels.push_back({path, property});
    return static_cast<int>(c.channels.size() - 1);
  }

  // Reads one clip and adds the channels its tracks need to the controller. The caller stores the
  // finished clip.
  Clip ReadClip(const std::string& name, const Json& spec, Controller& c) {
    if (!spec.is_object()) Fail("a clip is a JSON object, got " + detail::JsonKind(spec));
    CheckMembers(spec, {"length", "loop", "interpolation", "tracks", "events"});
    Clip clip;
    clip.name = name;
    clip.loop = Flag(spec, "loop");
    Interpolation interpolation = Interpolation::Linear;
    if (auto it = spec.find("interpolation"); it != spec.end()) {
      member_ = "interpolation";
      interpolation = ReadInterpolation(*it);
      member_.clear();
    }
    // Time of the last key or event found so far. It becomes the clip's length when none is given,
    // and the least length allowed when one is.
    float latest = 0;
    if (auto tracks = spec.find("tracks"); tracks != spec.end()) {
      member_ = "tracks";
      if (!tracks->is_object()) Fail("expected {\"Child/Path\": {\"rotation\": [...]}, ...}");
      for (const auto& [path, properties] : tracks->items()) {
        if (IsComment(path)) continue;
        // A dot stands for the animated object itself, which Bind recognises by the empty path.
        const std::string channelPath = path == "." ? "" : path;
        member_ = "tracks/" + path;
        if (!properties.is_object())
          Fail("expected {\"position\" | \"rotation\" | \"scale\": keys}");
        for (const auto& [prop, keys] : properties.items()) {
          if (IsComment(prop)) continue;
          member_ = "tracks/" + path + "/" + prop;
          Property property;
          if (prop == "position")
            property = Property::Position;
          else if (prop == "rotation")
            property = Property::Rotation;
          else if (prop == "scale")
            property = Property::Scale;
          else
            Fail("unknown property (a track keys position, rotation or scale)");
          Track track;
          track.channel = Channel(c, channelPath, property);
          track.interpolation = interpolation;
          ReadKeys(keys, track);
          // The last key is the latest, because ReadKeys insists on rising times and refuses an
          // empty list.
          latest = std::max(latest, track.keys.back().time);
          // JSON keys alone do not rule this out: the paths "." and "" both mean the object itself
          // and lead to one channel.
          for (const Track& other : clip.tracks)
            if (other.channel == track.channel) Fail("this property has two tracks");
          clip.tracks.push_back(std::move(track));
        }
      }
      member_.clear();
    }
    if (auto events = spec.find("events"); events != spec.end()) {
      member_ = "events";
      if (!events->is_array()) Fail("expected a list of {\"time\": t, \"op\": \"Operation\"}");
      for (size_t i = 0; i < events->size(); ++i) {
        const Json& e = (*events)[i];
        member_ = "events/" + std::to_string(i + 1);
        // The presence of both members is tested first, because indexing a const JSON object with
        // a missing key is undefined.
        if (!e.is_object() || !e.contains("time") || !e.contains("op") || !e["time"].is_number() ||
            !e["op"].is_string() || e["op"].get<std::string>().empty())
          Fail("expected {\"time\": seconds, \"op\": \"Operation\"(, \"arg\": value)}");
        for (const auto& [key, value] : e.items())
          if (key != "time" && key != "op" && key != "arg") Fail("unknown member '" + key + "'");
        // A missing "arg" is stored as null, which Raise passes on as no argument.
        ClipEvent ev{e["time"].get<float>(), e["op"].get<std::string>(), e.value("arg", Json())};
        if (!std::isfinite(ev.time) || ev.time < 0) Fail("an event's time is 0 or more seconds");
        latest = std::max(latest, ev.time);
        clip.events.push_back(std::move(ev));
      }
      member_.clear();
      // Raising events in order relies on this sort. It is stable, so events at the same time keep
      // their order in the file.
      std::stable_sort(clip.events.begin(), clip.events.end(),
                       [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    }
    // With the last key at 1.2 s, no later event and no length given, the clip lasts 1.2 s.
    clip.length = Number(spec, "length", latest, 0);
    // Number cleared the member on success, so it is set again for the two checks below.
    member_ = "length";
    if (clip.length < latest)
      Fail("the clip is " + std::to_string(clip.length) + " s long but has a key or event at " +
           std::to_string(latest) + " s");
    // The animator divides by a loop's length, so zero is ruled out. The minimum also limits the
    // passes one frame can cover: 0.1 s of clip time is at most about ten passes.
    if (clip.loop && clip.length < 0.01f) Fail("a looping clip lasts at least 0.01 s");
    member_.clear();
    return clip;
  }

  // Accepts a bare list of keys, or an object with "keys" and its own "interpolation", which then
  // overrides the clip's.
  void ReadKeys(const Json& spec, Track& track) {
    const Json* keys = &spec;
    if (spec.is_object()) {
      for (const auto& [key, value] : spec.items())
        if (key != "keys" && key != "interpolation" && !IsComment(key))
          Fail("unknown member '" + key + "' (a track has keys and interpolation)");
      if (auto it = spec.find("interpolation"); it != spec.end())
        track.interpolation = ReadInterpolation(*it);
      auto it = spec.find("keys");
      if (it == spec.end()) Fail("a track needs \"keys\"");
      keys = &*it;
    }
    if (!keys->is_array() || keys->empty()) Fail("expected a list of keys [time, [x, y, z]]");
    for (const Json& k : *keys) {
      if (!k.is_array() || k.size() != 2 || !k[0].is_number() || !k[1].is_array() ||
          k[1].size() != 3 || !k[1][0].is_number() || !k[1][1].is_number() || !k[1][2].is_number())
        Fail("expected a key [time, [x, y, z]], got " + k.dump());
      Key key{k[0].get<float>(),
              {k[1][0].get<float>(), k[1][1].get<float>(), k[1][2].get<float>()}};
      if (!std::isfinite(key.time) || key.time < 0)
        Fail("a key's time is 0 or more seconds, got " + k.dump());
      if (!std::isfinite(key.value.x) || !std::isfinite(key.value.y) || !std::isfinite(key.value.z))
        Fail("a key's value is beyond the range of a float, got " + k.dump());
      // Times must rise strictly: Sample searches the keys by time and divides by the gap between
      // neighbours, which equal times would make zero.
      if (!track.keys.empty() && key.time <= track.keys.back().time)
        Fail("key times must increase, got " + std::to_string(key.time) + " after " +
             std::to_string(track.keys.back().time));
      track.keys.push_back(key);
    }
  }

  int StateIndex(const Controller& c, const std::string& name) {
    const int i = c.FindState(name);
    if (i < 0) Fail("no state '" + name + "'");
    return i;
  }

  // Reads one state; the clips must already be in the controller, as the state stores an index
  // into them.
  State ReadState(const std::string& name, const Json& spec, const Controller& c) {
    if (!spec.is_object()) Fail("a state is a JSON object, got " + detail::JsonKind(spec));
    CheckMembers(spec, {"clip", "speed", "restart", "playToEnd"});
    State s;
    s.name = name;
    if (c.FindState(name) >= 0) Fail("two states have this name");
    std::string clipName = name;  // a state plays the clip of its own name unless told otherwise
    bool named = false;
    if (auto it = spec.find("clip"); it != spec.end()) {
      member_ = "clip";
      if (it->is_null()) {
        clipName.clear();
      } else if (it->is_string()) {
        clipName = it->get<std::string>();
        named = true;
      } else {
        Fail("expected a clip name or null, got " + detail::JsonKind(*it));
      }
    }
    for (size_t i = 0; i < c.clips.size() && !clipName.empty(); ++i)
      if (c.clips[i].name == clipName) s.clip = static_cast<int>(i);
    // Only a clip named outright must exist. A state that merely shares no name with a clip is
    // left without one, as with an explicit null, and shows the rest pose.
    if (named && s.clip < 0) Fail("no clip '" + clipName + "'");
    member_.clear();
    // Zero is allowed and holds the clip at its start; negative speeds are refused, so a state
    // cannot ask to run backwards.
    s.speed = Number(spec, "speed", 1, 0);
    s.restart = Flag(spec, "restart");
    s.playToEnd = Flag(spec, "playToEnd");
    return s;
  }

  // Demands exactly one cause, a trigger or the clip's end, and exactly one target, a named state
  // or the previous one. New trigger names are added to the controller as they turn up.
  Transition ReadTransition(const Json& spec, Controller& c) {
    if (!spec.is_object()) Fail("a transition is a JSON object, got " + detail::JsonKind(spec));
    CheckMembers(spec, {"from", "trigger", "onEnd", "to", "toPrevious", "fade", "interrupt"});
    Transition t;
    if (auto it = spec.find("from"); it != spec.end()) {
      member_ = "from";
      if (it->is_string()) {
        // "Any" leaves the list empty, the same as omitting the member. An empty list in the file
        // is therefore refused below, so that it cannot pass for "Any".
        if (*it != "Any") t.from.push_back(StateIndex(c, it->get<std::string>()));
      } else if (it->is_array() && !it->empty()) {
        for (const Json& n : *it) {
          if (!n.is_string()) Fail("expected state names, got " + detail::JsonKind(n) + " inside");
          t.from.push_back(StateIndex(c, n.get<std::string>()));
        }
      } else {
        Fail("expected a state name, a list of them, or \"Any\"");
      }
      member_.clear();
    }
    const bool onEnd = Flag(spec, "onEnd");
    if (auto it = spec.find("trigger"); it != spec.end()) {
      member_ = "trigger";
      if (!it->is_string() || it->get<std::string>().empty()) Fail("expected a trigger name");
      if (onEnd) Fail("a transition fires on a trigger or on the clip's end, not both");
      t.trigger = it->get<std::string>();
      // Many transitions may share a trigger, but the controller lists it once.
      if (!c.HasTrigger(t.trigger)) c.triggers.push_back(t.trigger);
      member_.clear();
    } else if (!onEnd) {
      Fail("a transition needs a \"trigger\" or \"onEnd\": true");
    }
    // With "toPrevious" the target index is left unset, and TakeTransition picks the state when
    // the transition fires.
    const bool back = Flag(spec, "toPrevious");
    if (auto it = spec.find("to"); it != spec.end()) {
      member_ = "to";
      if (!it->is_string()) Fail("expected a state name, got " + detail::JsonKind(*it));
      if (back) Fail("a transition goes \"to\" a state or \"toPrevious\", not both");
      t.to = StateIndex(c, it->get<std::string>());
      member_.clear();
    } else if (!back) {
      Fail("a transition needs \"to\": \"State\" or \"toPrevious\": true");
    }
    // Without a fade the new state's pose takes over at once.
    t.fade = Number(spec, "fade", 0, 0);
    t.interrupt = Flag(spec, "interrupt");
    return t;
  }

  std::string file_;
  std::string place_;
  std::string member_;
};

// Blends two values and their slopes at `u` from 0 to 1. The slopes are per second, so they are
// scaled by `dt`, the seconds between the keys. At 0 the result is `p0` and at 1 it is `p1`;
// half-way it is the mean of the two plus an eighth of `dt` times the difference `m0` - `m1`.
Vector3 Hermite(Vector3 p0, Vector3 m0, Vector3 p1, Vector3 m1, float dt, float u) {
  const float u2 = u * u, u3 = u2 * u;
  const float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2,
              h11 = u3 - u2;
  return p0 * h00 + m0 * (h10 * dt) + p1 * h01 + m1 * (h11 * dt);
}

}  // namespace

// On failure the half-filled controller is dropped and only the message is returned.
Result<Controller> ParseController(const Json& doc, std::string file) {
  Reader reader(std::move(file));
  Controller c;
  try {
    reader.Read(doc, c);
  } catch (const ParseFailure& f) {
    return Status::Error(f.message);
  }
  return c;
}

// Needs at least one key and strictly rising times, as ReadKeys ensures. Before the first key and
// after the last, the nearest key's value is held.
Vector3 Sample(const Track& track, const Clip& clip, float time) {
  const auto& k = track.keys;
  if (!(time > k.front().time)) return k.front().value;  // NaN too: a time from a broken speed
  if (time >= k.back().time) return k.back().value;
  // Finds the first key later than `time`. The two returns above guarantee a key on either side,
  // so `i` and `i + 1` are both valid. With keys at 0, 1 and 2 and a time of exactly 1, `i` is 1
  // and `u` is 0.
  const auto next = std::upper_bound(k.begin(), k.end(), time,
                                     [](float t, const Key& key) { return t < key.time; });
  const size_t i = static_cast<size_t>(next - k.begin()) - 1;
  const Key& a = k[i];
  const Key& b = k[i + 1];
  const float span = b.time - a.time;
  const float u = (time - a.time) / span;
  if (track.interpolation == Interpolation::Linear)
    return Vector3::LerpUnclamped(a.value, b.value, u);

  // Tangent at key j from its neighbours; a loop's ends borrow across the loop point.
  const size_t n = k.size();
  // The times are compared exactly, which suits a length taken over from the last key; a clip that
  // runs on past its last key gets flat ends.
  const bool wraps = clip.loop && n > 2 && k.front().time == 0 && k.back().time == clip.length;
  auto tangent = [&](size_t j) -> Vector3 {
    Key before, after;
    if (j > 0 && j + 1 < n) {
      before = k[j - 1];
      after = k[j + 1];
    } else if (wraps && j == 0) {
      // The last key but one, moved back by one pass. With keys at 0, 0.25, 0.75 and 1 in a 1 s
      // loop it lands at -0.25, so the slope at key 0 spans from -0.25 to 0.25. The last key's
      // slope spans 0.75 to 1.25 over the same two values, so the curve crosses the loop point
      // without a kink.
      before = {k[n - 2].time - clip.length, k[n - 2].value};
      after = k[1];
    } else if (wraps && j == n - 1) {
      before = k[n - 2];
      after = {k[1].time + clip.length, k[1].value};
    } else {
      return Vector3::zero();
    }
    // Rising key times keep this divisor above zero.
    return (after.value - before.value) / (after.time - before.time);
  };
  return Hermite(a.value, tangent(i), b.value, tangent(i + 1), span, u);
}

}  // namespace fw::anim
