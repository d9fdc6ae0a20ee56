// The core's hot paths: one frame of the loop over many components, lookups by type, and loading a
// large scene. The lookups and the frame run beside 1 000 or 30 000 inactive objects (the levels
// not being played): their cost must not follow that number.
#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <unistd.h>
#include <fstream>

#include "platform/core.h"
#include "platform/render/render.h"

namespace {

// A component with about the least work a frame callback can do, one multiply and one add, so a
// frame over many of them mostly measures the loop that calls them.
class Ticker final : public fw::Component {
  FW_COMPONENT(Ticker)
 public:
  float value = 0;
  float rate = 1;
  // These strings are the keys that BM_LoadScene5000Objects writes in its JSON ("rate", and
  // "Ticker.rate" for the template override), so a rename here must be made there too.
  static void Reflect(fw::TypeBuilder<Ticker>& t) {
    t.Field("value", &Ticker::value).Field("rate", &Ticker::rate);
  }
  void OnFrame() override { value += rate * engine().time().deltaTime; }
};

// The process id keeps concurrent runs apart. Within one process a tag gives the same folder
// again, which is fine because create_directories accepts a folder that already exists.
std::filesystem::path ScratchAssets(const std::string& tag) {
  auto dir = std::filesystem::temp_directory_path() /
             ("fw-bench-" + tag + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir / "scenes");
  std::filesystem::create_directories(dir / "resources");
  return dir;
}

void BM_FrameWith10000FrameCallbacks(benchmark::State& state) {
  fw::Engine engine({ScratchAssets("frame"), 1});
  engine.types().Add<Ticker>();
  for (int i = 0; i < 10000; ++i) engine.CreateObject(fmt::format("T{}", i)).AddComponent<Ticker>();
  // One frame runs untimed, so first-frame work of the new objects stays out of the figure.
  engine.RunFrame(1.0 / 60);
  for (auto _ : state) engine.RunFrame(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_FrameWith10000FrameCallbacks)->Unit(benchmark::kMicrosecond);

// 200 live tickers and a camera, then `inactive` tickers (one in a hundred with a camera too)
// under an inactive root.
void BuildMostlyInactive(fw::Engine& engine, int inactive) {
  engine.types().Add<Ticker>();
  fw::RegisterRenderComponents(engine.types());
  fw::GameObject& eye = engine.CreateObject("Eye");
  eye.tag = "MainCamera";
  eye.AddComponent<fw::Camera>();
  for (int i = 0; i < 200; ++i) engine.CreateObject(fmt::format("T{}", i)).AddComponent<Ticker>();
  fw::GameObject& idle = engine.CreateObject("Idle");
  // The root is switched off before it gets children, so the idle tickers and cameras are created
  // under an inactive parent.
  idle.SetActive(false);
  for (int i = 0; i < inactive; ++i) {
    fw::GameObject& g = engine.CreateObject(fmt::format("I{}", i), &idle.transform());
    g.AddComponent<Ticker>();
    // 10 idle cameras for 1000 objects, 300 for 30000. They carry no tag, unlike the one on "Eye".
    if (i % 100 == 0) g.AddComponent<fw::Camera>();
  }
  engine.RunFrame(1.0 / 60);
}

void BM_FindObjectsOfType(benchmark::State& state) {
  fw::Engine engine({ScratchAssets("find"), 1});
  BuildMostlyInactive(engine, static_cast<int>(state.range(0)));
  size_t found = 0;
  for (auto _ : state) found += engine.FindObjectsOfType<Ticker>().size();
  benchmark::DoNotOptimize(found);
  // Shows which objects the lookup returns: 200 if just the live tickers, 1200 or 30200 if the
  // idle ones are included.
  state.counters["found"] = static_cast<double>(engine.FindObjectsOfType<Ticker>().size());
}
BENCHMARK(BM_FindObjectsOfType)->Arg(1000)->Arg(30000);

void BM_MainCamera(benchmark::State& state) {
  fw::Engine engine({ScratchAssets("camera"), 1});
  BuildMostlyInactive(engine, static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(fw::Camera::main(engine));
}
BENCHMARK(BM_MainCamera)->Arg(1000)->Arg(30000);

// Both sizes have the same 200 live tickers, so a gap between the two times is the cost of the
// idle objects.
void BM_FrameBesideInactiveObjects(benchmark::State& state) {
  fw::Engine engine({ScratchAssets("inactive"), 1});
  BuildMostlyInactive(engine, static_cast<int>(state.range(0)));
  for (auto _ : state) engine.RunFrame(1.0 / 60);
}
BENCHMARK(BM_FrameBesideInactiveObjects)->Arg(1000)->Arg(30000)->Unit(benchmark::kMicrosecond);

void BM_LoadScene5000Objects(benchmark::State& state) {
  // The block below closes both streams at its end, so the files are fully written before the
  // engine loads them.
  const auto dir = ScratchAssets("load");
  {
    // 1000 groups of five: a parent with a ticker and four children, one of them a template copy.
    std::ofstream out(dir / "resources" / "Piece.json");
    out << R"({"object": {"name": "Piece", "components": [{"type": "Ticker", "rate": 2}]}})";
    std::ofstream scene(dir / "scenes" / "Big.json");
    scene << R"({"objects": [)";
    for (int i = 0; i < 1000; ++i) {
      // Group i stands at x = i, with a comma before each group but the first. Its last child is a
      // copy of Piece whose rate of 2 is overridden with 3.
      scene << (i ? "," : "") << R"({"name": "G)" << i << R"(", "position": [)" << i << R"(, 0, 0],
        "components": [{"type": "Ticker", "value": 1, "rate": 0.5}], "children": [
        {"name": "A", "components": [{"type": "Ticker"}]}, {"name": "B", "scale": [2, 2, 2]},
        {"name": "C", "rotation": [0, 90, 0]}, {"template": "Piece", "fields": {"Ticker.rate": 3}}]})";
    }
    scene << "]}";
  }
  fw::Engine engine({dir, 1});
  // The scene names its components by type, so Ticker is registered before the first load.
  engine.types().Add<Ticker>();
  for (auto _ : state) {
    const fw::Status s = engine.LoadSceneNow("Big");
    if (!s.ok()) state.SkipWithError(s.message().c_str());
  }
  // 1000 groups of one parent and four children make 5000 objects per load.
  state.SetItemsProcessed(state.iterations() * 5000);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LoadScene5000Objects)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
