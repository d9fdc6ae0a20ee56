/*
 * Validates level files, can let the autoplayer try them, and turns a --level argument into the
 * level to play. CheckMain parses the command line and hands the options to RunCheck, which
 * settles the list of levels, runs CheckOne on each and, when asked, Play on the numbered ones.
 * Both get a fresh engine from SceneEngine, so nothing one level leaves behind reaches the next.
 * Findings gather in one vector of Problem, and whether it is empty decides the exit code.
 * ChooseLevel is apart from that path and shares only the level_check helpers with it.
 */
#include "app/check_command.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>

#include "app/modules.h"
#include "bombs/pick_bomb.h"
#include "character/character_control.h"
#include "data/data_center.h"
#include "data/g.h"
#include "flow/auto_player.h"
#include "flow/game_manager.h"
#include "flow/level_choice.h"
#include "level/level_check.h"
#include "platform/core.h"
#include "platform/core/record.h"
#include "platform/physics/physics.h"
#include "platform/storage/storage.h"

namespace fw::app {

namespace {

using fuseway::level_check::LevelEntry;
using fuseway::level_check::Problem;

/// A headless engine with the game's types and modules and a store in memory, the play scene
/// loaded; the scene's own message when it cannot be.
std::unique_ptr<Engine> SceneEngine(const CheckOptions& o, int storedLevel, Status& status) {
  EngineSettings settings;
  settings.assetsDir = o.assetsDir;
  auto engine = std::make_unique<Engine>(settings);
  auto prefs = Preferences::InMemory(engine.get());
  // The level goes into the store before the scene loads, so the scene starts with it in place.
  // Zero leaves the key unset, which is what CheckOne passes.
  if (storedLevel > 0) prefs->SetInt(fuseway::G::kLevel, storedLevel);
  InstallStorage(*engine, std::move(prefs));
  InstallModules(*engine, {});
  // The engine is returned even when this fails; callers must look at status before using the
  // scene.
  status = engine->LoadSceneNow(o.scene);
  return engine;
}

// A failure becomes a problem rather than a stop, and the caller goes on with the table as far as
// it was filled. CheckOne calls this once per level, so with five levels a broken table is
// reported five times.
fuseway::GameData LoadTable(Engine& engine, std::vector<Problem>& problems) {
  fuseway::GameData table;
  const auto file = engine.assetsDir() / "resources" / "game_data.json";
  const Result<std::string> text = engine.resources().LoadText("game_data");
  if (!text.ok()) {
    Log::Error(text.message());
    problems.push_back({fuseway::level_check::Shown(file), "", "the level table cannot be read"});
  } else if (Status s = ReadRecord(*text, table); !s.ok()) {
    problems.push_back({fuseway::level_check::Shown(file), "", s.message()});
  }
  return table;
}

/// Builds and checks one level; a level file the play scene does not list is checked alone.
std::vector<Problem> CheckOne(const CheckOptions& o, const LevelEntry& entry) {
  // The text check needs no engine, so its findings are kept even when the scene below fails to
  // load.
  std::vector<Problem> problems = fuseway::level_check::CheckLevelText(o.assetsDir, entry);
  Status loaded;
  auto engine = SceneEngine(o, 0, loaded);
  if (!loaded.ok()) {
    problems.push_back({"", "", loaded.message()});
    return problems;
  }
  const fuseway::GameData table = LoadTable(*engine, problems);
  GameObject* root = nullptr;
  // A numbered level is an object already in the scene and is found by name; an entry without a
  // number has only its template path and is loaded from that.
  if (entry.number > 0) {
    GameObject* scene = engine->Find("Scene");
    Transform* at = scene ? scene->transform().Find(entry.name) : nullptr;
    if (at) root = &at->gameObject();
    // Built where it stands, still inactive, as the game builds the one it plays.
    if (root)
      if (Status s = engine->BuildContents(*root); !s.ok()) {
        problems.push_back({"", "", s.message()});
        return problems;
      }
  } else {
    Result<GameObject&> loaded = engine->resources().LoadTemplate(entry.templatePath);
    if (!loaded.ok()) {
      // The engine's recorded data error is preferred to the loader's message, which serves when
      // there is none.
      problems.push_back({"", "", engine->dataError().value_or(loaded.message())});
      return problems;
    }
    root = &*loaded;
  }
  // Root is null here only when "Scene" or its named child was not found; the problems gathered so
  // far are returned without the layout check.
  if (!root) return problems;
  for (Problem& p : fuseway::level_check::CheckLevel(*engine, *root, entry, table))
    problems.push_back(std::move(p));
  return problems;
}

// The defaults stand for a run without a result, and Play returns them untouched when the scene
// does not load. A false won means a loss only if ended is true.
struct Played {
  bool won = false;
  bool ended = false;
  double seconds = 0;  // from the first step of the run to the result
  int bombs = 0;       // picked up on the way
  double fever = 0;    // seconds in fever mode
};

/// Plays one level headless with the autoplayer, as `fuseway --headless --autoplay` would.
Played Play(const CheckOptions& o, int level) {
  Played p;
  Status loaded;
  auto engine = SceneEngine(o, level, loaded);
  if (!loaded.ok()) return p;
  // Pins the calendar clock to one instant, so the result does not depend on the day the check is
  // run.
  engine->UseFixedClock(std::chrono::system_clock::from_time_t(1767225600));
  auto& player = static_cast<fuseway::AutoPlayer&>(
      engine->AddModule(std::make_unique<fuseway::AutoPlayer>(1)));
  const double frame = 1.0 / o.fps;
  // The run is capped at 600 seconds of game time, not real time: at 60 fps that is 36000 steps of
  // 1/60 s.
  const int64_t frames = static_cast<int64_t>(600.0 * o.fps);
  // Negative means the runner has not moved yet; zero could not say so, being a possible time.
  double started = -1;
  // The pointers serve only as identities and are not followed once stored, so a bomb destroyed
  // later still counts.
  std::set<const fuseway::PickBomb*> picked;
  for (int64_t i = 0; i < frames && !engine->quitRequested(); ++i) {
    engine->RunFrame(frame);
    if (engine->dataError()) break;
    const fuseway::CharacterControl* runner =
        fuseway::GameScene::instance ? fuseway::GameScene::instance->character.get() : nullptr;
    if (!runner) continue;
    if (started < 0 && runner->isMovingForward) started = engine->time().time;
    if (runner->isFeverMode) p.fever += engine->time().deltaTime;
    // A picked bomb gives up its trigger for good, and may be thrown (destroyed) later: each is
    // counted the first frame it is seen picked. No pickup bomb is made during a run.
    if (const Transform* root = runner->transform().parent())
      for (const fuseway::PickBomb* b :
           root->gameObject().GetComponentsInChildren<fuseway::PickBomb>(true))
        if (b->collider && !b->collider->enabled()) picked.insert(b);
    // A picked bomb is met again on later frames while it exists, but the set holds it once, so
    // the size is the number of different bombs.
    p.bombs = static_cast<int>(picked.size());
    // Only the first result is recorded. If the runner set off at 2.5 s and the result came at
    // 62.5 s, seconds is 60; a result without any forward movement gives 0.
    if (player.wins() + player.losses() > 0 && !p.ended) {
      p.ended = true;
      p.won = player.wins() > 0;
      p.seconds = started < 0 ? 0 : engine->time().time - started;
    }
  }
  return p;
}

}  // namespace

int RunCheck(const CheckOptions& o, std::ostream& out) {
  std::vector<Problem> problems;
  std::vector<LevelEntry> levels = fuseway::level_check::ListLevels(o.assetsDir, o.scene, problems);
  if (!o.files.empty()) {
    // Only what was asked about: the list's own problems belong to a whole check.
    problems.clear();
    std::vector<LevelEntry> asked;
    for (const std::string& f : o.files) {
      Result<std::string> templatePath = fuseway::level_check::LevelTemplateOf(o.assetsDir, f);
      if (!templatePath.ok()) {
        problems.push_back({"", "", templatePath.message()});
        continue;
      }
      // Only the template path is filled in, which sends an unlisted file down CheckOne's template
      // branch and keeps it out of the play table.
      LevelEntry e;
      e.templatePath = std::move(templatePath).value();
      bool listed = false;
      for (const LevelEntry& l : levels)
        if (l.templatePath == e.templatePath) {
          // The scene's own entry is used, so the level keeps its name and number and is built
          // where it stands.
          asked.push_back(l);
          listed = true;
        }
      if (!listed) {
        // The suggested number is one past the listed levels: with 12 listed it proposes Level13.
        // Doubled braces are fmt's way of printing a single one.
        problems.push_back({fuseway::level_check::Shown(f), "",
                            fmt::format("is not in the play scene, so it is never played: add "
                                        "{{\"template\": \"{}\", \"name\": \"Level{}\", \"lazy\": "
                                        "true}} under \"Scene\" and \"Scene/Level{}\" to "
                                        "GameScene.levels",
                                        e.templatePath, levels.size() + 1, levels.size() + 1)});
        asked.push_back(e);
      }
    }
    // Replaced only after the loop, which still searches the full list and uses its size.
    levels = asked;
  }
  for (const LevelEntry& e : levels)
    for (Problem& p : CheckOne(o, e)) problems.push_back(std::move(p));
  // Problems without a file print their message alone. This comes before any play, so a level not
  // won shows in the table and the exit code but gets no line here.
  for (const Problem& p : problems) out << (p.file.empty() ? p.change : p.Line()) << '\n';

  if (o.play) {
    out << fmt::format("{:<8} {:<6} {:>8} {:>6} {:>8}\n", "level", "result", "time", "bombs",
                       "fever");
    for (const LevelEntry& e : levels) {
      if (e.number <= 0) continue;
      const Played p = Play(o, e.number);
      // The times are 6 wide plus " s", which fills the 8 columns the heading gives them. A run
      // that reached no result prints "none".
      out << fmt::format("{:<8} {:<6} {:>6.1f} s {:>6} {:>6.1f} s\n", e.number,
                         !p.ended ? "none"
                         : p.won  ? "won"
                                  : "lost",
                         p.seconds, p.bombs, p.fever);
      // Applies to "none" as well as "lost", so a run that hits the time cap also makes the check
      // fail.
      if (!p.won)
        problems.push_back(
            {"", "", fmt::format("level {} is not won by the autoplayer", e.number)});
    }
  }
  // 3 means problems were found, apart from the 2 that CheckMain returns for a bad command line.
  return problems.empty() ? 0 : 3;
}

Result<std::unique_ptr<fuseway::LevelChoice>> ChooseLevel(const std::string& arg,
                                                          const std::filesystem::path& assetsDir) {
  auto out = std::make_unique<fuseway::LevelChoice>();
  if (!arg.empty() && arg.find_first_not_of("0123456789") == std::string::npos) {
    // The length is tested first so that stoi cannot overflow: seven digits are at most 9999999,
    // which fits an int. Leading zeros count, so 0000003 is level 3 but 00000003 is refused.
    if (arg.size() > 7 || std::stoi(arg) < 1 || std::stoi(arg) > fuseway::GameManager::kMaxLevel)
      return Status::Error(fmt::format("--level: a level number is 1 to {}, got {}",
                                       fuseway::GameManager::kMaxLevel, arg));
    out->level = std::stoi(arg);
    return out;
  }
  // Anything not made up of digits alone is taken as a file, an empty argument included.
  Result<std::string> levelTemplate = fuseway::level_check::LevelTemplateOf(assetsDir, arg);
  if (!levelTemplate.ok()) return Status::Error("--level " + levelTemplate.message());
  if (const std::string why = fuseway::level_check::NotALevel(assetsDir, *levelTemplate);
      !why.empty())
    return Status::Error("--level " + arg + ": not a level file: " + why);
  out->levelTemplate = std::move(levelTemplate).value();
  // A level the play scene lists is played where it stands, as its number would play it.
  std::vector<Problem> ignored;
  for (const LevelEntry& e : fuseway::level_check::ListLevels(assetsDir, "PlayScene", ignored))
    if (e.templatePath == out->levelTemplate) {
      // The template is cleared so that the number alone makes the choice; AssetWatch, for one,
      // looks at levelTemplate first and would load the file on its own if it were still set.
      out->level = e.number;
      out->levelTemplate.clear();
      break;
    }
  return out;
}

int CheckMain(int argc, char** argv, const std::filesystem::path& defaultAssets) {
  CLI::App cli{
      "fuseway check: the level validator. Checks the level files given (default: every "
      "level of the play scene) and prints one line per problem."};
  CheckOptions o;
  std::string assets;
  cli.add_option("files", o.files, "Level files (assets/resources/Levels/LevelNN.json)");
  cli.add_option("--assets", assets, "Folder of scenes and resources");
  cli.add_flag("--play", o.play,
               "Also let the autoplayer play each level: won or lost, its time, the bombs it "
               "collected and its time in fever mode, as a table");
  try {
    // Shifted by one so that the word "check" stands where the parser expects the program name:
    // "fuseway check --play" is parsed as "check --play". CallForHelp is a kind of ParseError, so
    // its handler has to come first.
    cli.parse(argc - 1, argv + 1);
  } catch (const CLI::CallForHelp&) {
    std::fputs(cli.help().c_str(), stdout);
    return 0;
  } catch (const CLI::ParseError& e) {
    std::fprintf(stderr,
                 "fuseway check: %s\nusage: fuseway check [--play] [--assets DIR] [FILE…]\n",
                 e.what());
    return 2;
  }
  o.assetsDir = assets.empty() ? defaultAssets : std::filesystem::path(assets);
  // The problem lines are the answer; the loaders' own log lines would repeat them.
  Log::SetQuiet(true);
  // The report is collected here and written to stdout in one go once the check has finished.
  std::ostringstream text;
  const int code = RunCheck(o, text);
  Log::SetQuiet(false);
  std::fputs(text.str().c_str(), stdout);
  return code;
}

}  // namespace fw::app
