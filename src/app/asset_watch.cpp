#include "app/asset_watch.h"

#include <SDL.h>

#include <memory>

#include "app/modules.h"
#include "data/data_center.h"
#include "flow/game_manager.h"
#include "flow/level_choice.h"
#include "level/level_check.h"
#include "platform/core/record.h"
#include "platform/storage/storage.h"
#include "ui/toast_manager.h"

namespace fw::app {

namespace {

namespace fs = std::filesystem;

/// Builds the running level from the files as they are now, in an engine of its own; the data
/// error that refuses it, or nothing. The layout rules a built level breaks are told on the
/// terminal as warnings: they do not stop a designer from looking at it.
std::optional<std::string> BuildsNow(Engine& live) {
  EngineSettings settings;
  settings.assetsDir = live.assetsDir();
  auto scratch = std::make_unique<Engine>(settings);
  InstallStorage(*scratch, Preferences::InMemory(scratch.get()));
  InstallModules(*scratch, {});
  if (Status s = scratch->LoadSceneNow(live.activeScene()); !s.ok()) return s.message();

  fuseway::level_check::LevelEntry entry;
  GameObject* root = nullptr;
  const auto* choice = live.GetModule<fuseway::LevelChoice>();
  if (choice && !choice->levelTemplate.empty()) {
    entry.templatePath = choice->levelTemplate;
    Result<GameObject&> loaded = scratch->resources().LoadTemplate(entry.templatePath);
    if (!loaded.ok()) return scratch->dataError().value_or(loaded.message());
    root = &*loaded;
  } else if (fuseway::GameScene::instance) {
    for (const auto& level : fuseway::GameScene::instance->levels)
      if (level && level->activeSelf()) entry.name = level->name;
    std::vector<fuseway::level_check::Problem> ignored;
    for (const auto& e :
         fuseway::level_check::ListLevels(live.assetsDir(), live.activeScene(), ignored))
      if (e.name == entry.name) entry = e;
    GameObject* scene = scratch->Find("Scene");
    Transform* at = scene && !entry.name.empty() ? scene->transform().Find(entry.name) : nullptr;
    if (at) {
      root = &at->gameObject();
      if (Status s = scratch->BuildContents(*root); !s.ok()) return s.message();
    }
  }
  if (root && !entry.templatePath.empty()) {
    fuseway::GameData table;
    if (const Result<std::string> text = scratch->resources().LoadText("game_data"); text.ok())
      (void)ReadRecord(*text, table);
    else
      Log::Error(text.message());
    for (const auto& p : fuseway::level_check::CheckLevel(*scratch, *root, entry, table))
      Log::Warning("level check: " + p.Line());
  }
  return std::nullopt;
}

/// A data error short enough for a toast: the innermost file's name, the field and why.
std::string Short(const std::string& error) {
  const size_t json = error.rfind(".json: ");
  if (json == std::string::npos) return error;
  const size_t slash = error.rfind('/', json);
  std::string file = error.substr(slash == std::string::npos ? 0 : slash + 1,
                                  json + 5 - (slash == std::string::npos ? 0 : slash + 1));
  std::string rest = error.substr(json + 7);
  // One short line each: the file, the field, why (a toast does not wrap).
  if (const size_t field = rest.rfind("field '"); field != std::string::npos) {
    rest = rest.substr(field + 7);
    if (const size_t end = rest.find("': "); end != std::string::npos)
      rest = rest.substr(0, end) + "\n" + rest.substr(end + 3);
  }
  return file + "\n" + rest;
}

}  // namespace

AssetWatch::Times AssetWatch::Scan(const fs::path& assets) {
  Times times;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(assets, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file(ec)) times[it->path()] = it->last_write_time(ec);
  return times;
}

void AssetWatch::SampleInput(Engine& engine) {
  // F5 as the keyboard holds it: the event pump has read this frame's keys already.
  const Uint8* keys = SDL_GetKeyboardState(nullptr);
  const bool f5 = keys && keys[SDL_SCANCODE_F5];
  const bool pressed = f5 && !f5Held_;
  f5Held_ = f5;
  bool changed = false;
  if (poll_) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= nextPoll_) {
      nextPoll_ = now + std::chrono::seconds(1);
      Times times = Scan(engine.assetsDir());
      changed = !times_.empty() && times != times_;
      times_ = std::move(times);
    }
  }
  if (pressed || changed) Reload(engine);
}

void AssetWatch::Reload(Engine& engine) {
  if (const auto error = BuildsNow(engine)) {
    Log::Error("reload refused, the level keeps running: " + *error);
    fuseway::ToastManager::Show(engine, "Reload refused:\n" + Short(*error), 6.0f);
    return;
  }
  Log::Info("reload: the level is read again from " + engine.assetsDir().string());
  engine.resources().ForgetTemplates();
  engine.ReloadScene();
}

}  // namespace fw::app
