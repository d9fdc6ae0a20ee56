// The log file beside the preference store: every log line, appended with its UTC time, flushed
// line by line so a crash loses nothing that was logged before it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include "platform/core/log.h"
#include "platform/storage/storage.h"

namespace fw {

std::unique_ptr<LogFile> LogFile::Open(const std::filesystem::path& file) {
  // Created by hand first: std::ofstream cannot ask for user-only permissions.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) {
    Log::Error("log: cannot write " + file.string() + ": " + std::strerror(errno));
    return nullptr;
  }
  ::close(fd);
  auto log = std::unique_ptr<LogFile>(new LogFile());
  log->out_.open(file, std::ios::app);
  if (!log->out_) {
    Log::Error("log: cannot write " + file.string());
    return nullptr;
  }
  LogFile* self = log.get();
  log->sink_ = Log::AddSink([self](LogLevel level, std::string_view line) {
    if (!self->out_) return;
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ ", &utc);
    const char* prefix = level == LogLevel::Error     ? "error: "
                         : level == LogLevel::Warning ? "warning: "
                                                      : "";
    self->out_ << stamp << prefix << line << '\n';
    self->out_.flush();
  });
  return log;
}

LogFile::~LogFile() {
  Log::RemoveSink(sink_);
}

}  // namespace fw
