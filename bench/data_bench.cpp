// The item store's load of a saved text with many keys: linear in the number of keys (the fitted
// complexity is printed as "BigO").
#include <benchmark/benchmark.h>

#include <string>

#include "data/data_center.h"
#include "data/g.h"
#include "data/prefs.h"

namespace {

void BM_ItemStoreLoad(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  std::vector<std::pair<std::string, int>> items;
  items.reserve(n);
  for (size_t i = 0; i < n; ++i)
    items.emplace_back("Item" + std::to_string(i), static_cast<int>(i));
  const std::string saved = fw::WriteRecord(fuseway::TransformDictionary(items));
  fw::EngineSettings settings;
  settings.assetsDir = FUSEWAY_ASSETS_DIR;
  fw::Engine engine(settings);
  fw::InstallStorage(engine, fw::Preferences::InMemory(&engine));
  fuseway::Prefs(engine).SetString(fuseway::G::kDataCenter, saved);
  for (auto _ : state) {
    fuseway::DataCenter dc;
    if (!dc.Load(engine).ok() || dc.items.size() != n) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(dc.items.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ItemStoreLoad)
    ->RangeMultiplier(10)
    ->Range(10000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
