/*
 * Keeps a run's input as JSON and reads it back. InputRecorder collects steps frame by frame and
 * Write hands the finished Recording to the output file; ReadInputFile checks such a file, or a
 * bare list of steps, and RestoreStore puts its stored values back into the preferences. The two
 * directions share one set of keys: the reader refuses a key it does not know, so a key added to
 * ToJson has to be added to ReadInputFile as well.
 */
#include "app/recording.h"

#include "platform/core/headless.h"
#include "platform/core/text.h"
#include "platform/storage/storage.h"
#include "platform/ui/ui.h"

namespace fw::app {

namespace {

const char* ActionName(InputAction a) {
  switch (a) {
    case InputAction::Submit:
      return "Submit";
    case InputAction::Back:
      return "Back";
    case InputAction::Pause:
      return "Pause";
  }
  return "Submit";
}

/// The name of the topmost control at a screen point, when there is one.
std::string ControlAt(Engine& engine, Vector2 at) {
  std::string name;
  // The loop does not stop at the first hit: a later match overwrites an earlier one, so the last
  // button in the list's order wins. Buttons that are not interactable are passed over.
  for (const Button* b : engine.FindObjectsOfType<Button>())
    if (const auto* rect = b->gameObject().GetComponent<RectTransform>();
        b->interactable && rect && rect->Contains(at))
      name = b->gameObject().name;
  return name;
}

}  // namespace

Json Recording::ToJson() const {
  return {{"seed", seed},   {"size", {width, height}},  {"clock", clockMicros}, {"store", store},
          {"touch", touch}, {"frameTimes", frameTimes}, {"steps", steps}};
}

Result<InputFile> ReadInputFile(const std::string& text) {
  Result<Json> parsed = ParseJsonText(text, kRecordJsonDepth);
  if (!parsed.ok()) return parsed.status().Within("input script");
  Json doc = std::move(parsed).value();
  InputFile file;
  // The top level alone decides the kind: an object is a recorded run, and anything else is handed
  // on as the steps, whose contents are not checked here.
  file.recorded = doc.is_object();
  Recording& out = file.run;
  if (!file.recorded) {
    out.steps = std::move(doc);
    return file;
  }
  auto bad = [](const std::string& what) { return Status::Error("recorded run: " + what); };
  // Tested before the loop, so that the lookup below finds the key; the loop then only has to let
  // "steps" pass.
  if (!doc.contains("steps")) return bad("needs \"steps\", the list of input steps");
  out.steps = doc["steps"];
  for (const auto& [key, value] : doc.items()) {
    if (key == "seed") {
      if (!value.is_number_unsigned()) return bad("\"seed\" is a whole number from 0");
      out.seed = value.get<uint64_t>();
    } else if (key == "size") {
      // The array's shape and number types are tested before the values are read. They are read as
      // 64 bits, so 4294967312 (2^32 + 16) is refused as too large and not cut down to a valid 16.
      if (!value.is_array() || value.size() != 2 || !value[0].is_number_integer() ||
          !value[1].is_number_integer() || value[0].get<int64_t>() < 16 ||
          value[1].get<int64_t>() < 16 || value[0].get<int64_t>() > 16384 ||
          value[1].get<int64_t>() > 16384)
        return bad("\"size\" is [width, height], 16 to 16384 pixels each");
      out.width = value[0].get<int>();
      out.height = value[1].get<int>();
    } else if (key == "clock") {
      if (!value.is_number_integer()) return bad("\"clock\" is microseconds since 1970");
      out.clockMicros = value.get<int64_t>();
    } else if (key == "store") {
      if (!value.is_object()) return bad("\"store\" is an object of stored values");
      // Only numbers and strings pass, the kinds RestoreStore can put back.
      for (const auto& [k, v] : value.items())
        if (!v.is_number() && !v.is_string())
          return bad("\"store\" value '" + k + "' is a number or a string");
      out.store = value;
    } else if (key == "touch") {
      if (!value.is_boolean()) return bad("\"touch\" is true or false");
      out.touch = value.get<bool>();
    } else if (key == "frameTimes") {
      if (!value.is_array()) return bad("\"frameTimes\" is a list of seconds");
      for (const Json& t : value) {
        if (!t.is_number() || t.get<double>() < 0 || t.get<double>() > 3600)
          return bad("\"frameTimes\" holds seconds from 0 to 3600");
        out.frameTimes.push_back(t.get<double>());
      }
    } else if (key != "steps") {
      return bad("unknown key '" + key +
                 "' (seed, size, clock, store, touch, frameTimes or steps)");
    }
  }
  return file;
}

// The JSON type picks the setter: 3 is stored as an int, 3.0 as a float, and 3000000000, which is
// above INT32_MAX, falls through to the float branch.
void RestoreStore(const Json& store, Preferences& prefs) {
  for (const auto& [key, value] : store.items()) {
    if (value.is_string())
      prefs.SetString(key, value.get<std::string>());
    else if (value.is_number_integer() && value.get<int64_t>() >= INT32_MIN &&
             value.get<int64_t>() <= INT32_MAX)
      prefs.SetInt(key, value.get<int>());
    else if (value.is_number())
      prefs.SetFloat(key, value.get<float>());
  }
}

void InputRecorder::SampleInput(Engine& engine) {
  const int64_t frame = engine.time().frameCount;
  if (frame == 1) {
    width_ = engine.screen().width;
    height_ = engine.screen().height;
  }
  const Input& input = engine.input();
  for (const PointerEvent& e : input.queued()) {
    using K = PointerEvent::Kind;
    const bool touch = e.kind == K::TouchDown || e.kind == K::TouchMove || e.kind == K::TouchUp ||
                       e.kind == K::TouchCancel;
    // Dropped before the touch flag is set, so other fingers leave no mark in the recording.
    if (touch && e.fingerId != 0) continue;  // the script plays one pointer
    if (touch) rec_.touch = true;
    // Whatever is neither a press nor a move ends as "up", a cancelled touch included.
    const char* kind = e.kind == K::MouseDown || e.kind == K::TouchDown   ? "down"
                       : e.kind == K::MouseMove || e.kind == K::TouchMove ? "move"
                                                                          : "up";
    Json step = {{"frame", frame}, {kind, {e.position.x, e.position.y}}};
    if (e.at >= 0) step["at"] = e.at;  // a scripted step's place in its frame
    if (std::string(kind) == "down")
      if (const std::string control = ControlAt(engine, e.position); !control.empty())
        step["control"] = control;
    rec_.steps.push_back(step);
  }
  // Within a frame the steps are listed as pointer events, then actions, then steering.
  for (InputAction a : {InputAction::Submit, InputAction::Back, InputAction::Pause})
    if (input.ActionQueued(a)) rec_.steps.push_back({{"frame", frame}, {"action", ActionName(a)}});
  // Steering is a state and not an event, so a step is added only when it changes: an axis held
  // for 100 frames gives one step.
  if (input.steer() != steer_) {
    steer_ = input.steer();
    rec_.steps.push_back({{"frame", frame}, {"steer", {steer_.x, steer_.y}}});
  }
}

// Works on a copy and replaces the file's whole content, so the recorder's own state is untouched
// and a later call writes the longer run.
Status InputRecorder::Write() const {
  Recording out = rec_;
  out.width = width_;
  out.height = height_;
  return file_.Replace(out.ToJson().dump() + '\n');
}

}  // namespace fw::app
