// The data folder itself: made for the user only, and held by one running copy of the game.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/storage/storage.h"

namespace fw {

Status MakeDataFolder(const std::filesystem::path& dir) {
  if (dir.empty()) return Status::Error("data: the data folder has no name");
  // The missing tail of the path, made from the outermost in; what exists keeps its mode (a
  // shared folder above ours stays shared).
  std::vector<std::filesystem::path> missing;
  for (auto p = dir; !p.empty(); p = p.parent_path()) {
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return Status::Error("data: " + p.string() + " is not a folder");
      break;
    }
    missing.push_back(p);
    if (p == p.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST)
      return Status::Error("data: cannot create the folder " + it->string() + ": " +
                           std::strerror(errno));
  }
  return Status::Ok();
}

Result<std::unique_ptr<DataFolderLock>> DataFolderLock::Acquire(const std::filesystem::path& dir) {
  const auto file = dir / "fuseway.lock";
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0)
    return Status::Error("data: cannot open " + file.string() + ": " +
                         (errno == ELOOP
                              ? std::string("it is a symbolic link, which is not followed")
                              : std::string(std::strerror(errno))));
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd);
    return Status::Error(
        e == EWOULDBLOCK
            ? "data: another copy of the game is running on the data folder " + dir.string() +
                  "; close it first (two copies would overwrite each other's progress)"
            : "data: cannot lock " + file.string() + ": " + std::strerror(e));
  }
  auto lock = std::unique_ptr<DataFolderLock>(new DataFolderLock());
  lock->fd_ = fd;
  return lock;
}

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace fw
