#include "app/data_folder.h"

#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <system_error>
#include <utility>

#include "platform/core/log.h"
#include "platform/storage/storage.h"

namespace fw::app {

namespace {

/// Where versions before the SDL preference path kept the store.
std::filesystem::path EarlierDataFolder() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "fuseway";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "fuseway";
  return {};
}

/// A player who saved with an earlier version keeps the progress: the store is copied (never
/// moved: the earlier folder stays as it was) into a new folder that has none yet.
void CarryOverEarlierStore(const std::filesystem::path& dir) {
  const auto earlier = EarlierDataFolder();
  if (earlier.empty()) return;
  const auto from = PreferencesFileIn(earlier), to = PreferencesFileIn(dir);
  std::error_code ec;
  if (std::filesystem::exists(to, ec) || !std::filesystem::is_regular_file(from, ec)) return;
  for (const char* side : {"-wal", ""}) {  // the log first, so a half copy has no database
    const std::filesystem::path f = from.string() + side;
    if (std::filesystem::is_regular_file(f, ec))
      std::filesystem::copy_file(f, to.string() + side, ec);
    if (ec) {
      Log::Error("data: cannot copy the store of an earlier version from " + f.string() + ": " +
                 ec.message());
      std::filesystem::remove(to.string() + "-wal", ec);
      return;
    }
  }
  Log::Info("data: copied the store of an earlier version from " + from.string());
}

/// The folder with every link on the way to it resolved, once: the store, its log and its lock
/// then refuse a link only for their own files, and a home folder elsewhere still works.
Status Resolve(std::filesystem::path& dir) {
  std::error_code ec;
  auto real = std::filesystem::canonical(dir, ec);
  if (ec)
    return Status::Error("data: cannot resolve the folder " + dir.string() + ": " + ec.message());
  dir = std::move(real);
  return Status::Ok();
}

}  // namespace

Result<DataFolder> DataFolder::Choose(const Options& options) {
  DataFolder out;
  if (!options.dataDir.empty()) {
    out.dir_ = options.dataDir;
    if (Status s = MakeDataFolder(out.dir_); !s.ok()) return s;
    if (Status s = Resolve(out.dir_); !s.ok()) return s;
    return out;
  }
  if (options.headless) {
    std::string pattern = (std::filesystem::temp_directory_path() / "fuseway-run-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))  // made for the user only
      return Status::Error("data: cannot make a temporary data folder in " +
                           std::filesystem::temp_directory_path().string());
    out.dir_ = pattern;
    out.temporary_ = true;
    return out;
  }
  const std::unique_ptr<char, decltype(&SDL_free)> path(SDL_GetPrefPath("Fuseway", "Fuseway"),
                                                        SDL_free);
  if (!path)
    return Status::Error(std::string("data: no folder for the player's data: ") + SDL_GetError());
  out.dir_ = path.get();
  if (Status s = MakeDataFolder(out.dir_); !s.ok()) return s;
  if (Status s = Resolve(out.dir_); !s.ok()) return s;
  CarryOverEarlierStore(out.dir_);
  return out;
}

DataFolder::DataFolder(DataFolder&& other) noexcept
    : dir_(std::move(other.dir_)), temporary_(std::exchange(other.temporary_, false)) {}

DataFolder::~DataFolder() {
  if (!temporary_) return;
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

}  // namespace fw::app
