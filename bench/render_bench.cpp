// Frames per second drawn for real on Mesa's software renderer (SDL_VIDEODRIVER=offscreen, the
// default here when no display is set). One iteration is one whole frame: the frame's work,
// collection, layout, drawing, the swap and glFinish.
//  - BM_PlayFrame: the game itself, level 1 with its HUD, played by the autoplayer, at the
//    phone's 540 x 960 on two rasteriser threads (LP_NUM_THREADS=2 unless the caller set it;
//    Mesa reads it when the first window opens, so this benchmark runs first).
//  - BM_Frame: a busy scene (600 lit objects, 100 blended ones and a full HUD) at 540 x 960 and
//    1080 x 1920.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/modules.h"
#include "flow/auto_player.h"
#include "gl_window.h"
#include "platform/storage/storage.h"

namespace {

using namespace fw;

std::string BenchScene() {
  // The parts go into one array in a fixed order: camera, light, ground, 700 meshes, then the
  // canvas tree. Nothing here is random, so each call returns the same text and runs can be
  // compared.
  Json objects = Json::array();
  objects.push_back(Json::parse(
      R"({"name": "Cam", "tag": "MainCamera", "position": [0, 5, -8], "rotation": [18, 0, 0],
    "components": [{"type": "Camera"}]})"));
  objects.push_back(Json::parse(
      R"({"name": "Sun", "rotation": [50, -35, 0], "components": [{"type": "Light"}]})"));
  objects.push_back(Json::parse(R"({"name": "Ground", "position": [0, 0, 50], "scale": [3, 1, 12],
    "components": [{"type": "MeshRenderer", "mesh": "Plane", "color": "#F3E9D2"}]})"));
  const char* meshes[] = {"Cube", "Sphere", "Capsule", "Cylinder"};
  const char* colors[] = {"#FF8A3D", "#FF4F6D", "#4F8BFF", "#FFD23F", "#5BE37D"};
  // The grid is 20 wide, with x from -9.5 to 9.5 and rows 1.6 apart: i = 47 gives row 2, col 7, so
  // x = -2.5 and z = 5.2. The first 600 fill rows 0 to 29; the blended 100 fill rows 30 to 34,
  // from z = 50 to 56.4, raised to y = 2.5.
  for (int i = 0; i < 700; ++i) {
    const bool blended = i >= 600;
    Json o;
    o["name"] = std::string("O").append(std::to_string(i));  // not "O" + ...: g++ 12 -Wrestrict
    const int row = i / 20, col = i % 20;
    o["position"] = {-9.5f + col, blended ? 2.5f : 0.5f, 2.0f + row * 1.6f};
    o["scale"] = {0.6f, 0.6f, 0.6f};
    // Both 4 and 5 divide 20, so each column keeps one mesh and one palette entry from row to row.
    // The shadow's period of 3 does not divide 20, so shadows shift between rows; 234 of the 700
    // objects have one.
    Json r = {{"type", "MeshRenderer"},
              {"mesh", meshes[i % 4]},
              {"color", colors[i % 5]},
              {"blobShadow", i % 3 == 0}};
    // Replaces the colour string set above with an array whose fourth number is 0.45; the mesh and
    // shadow settings stay.
    if (blended) r["color"] = Json::array({0.6f, 0.85f, 1.0f, 0.45f});
    o["components"] = Json::array({r});
    objects.push_back(o);
  }
  // The canvas starts with a top strip, a bar and a slider. The loops below add three buttons and
  // eight labels, which makes 14 direct children.
  Json hud = Json::parse(
      R"({"name": "Canvas", "components": [{"type": "Canvas"}, {"type": "RectTransform"}], "children": [
    {"name": "Top", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "sizeDelta": [0, 220]},
      {"type": "Image", "color": [0.1, 0.15, 0.3, 0.35]}], "children": [
      {"name": "Title", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Text", "text": "前往Level 12", "fontSize": 96, "bold": true}]}]},
    {"name": "Bar", "components": [{"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "anchoredPosition": [0, -300], "sizeDelta": [800, 56]},
      {"type": "Image", "color": [0.1, 0.1, 0.2, 0.6]}], "children": [
      {"name": "Fill", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [-12, -12]},
        {"type": "Image", "color": "#5BE37D", "imageType": "Filled", "fillAmount": 0.6}]}]},
    {"name": "Slider", "components": [{"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "anchoredPosition": [0, 440], "sizeDelta": [800, 40]},
      {"type": "Image", "color": [0.1, 0.12, 0.25, 0.5]}, {"type": "Slider", "value": 0.3}]}
  ]})");
  for (int i = 0; i < 3; ++i) {
    Json b = Json::parse(
        R"({"components": [{"type": "Image", "color": "#FF8A3D"}, {"type": "Button"}], "children": [
      {"name": "Label", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
        {"type": "Text", "text": "PLAY", "fontSize": 64, "bold": true}]}]})");
    b["name"] = "Button" + std::to_string(i);
    // Inserted at the front so that RectTransform comes before Image and Button, the order the
    // other elements use. Steps of 340 with a width of 300 leave 40 between buttons.
    b["components"].insert(b["components"].begin(),
                           Json{{"type", "RectTransform"},
                                {"anchorMin", {0.5, 0}},
                                {"anchorMax", {0.5, 0}},
                                {"anchoredPosition", {-340 + 340 * i, 200}},
                                {"sizeDelta", {300, 130}}});
    hud["children"].push_back(b);
  }
  for (int i = 0; i < 8; ++i) {
    // Four labels to a row: i = 5 gives column 1 of the second row, so the position is (300, -490)
    // and the text is 6000. A width of 240 in steps of 260 leaves 20 between neighbours.
    Json t = {{"name", "Count" + std::to_string(i)},
              {"components",
               Json::array({Json{{"type", "RectTransform"},
                                 {"anchorMin", {0, 1}},
                                 {"anchorMax", {0, 1}},
                                 {"pivot", {0, 1}},
                                 {"anchoredPosition", {40 + (i % 4) * 260, -400 - (i / 4) * 90}},
                                 {"sizeDelta", {240, 80}}},
                            Json{{"type", "Text"},
                                 {"text", std::to_string(1000 * (i + 1))},
                                 {"fontSize", 56}}})}};
    hud["children"].push_back(t);
  }
  // push_back copies, so this has to follow the loops that fill the canvas's children; a child
  // added to hud later would not be in the scene.
  objects.push_back(hud);
  return Json{{"objects", objects}}.dump();
}

void BM_PlayFrame(benchmark::State& state) {
  bench::UseSoftwareDriver();
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  bench::GlWindow gl({w, h, "bench", 1000.0});
  if (!gl.ok()) {
    state.SkipWithError(gl.error().c_str());
    return;
  }
  // Declared after the window, so destroyed before it. Detach separates the two while both still
  // exist, on the error return below as well as at the end.
  Engine engine(EngineSettings{FUSEWAY_ASSETS_DIR, 1});
  InstallStorage(engine, Preferences::InMemory(&engine));
  app::InstallModules(engine, {});
  engine.AddModule(std::make_unique<fuseway::AutoPlayer>());
  gl.Attach(engine);
  if (Status s = engine.LoadSceneNow("PlayScene"); !s.ok()) {
    state.SkipWithError(s.message().c_str());
    gl.Detach(engine);
    return;
  }
  // Past the start screen and into the run: the autoplayer taps start within the first second.
  for (int i = 0; i < 120; ++i) {
    // The step is 1/60 s whatever the frame really took, so these 120 frames are two seconds of
    // game time on a slow machine and a fast one alike.
    engine.RunFrame(1.0 / 60);
    gl.window().FrameDone();
  }
  // Waits for the GL work the warm-up queued, which the first timed iteration would otherwise pay
  // for.
  glFinish();
  for (auto _ : state) {
    engine.RunFrame(1.0 / 60);
    gl.window().FrameDone();
    // GL calls may return before the drawing is done; waiting here puts a frame's full cost in its
    // own iteration.
    glFinish();
  }
  // kIsRate divides the count by the measured time, which is wall time because of UseRealTime: 600
  // frames in 12 seconds show as 50.
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["drawCalls"] = gl.renderer().drawCalls();
  gl.Detach(engine);
}
// Ten seconds of the run: the level's first half, in frames of its real contents.
BENCHMARK(BM_PlayFrame)
    ->Args({540, 960})
    ->Iterations(600)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_Frame(benchmark::State& state) {
  // The final 0 keeps a value the caller has already set.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  const auto dir = std::filesystem::temp_directory_path() / "fw-render-bench";
  std::filesystem::create_directories(dir / "scenes");
  std::filesystem::create_directories(dir / "resources");
  // The stream is a temporary, closed at the end of this statement, so the text is written out
  // before LoadSceneNow asks for "Bench".
  std::ofstream(dir / "scenes" / "Bench.json") << BenchScene();

  bench::GlWindow gl({w, h, "bench", 1000.0});
  if (!gl.ok()) {
    state.SkipWithError(gl.error().c_str());
    return;
  }
  Engine engine(EngineSettings{dir, 1});
  // Only the drawing and UI component types are registered, and no game module is installed. A
  // component of another kind added to BenchScene needs its type registered here, before the load.
  RegisterRenderComponents(engine.types());
  RegisterUiComponents(engine.types());
  // The cast relies on AddModule handing back the module just passed in. The reference is kept for
  // the object counts read after the loop.
  auto& render = static_cast<RenderModule&>(engine.AddModule(std::make_unique<RenderModule>()));
  engine.AddModule(std::make_unique<CanvasModule>(engine));
  gl.Attach(engine);
  if (Status s = engine.LoadSceneNow("Bench"); !s.ok()) {
    state.SkipWithError(s.message().c_str());
    gl.Detach(engine);
    return;
  }
  for (int i = 0; i < 5; ++i) engine.RunFrame(1.0 / 60);  // uploads and text textures
  glFinish();
  for (auto _ : state) {
    engine.RunFrame(1.0 / 60);
    glFinish();
  }
  state.counters["fps"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["drawCalls"] = gl.renderer().drawCalls();
  state.counters["opaque"] = static_cast<double>(render.lastFrame().opaque.size());
  state.counters["blended"] = static_cast<double>(render.lastFrame().transparent.size());
  gl.Detach(engine);
}
// No iteration count is fixed, so the library may call BM_Frame several times per size while it
// looks for one; each call writes the scene again and opens its own window and engine.
BENCHMARK(BM_Frame)
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
