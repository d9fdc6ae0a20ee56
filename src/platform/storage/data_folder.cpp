// The data folder itself: made for the user only, and held by one running copy of the game.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/core/log.h"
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
  auto lock = std::unique_ptr<DataFolderLock>(new DataFolderLock());
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  // A folder (or lock file) we may not write still takes a lock: flock needs no write access. A
  // folder with no lock file that cannot have one made is locked itself, as every copy of the
  // game on that folder then does; the store in it plays on unsaved, as any read-only store.
  if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (fd < 0) {
    // Only a lock held elsewhere keeps the game from starting: a lock that cannot be taken at all
    // leaves the folder as unguarded as it would be without one.
    Log::Warning("data: cannot open " + file.string() + " (" +
                 (errno == ELOOP ? std::string("it is a symbolic link, which is not followed")
                                 : std::string(std::strerror(errno))) +
                 "); a second copy of the game on this folder would not be kept off");
    return lock;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd);
    if (e == EWOULDBLOCK)
      return Status::Error("data: another copy of the game is running on the data folder " +
                           dir.string() +
                           "; close it first (two copies would overwrite each other's progress)");
    Log::Warning("data: cannot lock " + file.string() + " (" + std::strerror(e) +
                 "); a second copy of the game on this folder would not be kept off");
    return lock;
  }
  lock->fd_ = fd;
  return lock;
}

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace fw
