#include "platform/core/text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace fw {

Result<std::string> ReadRegularFile(const std::filesystem::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0)
    return Status::Error(file.string() + ": cannot be read: " + std::strerror(errno));
  if (!S_ISREG(st.st_mode))
    return Status::Error(file.string() + ": not a regular file" +
                         (S_ISDIR(st.st_mode) ? " (a folder)" : " (a pipe, socket or device)"));
  // Non-blocking: a file swapped for a pipe after the check still cannot keep us waiting.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return Status::Error(file.string() + ": cannot be read: " + std::strerror(errno));
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Status::Error(file.string() + ": not a regular file");
  }
  std::string out;
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int e = errno;
      ::close(fd);
      return Status::Error(file.string() + ": cannot be read: " + std::strerror(e));
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

Result<Json> ParseJsonText(std::string_view text, int maxDepth) {
  // The parser itself does not recurse, but whatever walks, copies or prints the document does;
  // refuse deep text before building anything.
  int depth = 0;
  bool inString = false, escaped = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > maxDepth)
        return Status::Error("JSON nested deeper than " + std::to_string(maxDepth) +
                             " levels (byte " + std::to_string(i + 1) + ")");
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    // The library's text starts with its exception id ("[json.exception.parse_error.101] "),
    // which tells a reader of the log nothing.
    std::string_view why = e.what();
    if (auto close = why.find("] "); close != std::string_view::npos) why.remove_prefix(close + 2);
    return Status::Error("malformed JSON (byte " + std::to_string(e.byte) +
                         "): " + std::string(why));
  } catch (const Json::exception& e) {
    // A number beyond the range of a double, and the like.
    std::string_view why = e.what();
    if (auto close = why.find("] "); close != std::string_view::npos) why.remove_prefix(close + 2);
    return Status::Error("malformed JSON: " + std::string(why));
  }
}

}  // namespace fw
