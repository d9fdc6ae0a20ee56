/*
 * Plays scripted pointer, action and steering steps into the engine's input, and writes a run's
 * events and watched values out as JSON lines. Parse checks the whole script up front, so
 * SampleInput can walk the steps with one index and stop at the first that is not due yet. What it
 * queues is consumed when the input is sampled, so it has to run before that in a frame. The trace
 * writes log, scene and preference lines as they happen, while FrameEnded compares each watched
 * value with the one last written and adds a line only on a difference.
 */
#include "platform/core/headless.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/text.h"

namespace fw {

Result<std::vector<ScriptedInput::Step>> ScriptedInput::Parse(const std::string& text) {
  const Result<Json> parsed = ParseJsonText(text, kRecordJsonDepth);
  if (!parsed.ok()) return parsed.status().Within("input script");
  const Json& doc = *parsed;
  if (!doc.is_array()) return Status::Error("input script: expected a list of steps");
  std::vector<Step> out;
  // Frame steps and time steps are each checked against their own kind only. In a script that
  // mixes them, a step whose moment has come still waits behind an earlier one that is not due.
  std::optional<int64_t> lastFrame;
  std::optional<double> lastTime;
  for (size_t i = 0; i < doc.size(); ++i) {
    const Json& s = doc[i];
    const std::string where = "input script, step " + std::to_string(i + 1) + ": ";
    // The two tests are equal when both keys are present or both are missing, so this asks for
    // exactly one of them.
    if (!s.is_object() || s.contains("frame") == s.contains("time"))
      return Status::Error(where + "needs \"frame\" (a frame number from 1) or \"time\" (seconds)");
    Step step;
    if (s.contains("frame")) {
      if (!s["frame"].is_number_integer() || s["frame"].get<int64_t>() < 1)
        return Status::Error(where + "\"frame\" is a frame number from 1");
      step.frame = s["frame"].get<int64_t>();
      if (lastFrame && step.frame < *lastFrame)
        return Status::Error(where + "frames must not go backwards");
      lastFrame = step.frame;
    } else {
      const Json& t = s["time"];
      // Written as a negated >= so that a NaN, for which every comparison is false, is refused as
      // well.
      if (!t.is_number() || !(t.get<double>() >= 0) || t.get<double>() > 1e6)
        return Status::Error(where + "\"time\" is seconds from 0");
      step.time = t.get<double>();
      if (lastTime && *step.time < *lastTime)
        return Status::Error(where + "times must not go backwards");
      lastTime = step.time;
    }
    // A time step gets its place in the frame from the clock during play, so "at" is refused
    // there. Without "at" the field stays -1, which the input reads as unknown.
    if (s.contains("at")) {
      const Json& a = s["at"];
      if (step.time || !a.is_number() || !(a.get<double>() >= 0) || a.get<double>() > 1)
        return Status::Error(where + "\"at\" goes with \"frame\": 0 to 1, where in the frame");
      step.at = a.get<float>();
    }
    // Counts the keys that say what the step does. {"frame": 3} leaves it at 0 and a step with
    // both "down" and "up" reaches 2; both are refused after the loop. "control" is checked for
    // its type, then dropped.
    int kinds = 0;
    for (const auto& [key, value] : s.items()) {
      if (key == "frame" || key == "time" || key == "at") continue;
      if (key == "control") {
        if (!value.is_string()) return Status::Error(where + "\"control\" names a control");
        continue;
      }
      ++kinds;
      if (key == "action") {
        static const std::pair<const char*, InputAction> names[] = {{"Submit", InputAction::Submit},
                                                                    {"Back", InputAction::Back},
                                                                    {"Pause", InputAction::Pause}};
        step.kind = Step::Kind::Action;
        bool known = false;
        // A value that is not a string matches no name, so it ends in the same error as an unknown
        // one. The match is case-sensitive.
        for (const auto& [name, action] : names)
          if (value.is_string() && value.get<std::string>() == name) {
            step.action = action;
            known = true;
          }
        if (!known) return Status::Error(where + "\"action\" is Submit, Back or Pause");
        continue;
      }
      if (key == "steer") {
        auto axis = [](const Json& v) { return v.is_number() && std::abs(v.get<double>()) <= 1; };
        if (!value.is_array() || value.size() != 2 || !axis(value[0]) || !axis(value[1]))
          return Status::Error(where + "\"steer\" takes [x, y], each -1 to 1");
        step.kind = Step::Kind::Steer;
        step.position = {value[0].get<float>(), value[1].get<float>()};
        continue;
      }
      if (key == "tap") {
        if (!value.is_string()) return Status::Error(where + "\"tap\" names an interface element");
        step.kind = Step::Kind::Tap;
        step.target = value.get<std::string>();
        continue;
      }
      if (key == "down")
        step.kind = Step::Kind::Down;
      else if (key == "move")
        step.kind = Step::Kind::Move;
      else if (key == "up")
        step.kind = Step::Kind::Up;
      else
        return Status::Error(where + "unknown key '" + key +
                             "' (down, move, up, tap, action or steer)");
      auto pixel = [](const Json& v) {
        return v.is_number() && std::abs(v.get<double>()) <= 1e7;  // far off any screen, finite
      };
      if (!value.is_array() || value.size() != 2 || !pixel(value[0]) || !pixel(value[1]))
        return Status::Error(where + "\"" + key + "\" takes [x, y] in screen pixels");
      step.position = {value[0].get<float>(), value[1].get<float>()};
    }
    if (kinds != 1)
      return Status::Error(where + "needs exactly one of down, move, up, tap, action, steer");
    out.push_back(step);
  }
  return out;
}

// Only Down, Move and Up steps get here: SampleInput handles actions and steering itself and
// splits a tap into a Down and a later Up. `at` is passed on as it is, with a negative value
// meaning the place in the frame is unknown.
void ScriptedInput::Queue(Engine& engine, Step::Kind kind, Vector2 position, float at) {
  using K = PointerEvent::Kind;
  K k = K::MouseMove;
  if (kind == Step::Kind::Down) k = touch_ ? K::TouchDown : K::MouseDown;
  if (kind == Step::Kind::Move) k = touch_ ? K::TouchMove : K::MouseMove;
  if (kind == Step::Kind::Up) k = touch_ ? K::TouchUp : K::MouseUp;
  engine.input().Queue({k, position, 0, at});
}

// Both tests accept a moment already past, so a step held up behind another is played late rather
// than lost. The slack absorbs rounding in the summed clock: a step at 1.0 s is due when the clock
// reads 0.9999999999.
bool ScriptedInput::Due(const Step& s, const Engine& engine) const {
  if (!s.time) return s.frame <= engine.time().frameCount;
  return *s.time <= engine.time().unscaledTime + 1e-9;
}

void ScriptedInput::SampleInput(Engine& engine) {
  const int64_t frame = engine.time().frameCount;
  // Where a time falls in this frame: the frame covers the run's clock from its start to now.
  const double now = engine.time().unscaledTime;
  const double length = engine.time().unscaledDeltaTime;
  // With the clock at 1.26 s after a frame of 0.02 s, a step at 1.25 s gives (1.25 - 1.24) / 0.02
  // = 0.5. A step from before this frame clamps to 0, and a frame of no length counts as its end.
  const auto within = [&](const Step& s) {
    if (!s.time) return s.at;
    if (length <= 0) return 1.0f;
    return static_cast<float>(std::clamp((*s.time - (now - length)) / length, 0.0, 1.0));
  };
  // Releases go in before this frame's steps, so a tap in frame 40 followed by a press in frame 41
  // lifts the pointer first. With -1 for its place, the release counts from the frame's start.
  for (auto it = releases_.begin(); it != releases_.end() && it->first <= frame;) {
    Queue(engine, Step::Kind::Up, it->second, -1);
    it = releases_.erase(it);
  }
  for (; next_ < steps_.size() && Due(steps_[next_], engine); ++next_) {
    const Step& s = steps_[next_];
    if (s.kind == Step::Kind::Action) {
      engine.input().QueueAction(s.action);
      continue;
    }
    if (s.kind == Step::Kind::Steer) {
      engine.input().SetSteer(s.position);
      continue;
    }
    if (s.kind != Step::Kind::Tap) {
      Queue(engine, s.kind, s.position, within(s));
      continue;
    }
    // Looked up when the tap is played, not when the script is parsed, since the element may only
    // come into being during the run.
    GameObject* target = engine.Find(s.target);
    std::optional<Vector2> centre = target ? engine.ScreenCenterOf(*target) : std::nullopt;
    if (!centre) {
      const std::string when =
          s.time ? "time " + Json(*s.time).dump() + " s" : "frame " + std::to_string(s.frame);
      // Only the first failed tap is kept and logged. The script plays on, and the loop moves past
      // this step without trying it again.
      if (!error_) {
        error_ = "input script: " + when + ": no active interface element named '" + s.target +
                 "' to tap";
        Log::Error(*error_);
      }
      continue;
    }
    // The release reuses the point found now, so it lands there even if the element has moved or
    // gone by the next frame.
    Queue(engine, Step::Kind::Down, *centre, within(s));
    releases_.emplace(frame + 1, *centre);
  }
}

// Engine and stream are held by reference and used whenever a line is written, so both must
// outlive that use.
Trace::Trace(Engine& engine, std::ostream& out) : engine_(engine), out_(out) {
  logSink_ = Log::AddSink([this](LogLevel, std::string_view text) {
    Line({{"kind", "log"}, {"text", std::string(text)}});
  });
  engine.OnSceneLoaded([this](const std::string& name) {
    Line({{"kind", "scene"}, {"name", name}});
  });
  engine.OnPreferenceWritten([this](const std::string& key, const Json& value) {
    Line({{"kind", "pref"}, {"key", key}, {"value", value}});
    // Out to the system before the store can commit the write (a save commits at once), so a
    // trace cut short by a kill never shows the store older than it is.
    out_.flush();
  });
}

Trace::~Trace() {
  Log::RemoveSink(logSink_);
}

// Entries are taken as they stand, spaces included, and empty ones are skipped. On an error, the
// entries before the bad one remain watched.
Status Trace::Watch(const std::string& list) {
  size_t start = 0;
  while (start <= list.size()) {
    // Without a further comma the entry runs to the end of the list, and start then becomes size +
    // 1, which ends the loop. For "A.b,C.d" start goes 0, 4, 8.
    const size_t comma = std::min(list.find(',', start), list.size());
    const std::string entry = list.substr(start, comma - start);
    start = comma + 1;
    if (entry.empty()) continue;
    // Splitting at the last dot lets the name on the left contain dots itself.
    const size_t dot = entry.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == entry.size())
      return Status::Error(
          "watch '" + entry +
          "': expected Type.field or Object.position, .euler, .localPosition, .localEuler");
    const std::string left = entry.substr(0, dot), right = entry.substr(dot + 1);
    // Component types come first: if the left part names a type, "position" is looked up as a
    // field of it, even when an object has the same name.
    if (const TypeInfo* type = engine_.types().Find(left)) {
      if (!type->FindField(right))
        return Status::Error("watch '" + entry + "': " + left + " has no field '" + right + "'");
      fields_.push_back({type, type->FindField(right), right, {}});
    } else if (right == "position" || right == "euler" || right == "localPosition" ||
               right == "localEuler") {
      objects_.push_back({left, right, {}, false});
    } else {
      return Status::Error("watch '" + entry + "': no component type '" + left + "'");
    }
  }
  return Status::Ok();
}

bool Trace::WatchesFieldsOf(const TypeInfo& type) const {
  return std::any_of(fields_.begin(), fields_.end(),
                     [&](const FieldWatch& w) { return w.type == &type; });
}

// Stamps the caller's keys with the current frame and time. The dump has no indentation and
// escapes line breaks inside strings, so each record stays on one line.
void Trace::Line(Json line) {
  Json out = Json::object();
  out["frame"] = engine_.time().frameCount;
  out["time"] = detail::FloatJson(static_cast<float>(engine_.time().time));
  for (auto& [k, v] : line.items()) out[k] = v;
  // Logged text and preference values may hold any bytes: the trace stays valid UTF-8 JSON.
  out_ << out.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

void Trace::FrameEnded(Engine& engine) {
  for (auto& w : fields_) {
    for (Component* c : engine.ComponentsOfExactType(*w.type)) {
      Json value = w.info->write(w.type->self(*c));
      const auto id = c->handleId();
      // The generation in the key keeps a new component in a reused slot apart from the old one,
      // so its first value is written. `fresh` is needed because a new entry starts as null, and a
      // first value of null would otherwise look unchanged. Values 3, 3, 4 over three frames give
      // two lines.
      auto [it, fresh] = w.last.try_emplace({id.index, id.generation});
      if (!fresh && it->second == value) continue;
      it->second = value;
      Line({{"kind", "field"},
            {"object", c->gameObject().path()},
            {"name", w.field},
            {"value", value}});
    }
  }
  for (auto& w : objects_) {
    GameObject* g = engine.Find(w.object);
    // An object that is not found reads as null, so its disappearance gives one null line and its
    // return another.
    Json value = nullptr;
    if (g) {
      const Transform& t = g->transform();
      const Vector3 v = w.what == "position"        ? t.position()
                        : w.what == "euler"         ? t.eulerAngles()
                        : w.what == "localPosition" ? t.localPosition()
                                                    : t.localEulerAngles();
      value = FieldCodec<Vector3>::Write(v);
    }
    // `written` makes the first frame produce a line even when the value is null, which is also
    // what `last` starts as.
    if (w.written && value == w.last) continue;
    w.last = value;
    w.written = true;
    Line({{"kind", "field"}, {"object", w.object}, {"name", w.what}, {"value", value}});
  }
  out_.flush();
}

}  // namespace fw
