// Where a run keeps the player's store and its log. A windowed run uses the player's own data
// folder (SDL's per-user preference path); a headless run without --data-dir never touches it and
// uses a fresh folder of its own, removed at exit; --data-dir names one for any run. The folder is
// resolved once (links on the way to it followed), so the files in it are refused only for being
// links themselves.
#pragma once

#include <filesystem>

#include "app/options.h"
#include "platform/core/result.h"

namespace fw::app {

class DataFolder {
 public:
  /// Chooses and makes the folder (new folders for the user only); an error says why it cannot.
  static Result<DataFolder> Choose(const Options& options);
  ~DataFolder();
  /// The one that was moved from no longer removes a temporary folder.
  DataFolder(DataFolder&& other) noexcept;
  DataFolder& operator=(DataFolder&&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  /// Made for this run alone and removed when it ends.
  bool temporary() const { return temporary_; }

 private:
  DataFolder() = default;

  std::filesystem::path dir_;
  bool temporary_ = false;
};

}  // namespace fw::app
