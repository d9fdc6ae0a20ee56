#include "support/test_world.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cassert>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fw::test {

TestWorld::TestWorld(uint64_t seed) {
  // A folder no one has used: a name made of the process id alone can be one that a killed or
  // crashed run of another test left behind with its own scenes and templates in it (process ids
  // come round again), and a test of a missing file would then find that file.
  std::string name = (std::filesystem::temp_directory_path() / "fw-test-XXXXXX").string();
  if (!::mkdtemp(name.data())) throw std::runtime_error("cannot make a scratch folder in " + name);
  dir_ = name;
  std::filesystem::create_directories(dir_ / "scenes");
  std::filesystem::create_directories(dir_ / "resources");
  engine_ = std::make_unique<Engine>(EngineSettings{dir_, seed});
}

TestWorld::TestWorld(uint64_t seed, std::filesystem::path assets)
    : dir_(std::move(assets)), scratch_(false) {
  engine_ = std::make_unique<Engine>(EngineSettings{dir_, seed});
}

TestWorld::~TestWorld() {
  engine_.reset();
  if (!scratch_) return;
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

void TestWorld::AddScene(const std::string& name, const std::string& json) {
  assert(scratch_ && "this world reads a real assets folder: add scenes to a scratch world");
  std::ofstream(dir_ / "scenes" / (name + ".json")) << json;
}

void TestWorld::AddResource(const std::string& path, const std::string& json) {
  const auto file = dir_ / "resources" / (path + ".json");
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << json;
}

void TestWorld::Run(int frames, double fps) {
  for (int i = 0; i < frames; ++i) engine_->RunFrame(1.0 / fps);
}

GameObject& TestWorld::CanvasObject(const std::string& path) {
  GameObject* canvas = Find("Canvas");
  Transform* t = canvas ? canvas->transform().Find(path) : nullptr;
  if (!t) throw std::runtime_error("no object Canvas/" + path);
  return t->gameObject();
}

void TestWorld::Tap(GameObject& target) {
  const auto at = engine_->ScreenCenterOf(target);
  ASSERT_TRUE(at) << target.name << " is not on screen";
  engine_->input().Queue({PointerEvent::Kind::MouseDown, *at});
  Run(1);
  engine_->input().Queue({PointerEvent::Kind::MouseUp, *at});
  Run(1);
}

std::string Slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

LogCapture::LogCapture() {
  Log::SetQuiet(true);
  sink_ = Log::AddSink([this](LogLevel, std::string_view line) { lines_.emplace_back(line); });
}

LogCapture::~LogCapture() {
  Log::RemoveSink(sink_);
  Log::SetQuiet(false);
}

bool LogCapture::Contains(std::string_view text) const {
  for (const auto& l : lines_)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace fw::test
