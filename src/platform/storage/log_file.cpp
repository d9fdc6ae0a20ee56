// The log file beside the preference store: every log line, appended with its UTC time, written
// line by line so a crash loses nothing that was logged before it. Bytes that are not UTF-8 are
// replaced, so the file always reads as text.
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

Status LogFile::OpenFile() {
  const int fd = ::open(file_.c_str(),
                        O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) {
    return Status::Error("log: cannot write " + file_.string() + ": " +
                         (errno == ELOOP
                              ? std::string("it is a symbolic link, which is not followed")
                              : std::string(std::strerror(errno))));
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Status::Error("log: cannot write " + file_.string() + ": it is not a regular file");
  }
  ::fchmod(fd, 0600);  // it holds preference values and paths: the user's only
  fd_ = fd;
  size_ = st.st_size;
  return Status::Ok();
}

Result<std::unique_ptr<LogFile>> LogFile::Open(const std::filesystem::path& file,
                                               int64_t maxBytes) {
  auto log = std::unique_ptr<LogFile>(new LogFile());
  log->file_ = file;
  log->maxBytes_ = maxBytes;
  if (Status s = log->OpenFile(); !s.ok()) return s;
  LogFile* self = log.get();
  log->sink_ = Log::AddSink([self](LogLevel level, std::string_view line) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ ", &utc);
    const char* prefix = level == LogLevel::Error     ? "error: "
                         : level == LogLevel::Warning ? "warning: "
                                                      : "";
    self->Append(std::string(stamp) + prefix + ValidUtf8(line) + '\n');
  });
  return log;
}

void LogFile::Append(std::string_view text) {
  if (fd_ < 0) return;
  if (size_ > 0 && size_ + static_cast<int64_t>(text.size()) > maxBytes_) {
    // The older half goes to "<file>.1"; the one there before is dropped.
    ::close(fd_);
    fd_ = -1;
    std::error_code ec;
    std::filesystem::rename(file_, file_.string() + ".1", ec);
    // No caller to tell here: the other sinks get the reason, and lines stop reaching the file.
    if (Status s = OpenFile(); !s.ok()) {
      Log::Error(s.message());
      return;
    }
  }
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a full disk: the line is lost, the game goes on
    done += static_cast<size_t>(n);
    size_ += n;
  }
}

LogFile::~LogFile() {
  Log::RemoveSink(sink_);
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace fw
