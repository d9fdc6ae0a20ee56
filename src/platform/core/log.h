// The log: one line per message, to every sink (the log file, a run's trace) and to standard
// error: warnings and errors only, unless verbose (every line).
// A process-wide facility like the standard streams: code anywhere may log, including helpers that
// have no engine at hand. Only the main thread logs.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace fw {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view line)>;

  static void Info(std::string_view line) { Write(LogLevel::Info, line); }
  static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
  static void Error(std::string_view line) { Write(LogLevel::Error, line); }
  static void Write(LogLevel level, std::string_view line);

  /// Adds a sink; returns an id for RemoveSink. Standard error is always written.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
  /// Silences standard error (tests that expect errors keep their output readable).
  static void SetQuiet(bool quiet);
  /// Standard error shows every line, not only warnings and errors.
  static void SetVerbose(bool verbose);
};

/// `text` with every byte that is not part of a well-formed UTF-8 sequence replaced by U+FFFD, for
/// the log file and traces, which must read as text whatever was logged.
std::string ValidUtf8(std::string_view text);

}  // namespace fw
