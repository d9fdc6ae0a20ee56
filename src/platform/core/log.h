// The log: one line per message, to every sink (the log file, a run's trace) and to standard
// error from a chosen level up: by default notices (what a person at the terminal wants to know,
// such as the result of a level played headless), warnings and errors. Debug lines (a running
// account of steering, contacts and the like) reach the terminal only when asked for.
// A process-wide facility like the standard streams: code anywhere may log, including helpers that
// have no engine at hand. Only the main thread logs.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace fw {

enum class LogLevel { Debug, Info, Notice, Warning, Error };

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view line)>;

  static void Debug(std::string_view line) { Write(LogLevel::Debug, line); }
  static void Info(std::string_view line) { Write(LogLevel::Info, line); }
  static void Notice(std::string_view line) { Write(LogLevel::Notice, line); }
  static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
  static void Error(std::string_view line) { Write(LogLevel::Error, line); }
  static void Write(LogLevel level, std::string_view line);

  /// Adds a sink; returns an id for RemoveSink. Standard error is always written.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
  /// Silences standard error (tests that expect errors keep their output readable).
  static void SetQuiet(bool quiet);
  /// Standard error shows lines of `lowest` and above (Notice unless set).
  static void SetTerminalLevel(LogLevel lowest);
};

/// `text` with every byte that is not part of a well-formed UTF-8 sequence replaced by U+FFFD, for
/// the log file and traces, which must read as text whatever was logged.
std::string ValidUtf8(std::string_view text);

}  // namespace fw
