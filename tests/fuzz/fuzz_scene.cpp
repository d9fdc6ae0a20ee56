// Fuzz target: a scene file, loaded against every component type the game registers, with the
// game's own templates and resources beside it. Bad data must come back as an error, never as a
// crash, a hang or a leak.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/modules.h"
#include "platform/core.h"
#include "platform/storage/storage.h"

namespace {

/// A scratch assets folder: the input as its one scene, the shipped resources linked in.
std::filesystem::path Assets() {
  static const std::filesystem::path dir = [] {
    auto d =
        std::filesystem::temp_directory_path() / ("fw-fuzz-scene-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d / "scenes");
    std::error_code ec;
    std::filesystem::create_directory_symlink(
        std::filesystem::path(FUSEWAY_ASSETS_DIR) / "resources", d / "resources", ec);
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fw::Log::SetQuiet(true);
  const auto assets = Assets();
  std::ofstream(assets / "scenes" / "Fuzz.json", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  fw::EngineSettings settings;
  settings.assetsDir = assets;
  auto engine = std::make_unique<fw::Engine>(settings);
  fw::InstallStorage(*engine, fw::Preferences::InMemory(engine.get()));
  fw::app::InstallModules(*engine, fw::app::Options{});
  if (engine->LoadSceneNow("Fuzz").ok()) engine->RunFrame(1.0 / 30);
  return 0;
}
