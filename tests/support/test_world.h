// A headless engine over a scratch assets folder, for tests that run small JSON scenes.
//
//   TestWorld w;
//   w.types().Add<Probe>();
//   w.AddScene("S", R"({"objects": [{"name": "A", "components": [{"type": "Probe"}]}]})");
//   ASSERT_TRUE(w.Load("S").ok());
//   w.Run(10);                  // ten frames at 60 frames per second
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core.h"

namespace fw::test {

class TestWorld {
 public:
  explicit TestWorld(uint64_t seed = 1);
  /// An engine over an existing assets folder (the game's own, for example); nothing is written
  /// there.
  TestWorld(uint64_t seed, std::filesystem::path assets);
  ~TestWorld();

  Engine& engine() { return *engine_; }
  TypeRegistry& types() { return engine_->types(); }
  const std::filesystem::path& assets() const { return dir_; }

  /// Writes assets/scenes/<name>.json.
  void AddScene(const std::string& name, const std::string& json);
  /// Writes assets/resources/<path>.json.
  void AddResource(const std::string& path, const std::string& json);
  Status Load(const std::string& scene) { return engine_->LoadSceneNow(scene); }
  /// Runs frames of 1/fps seconds each.
  void Run(int frames, double fps = 60.0);
  /// The first active object of that name, or nullptr.
  GameObject* Find(std::string_view name) { return engine_->Find(name); }
  /// The object at `path` below the active "Canvas"; throws naming the path when there is none.
  GameObject& CanvasObject(const std::string& path);
  /// Press and release over the object's centre on screen, a frame apart, as a finger would.
  void Tap(GameObject& target);

 private:
  std::filesystem::path dir_;
  bool scratch_ = true;
  std::unique_ptr<Engine> engine_;
};

/// The file's whole content; empty when it cannot be read.
std::string Slurp(const std::filesystem::path& file);

/// Captures log lines while alive (and keeps them off standard error).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  const std::vector<std::string>& lines() const { return lines_; }
  bool Contains(std::string_view text) const;

 private:
  int sink_;
  std::vector<std::string> lines_;
};

}  // namespace fw::test
