/*
 * Prints each log line to standard error if its level passes the filter, then hands it to the
 * registered sinks in id order. The sinks, quiet flag and terminal level share one static object
 * without a lock. A separate helper cleans text of bytes that break UTF-8.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <map>
#include <string>

namespace fw {
namespace {

struct Sinks {
  std::map<int, Log::Sink> sinks;
  int nextId = 1;
  bool quiet = false;
  LogLevel terminal = LogLevel::Notice;
};

// Built on first call, so logging during static initialisation works too.
Sinks& State() {
  static Sinks s;
  return s;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
  Sinks& s = State();
  if (!s.quiet && level >= s.terminal) {
    const char* prefix =
        level == LogLevel::Error ? "error: " : (level == LogLevel::Warning ? "warning: " : "");
    // A string_view need not end in a zero byte, so the length goes along as precision.
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
  }
  // Copy: a sink may add or remove sinks.
  auto sinks = s.sinks;
  for (auto& [id, sink] : sinks) sink(level, line);
}

int Log::AddSink(Sink sink) {
  Sinks& s = State();
  s.sinks.emplace(s.nextId, std::move(sink));
  // Ids only count up, so an old id cannot remove a newer sink.
  return s.nextId++;
}

void Log::RemoveSink(int id) {
  State().sinks.erase(id);
}

void Log::SetQuiet(bool quiet) {
  State().quiet = quiet;
}

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    size_t len = 0;
    unsigned char lo = 0x80, hi = 0xbf;  // the allowed range of the second byte
    if (c < 0x80) {
      len = 1;
    } else if (c >= 0xc2 && c <= 0xdf) {
      len = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
      len = 3;
      if (c == 0xe0) lo = 0xa0;  // no overlong forms
      if (c == 0xed) hi = 0x9f;  // no surrogates
    } else if (c >= 0xf0 && c <= 0xf4) {
      len = 4;
      if (c == 0xf0) lo = 0x90;
      if (c == 0xf4) hi = 0x8f;  // nothing past U+10FFFF
    }
    bool ok = len > 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) {
      const unsigned char b = s[i + k];
      ok = k == 1 ? (b >= lo && b <= hi) : (b >= 0x80 && b <= 0xbf);
    }
    if (ok) {
      out.append(text.substr(i, len));
      i += len;
    } else {
      // Skips one byte, not the whole expected length, so bytes E2 41 become U+FFFD followed by
      // "A".
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

void Log::SetTerminalLevel(LogLevel lowest) {
  State().terminal = lowest;
}

}  // namespace fw
