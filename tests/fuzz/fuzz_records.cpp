// Fuzz target: the records read from outside data. The first byte picks the reader, the rest is
// its text: the level table ("game_data"), the saved item store text, or the item store's load
// of a saved text (with its recovery of a damaged one). Each round-trips where a writer exists:
// what was read, written and read again is the same.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "data/data_center.h"
#include "data/g.h"
#include "data/prefs.h"
#include "platform/core.h"
#include "platform/core/record.h"

namespace {

template <class T>
void RoundTrip(const std::string& text) {
  T first;
  if (!fw::ReadRecord(text, first).ok()) return;
  const std::string written = fw::WriteRecord(first);
  T second;
  if (!fw::ReadRecord(written, second).ok() || fw::WriteRecord(second) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fw::Log::SetQuiet(true);
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 3) {
    case 0:
      RoundTrip<fuseway::GameData>(text);
      break;
    case 1:
      RoundTrip<fuseway::TransformDictionary>(text);
      break;
    default: {
      fw::EngineSettings settings;
      settings.assetsDir = FUSEWAY_ASSETS_DIR;
      fw::Engine engine(settings);
      fw::InstallStorage(engine, fw::Preferences::InMemory(&engine));
      fuseway::Prefs(engine).SetString(fuseway::G::kDataCenter, text);
      fuseway::DataCenter dc;
      if (!dc.Load(engine).ok()) std::abort();  // the shipped level table always loads
      dc.Save(engine);
      fuseway::DataCenter again;
      if (!again.Load(engine).ok() || again.items != dc.items) std::abort();
    }
  }
  return 0;
}
