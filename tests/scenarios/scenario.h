// Whole headless runs of the real game through the fuseway executable: a scripted pointer, a
// trace of watched fields, and questions asked of that trace.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/reflect.h"
#include "support/run_fuseway.h"

namespace fuseway {

namespace scenario {

struct Run {
  int code = -1;
  std::string err;
  std::vector<fw::Json> lines;

  /// The last value written for object.name at or before `frame` (nullopt when none was).
  std::optional<fw::Json> ValueAt(const std::string& object, const std::string& name,
                                  int64_t frame) const {
    std::optional<fw::Json> v;
    for (const auto& l : lines) {
      if (l["frame"].get<int64_t>() > frame) break;
      if (l["kind"] == "field" && l["object"] == object && l["name"] == name) v = l["value"];
    }
    return v;
  }
  /// The first frame at which object.name was written with `value`; -1 when never.
  int64_t FirstFrame(const std::string& object, const std::string& name,
                     const fw::Json& value) const {
    for (const auto& l : lines)
      if (l["kind"] == "field" && l["object"] == object && l["name"] == name && l["value"] == value)
        return l["frame"].get<int64_t>();
    return -1;
  }
  /// Every preference write of `key`, in order.
  std::vector<fw::Json> Prefs(const std::string& key) const {
    std::vector<fw::Json> out;
    for (const auto& l : lines)
      if (l["kind"] == "pref" && l["key"] == key) out.push_back(l["value"]);
    return out;
  }
  bool Logged(const std::string& text) const {
    for (const auto& l : lines)
      if (l["kind"] == "log" && l["text"].get<std::string>().find(text) != std::string::npos)
        return true;
    return false;
  }
};

/// A path of this process for `name`, with nothing there yet: what a killed run of the same
/// process id once left under it is removed first.
inline std::string Scratch(const std::string& name) {
  const std::string path =
      testing::TempDir() + "fw-scenario-" + std::to_string(::getpid()) + "-" + name;
  std::filesystem::remove_all(path);
  return path;
}

/// Runs the game headless with `extra` arguments, an input script (JSON text, may be empty) and
/// watches.
inline Run Play(const std::string& dataDir, const std::string& extra, const std::string& input,
                const std::string& watch) {
  static int counter = 0;
  const std::string tag = std::to_string(counter++);
  const std::string trace = Scratch("trace" + tag + ".jsonl");
  std::string args = "--headless --data-dir " + dataDir + " --trace " + trace;
  if (!watch.empty()) args += " --watch '" + watch + "'";
  if (!input.empty()) {
    const std::string file = Scratch("input" + tag + ".json");
    std::ofstream(file) << input;
    args += " --input " + file;
  }
  const fw::test::Exit ran = fw::test::RunFuseway(args + " " + extra);
  Run r;
  r.code = ran.code;
  r.err = ran.err;
  std::ifstream t(trace);
  std::string line;
  while (std::getline(t, line)) r.lines.push_back(fw::Json::parse(line));
  return r;
}

}  // namespace scenario

}  // namespace fuseway
