// Reloading the level while the game runs, for level designers: with `--watch-assets` a window
// looks at the modification times of the files under assets/ once a second, and F5 asks at any
// time. The edited level is first built in a scratch engine; a file with errors is refused, its
// message shown as a toast and on the terminal, and the running level goes on. Otherwise the
// templates are read again and the play scene reloads at the same stored level (or the level
// `--level` chose).
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "platform/core.h"

namespace fw::app {

class AssetWatch final : public EngineModule {
 public:
  /// `poll`: look at the files once a second; F5 reloads either way.
  explicit AssetWatch(bool poll) : poll_(poll) {}

  void SampleInput(Engine& engine) override;
  /// Checks the current level as the files hold it now and reloads it when it builds.
  void Reload(Engine& engine);

 private:
  using Times = std::map<std::filesystem::path, std::filesystem::file_time_type>;
  static Times Scan(const std::filesystem::path& assets);

  bool poll_;
  bool f5Held_ = false;
  Times times_;
  std::chrono::steady_clock::time_point nextPoll_;
};

}  // namespace fw::app
