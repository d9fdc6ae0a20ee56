// Fuzz target: the store's text values as the game reads them back from the file. The first byte
// picks how "Level" and "data_center" are stored (text, bytes or a number, as another build, a
// tool or a hand edit may leave them), the second where the rest splits into the two values.
// Through a real store file: the game must read a level in range and the items it can, keep
// every value it cannot use aside, and what it then saves must read back the same.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "data/data_center.h"
#include "data/g.h"
#include "data/prefs.h"
#include "flow/game_manager.h"
#include "platform/core.h"
#include "support/raw_store.h"

namespace {

/// A folder of this process's own for the store file, removed at exit; on tmpfs where there is
/// one, as every run syncs the file.
class Folder {
 public:
  Folder() {
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? "/dev/shm"
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "fuseway-fuzz-store-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    dir_ = pattern;
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  std::filesystem::path Fresh() const {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir_, ec))
      std::filesystem::remove_all(e.path(), ec);
    return fw::PreferencesFileIn(dir_);
  }

 private:
  std::filesystem::path dir_;
};

/// `bytes` as SQLite text of kind `kind`: 0 text, 1 bytes (a BLOB), 2 an integer, 3 a real.
std::string AsSql(int kind, const std::string& bytes) {
  std::string hex;
  for (unsigned char c : bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  switch (kind) {
    case 0:
      return "CAST(x'" + hex + "' AS TEXT)";  // every byte, a NUL or bad UTF-8 among them
    case 1:
      return "x'" + hex + "'";
    case 2:
      return std::to_string(std::strtoll(bytes.c_str(), nullptr, 10));
    default: {
      const double d = std::strtod(bytes.c_str(), nullptr);
      if (std::isnan(d)) return "0.5";  // SQLite stores NaN as NULL, which no key may hold
      if (std::isinf(d)) return d > 0 ? "1e999" : "-1e999";
      char text[40];
      std::snprintf(text, sizeof text, "%.17g", d);
      return std::string(text) + (std::strpbrk(text, ".e") ? "" : ".0");
    }
  }
}

struct Game {
  explicit Game(const std::filesystem::path& file) {
    fw::EngineSettings settings;
    settings.assetsDir = FUSEWAY_ASSETS_DIR;
    engine = std::make_unique<fw::Engine>(settings);
    prefs = &fw::InstallStorage(*engine, fw::Preferences::Open(file, engine.get()));
    if (!prefs->persistent()) std::abort();  // a store with odd values is still ours
  }
  std::unique_ptr<fw::Engine> engine;
  fw::Preferences* prefs = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  fw::Log::SetQuiet(true);
  static const Folder folder;
  const int levelKind = data[0] & 3, itemsKind = (data[0] >> 2) & 3;
  const std::string rest(reinterpret_cast<const char*>(data) + 2, size - 2);
  const size_t cut = rest.empty() ? 0 : data[1] % (rest.size() + 1);
  const std::string levelBytes = rest.substr(0, cut), itemBytes = rest.substr(cut);

  const auto file = folder.Fresh();
  {
    auto p = fw::Preferences::Open(file);
    p->SetInt(fuseway::G::kLevel, 1);
    p->SetInt(fuseway::G::kDataCenter, 0);
  }
  // Then written as another program would: the game never writes these kinds itself.
  if (!fw::test::OverwriteStoredValue(file, fuseway::G::kLevel, AsSql(levelKind, levelBytes))
           .empty() ||
      !fw::test::OverwriteStoredValue(file, fuseway::G::kDataCenter, AsSql(itemsKind, itemBytes))
           .empty())
    std::abort();

  std::string level, items;
  fw::Json saved;
  {
    Game game(file);
    fw::Preferences& p = *game.prefs;
    level = p.Describe(fuseway::G::kLevel);
    items = p.Describe(fuseway::G::kDataCenter);
    const int played =
        fuseway::StoredInt(*game.engine, fuseway::G::kLevel, 1, 1, fuseway::GameManager::kMaxLevel);
    if (played < 1 || played > fuseway::GameManager::kMaxLevel) std::abort();
    // A level the game cannot play as stored is kept as it was.
    int64_t asStored = 0;
    if (!(p.GetInt64(fuseway::G::kLevel, asStored) && asStored == played) &&
        p.GetString("Level_unreadable", "\x01none") != level)
      std::abort();
    fuseway::DataCenter dc;
    if (!dc.Load(*game.engine).ok()) std::abort();  // the shipped level table always loads
    dc.Save(*game.engine);
    // Items the game could not read in full are kept as they were.
    fuseway::TransformDictionary whole;
    const bool readable =
        itemsKind == 0 && (itemBytes.empty() || (fw::ReadRecord(itemBytes, whole).ok() &&
                                                 whole.keys.size() == whole.values.size()));
    if (!readable && p.GetString("data_center_unreadable", "\x01none") != items) std::abort();
    p.SetInt(fuseway::G::kLevel, played);
    if (!p.Flush().ok()) std::abort();
    saved = p.Snapshot();
  }
  // What was saved reads back the same, every byte of it.
  Game again(file);
  if (again.prefs->Snapshot() != saved) std::abort();
  fuseway::DataCenter dc;
  if (!dc.Load(*again.engine).ok()) std::abort();
  if (fw::WriteRecord(fuseway::TransformDictionary(dc.items)) != saved[fuseway::G::kDataCenter])
    std::abort();
  return 0;
}
