#include "app/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace fw::app {

namespace {
constexpr size_t kBufferBytes = size_t{64} * 1024;

/// Writes all of `n` bytes, going on after a signal's interruption; 0 or the errno of the failure.
int WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    const ssize_t wrote = ::write(fd, p, n);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return wrote < 0 ? errno : EIO;
    p += wrote;
    n -= static_cast<size_t>(wrote);
  }
  return 0;
}
}  // namespace

Result<std::unique_ptr<OutputFile>> OutputFile::Create(const std::filesystem::path& file,
                                                       std::string_view what) {
  const std::string cannot = std::string(what) + ": cannot write " + file.string() + ": ";
  // Not O_TRUNC: nothing is emptied before it is known to be a regular file of its own. Not
  // blocking: a FIFO without a reader is refused rather than waited for.
  const int fd =
      ::open(file.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0)
    return Status::Error(cannot + (errno == ELOOP ? "it is a symbolic link, which is not followed"
                                                  : std::strerror(errno)));
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Status::Error(cannot + "it is not a regular file");
  }
  if (::ftruncate(fd, 0) != 0) {
    const int error = errno;
    ::close(fd);
    return Status::Error(cannot + std::strerror(error));
  }
  ::fchmod(fd, 0600);  // an older file of the same name may have been readable by others
  return std::unique_ptr<OutputFile>(new OutputFile(fd, file, what));
}

OutputFile::OutputFile(int fd, std::filesystem::path file, std::string_view what)
    : fd_(fd), file_(std::move(file)), what_(what), buffer_(fd), stream_(&buffer_) {}

OutputFile::~OutputFile() {
  stream_.flush();
  ::close(fd_);
}

Status OutputFile::Failed(int error) const {
  return Status::Error(what_ + ": cannot write " + file_.string() + ": " + std::strerror(error));
}

Status OutputFile::Replace(std::string_view text) {
  if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) < 0) return Failed(errno);
  if (const int error = WriteAll(fd_, text.data(), text.size())) return Failed(error);
  return Status::Ok();
}

Status OutputFile::Finish() {
  stream_.flush();
  if (buffer_.error() != 0) return Failed(buffer_.error());
  if (!stream_) return Failed(EIO);
  return Status::Ok();
}

OutputFile::Buffer::Buffer(int fd) : fd_(fd), bytes_(kBufferBytes) {
  setp(bytes_.data(), bytes_.data() + bytes_.size());
}

bool OutputFile::Buffer::Drain() {
  const size_t n = static_cast<size_t>(pptr() - pbase());
  setp(bytes_.data(), bytes_.data() + bytes_.size());
  if (error_ != 0) return false;  // after a failure nothing more is written: the file is short
  error_ = WriteAll(fd_, bytes_.data(), n);
  return error_ == 0;
}

OutputFile::Buffer::int_type OutputFile::Buffer::overflow(int_type c) {
  if (!Drain()) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

int OutputFile::Buffer::sync() {
  return Drain() ? 0 : -1;
}

}  // namespace fw::app
