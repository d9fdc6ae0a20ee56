#include "platform/core/log.h"

#include <cstdio>
#include <map>

namespace fw {
namespace {

struct Sinks {
  std::map<int, Log::Sink> sinks;
  int nextId = 1;
  bool quiet = false;
};

Sinks& State() {
  static Sinks s;
  return s;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
  Sinks& s = State();
  if (!s.quiet) {
    const char* prefix =
        level == LogLevel::Error ? "error: " : (level == LogLevel::Warning ? "warning: " : "");
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
  }
  // Copy: a sink may add or remove sinks.
  auto sinks = s.sinks;
  for (auto& [id, sink] : sinks) sink(level, line);
}

int Log::AddSink(Sink sink) {
  Sinks& s = State();
  s.sinks.emplace(s.nextId, std::move(sink));
  return s.nextId++;
}

void Log::RemoveSink(int id) {
  State().sinks.erase(id);
}

void Log::SetQuiet(bool quiet) {
  State().quiet = quiet;
}

}  // namespace fw
