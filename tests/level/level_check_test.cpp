// The level validator, as `fuseway check` runs it: every shipped level is clean, and each fault a
// designer can make in a level's files is found and told as a line naming the file, the object
// and what to change. Each case is one edit to a copy of the game's assets.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/check_command.h"
#include "platform/core/log.h"
#include "support/test_world.h"

namespace fuseway {

namespace {

namespace fs = std::filesystem;

// Edits work on plain text, not on parsed JSON, so `find` must match the asset's spacing and line
// breaks exactly. That also allows an edit to leave a file that no longer parses, as
// SceneThatIsNotJson does.
struct Edit {
  std::string file;  // below assets/
  std::string find;  // replaced at every place it occurs; empty: `file` becomes a copy of `with`
  std::string with;
};

// One row of the table: what to break, what to check and what the report must say. The rows are
// brace-initialised by position, so a new or moved field means changing every row.
struct Fault {
  // Serves as both the scratch directory's suffix and the test's name, so it must be unique and,
  // by GoogleTest's rule, hold only letters, digits and underscores.
  const char* name;
  std::vector<Edit> edits;
  std::string checked;  // the level file checked (below assets/); empty: the whole play scene
  // Only the end of the path is given, because the front depends on where the scratch copy lies.
  std::string file;     // the line names this file (its end) ...
  std::string object;   // ... and this object (empty: the file as a whole) ...
  std::string says;     // ... and says this
};

using fw::test::Slurp;

// A scratch copy of the whole assets tree that lives as long as the object. Edits go to the copy,
// so the game's own files stay as they are and one case's fault cannot reach the next.
class CheckedAssets {
 public:
  explicit CheckedAssets(const std::string& name)
      // Of this process alone: another copy of the suite (another checkout's) may run beside it.
      : dir_(fs::path(testing::TempDir()) /
             ("fw-check-" + std::to_string(::getpid()) + "-" + name)) {
    // Clears what an earlier run may have left under the same name. fs::copy without an overwrite
    // option fails on files that already exist.
    fs::remove_all(dir_);
    fs::copy(FUSEWAY_ASSETS_DIR, dir_, fs::copy_options::recursive);
  }
  ~CheckedAssets() { fs::remove_all(dir_); }
  /// False when an edit finds nothing to change (the fixture no longer fits the assets).
  bool Apply(const Edit& e) {
    const fs::path file = dir_ / e.file;
    // With no options given, copy_file throws if the target exists. The row that adds Level13.json
    // therefore relies on the game shipping no such level, and must move to a higher number once
    // it does.
    if (e.find.empty()) return fs::copy_file(dir_ / e.with, file);
    std::string text = Slurp(file);
    size_t at = text.find(e.find);
    if (at == std::string::npos) return false;
    // The search resumes after the inserted text, because a replacement may contain what it
    // replaces. In DuplicateSceneEntry `with` begins with `find`, so searching again from `at`
    // would match the same place forever. An empty `find` would not end either, but it has already
    // returned above.
    for (; at != std::string::npos; at = text.find(e.find, at + e.with.size()))
      text.replace(at, e.find.size(), e.with);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before Check reads it.
    std::ofstream(file) << text;
    return true;
  }
  // Runs the checker on the copy, returns its exit code and puts the report in `out`, replacing
  // what was there.
  int Check(const std::string& level, std::string& out) const {
    fw::app::CheckOptions o;
    o.assetsDir = dir_;
    // With no file listed, the checker goes through the whole play scene. Faults in the scene
    // itself are tested that way.
    if (!level.empty()) o.files.push_back((dir_ / level).string());
    std::ostringstream text;
    // Quiet only around the run: the report comes through the stream, and logging is switched back
    // on for the tests that follow.
    fw::Log::SetQuiet(true);
    const int code = fw::app::RunCheck(o, text);
    fw::Log::SetQuiet(false);
    out = text.str();
    return code;
  }

 private:
  fs::path dir_;
};

TEST(LevelCheck, EveryShippedLevelIsClean) {
  fw::app::CheckOptions o;
  o.assetsDir = FUSEWAY_ASSETS_DIR;
  std::ostringstream out;
  fw::Log::SetQuiet(true);
  const int code = fw::app::RunCheck(o, out);
  fw::Log::SetQuiet(false);
  EXPECT_EQ(code, 0) << out.str();
  // Tested apart from the exit code, so that a line printed alongside a 0 still fails.
  EXPECT_EQ(out.str(), "");
}

const char* const kL1 = "resources/Levels/Level01.json";

// The edited file and the blamed file may differ: a fault put in the WallZone.json template is
// reported against Level01_Walls.json, which uses it. One edit may also cause two faults. Moving
// Wall2 from x -0.6 to -0.3 makes it cover -0.9 .. 0.3 instead of -1.2 .. 0, so -1.2 .. -0.9 is
// left bare and 0 .. 0.3 is covered twice, and each has its row. Numbers in the expected text
// follow from the assets: 9 boxes against 5 bombs asks for 4 more, so changing Level01 can mean
// changing rows here.
const Fault kFaults[] = {
    {"BombOutsideTheBand",
     {{"resources/Levels/Level01_Bombs.json", "\"Bomb1\", \"position\": [0.0,",
       "\"Bomb1\", \"position\": [2.9,"}},
     kL1,
     "Levels/Level01_Bombs.json",
     "Bombs/Bomb1",
     "outside the steering band (-2.2 .. 2.2)"},
    {"BombOnAWallLine",
     {{"resources/Levels/Level01_Bombs.json", "[-1.8, 0.45, 31.0]", "[-1.8, 0.45, 27.5]"}},
     kL1,
     "Levels/Level01_Bombs.json",
     "Bombs/Bomb6",
     "within 3 m of the wall line Zone1"},
    {"WallLineWithAGap",
     {{"resources/Level/WallZone.json", "\"Wall2\", \"position\": [-0.6,",
       "\"Wall2\", \"position\": [-0.3,"}},
     kL1,
     "Levels/Level01_Walls.json",
     "Walls/Zone1",
     "x -1.2 .. -0.9 meets no wall: the runner passes there unseen; move a wall over it"},
    {"OverlappingWalls",  // the same move: Wall2 now also covers the left of Wall3
     {{"resources/Level/WallZone.json", "\"Wall2\", \"position\": [-0.6,",
       "\"Wall2\", \"position\": [-0.3,"}},
     kL1,
     "Levels/Level01_Walls.json",
     "Walls/Zone1",
     "x 0 .. 0.3 meets 2 walls: move them apart so every strip has one wall"},
    {"ImpassableLine",
     {{"resources/Levels/Level01_Walls.json",
       "\"Wall1:RoadWall.m_iMaxHealth\": 1,\n          \"Wall2:RoadWall.m_iMaxHealth\": 2,\n"
       "          \"Wall3:RoadWall.m_iMaxHealth\": 2,\n          \"Wall4:RoadWall.m_iMaxHealth\": "
       "1",
       "\"Wall1:RoadWall.m_iMaxHealth\": 9,\n          \"Wall2:RoadWall.m_iMaxHealth\": 9,\n"
       "          \"Wall3:RoadWall.m_iMaxHealth\": 9,\n          \"Wall4:RoadWall.m_iMaxHealth\": "
       "9"}},
     kL1,
     "Levels/Level01_Walls.json",
     "Walls/Zone1/Wall1",
     "the bombs lead the runner into Wall1 with 5 bombs, but it has 9 boxes: add 4 bombs"},
    {"FinishVolumesOutOfOrder",
     {{"resources/Levels/Level01_Finish.json", "\"Glass2\", \"position\": [0, 2.2, 30]",
       "\"Glass2\", \"position\": [0, 2.2, 43]"}},
     kL1,
     "Levels/Level01_Finish.json",
     "Finish/EndCameraMove",
     "\"EndCameraMove\" (z 160) comes before the last pane (z 163)"},
    {"MissingAutoShoot",
     {{"resources/Level/Finish.json", "\"tag\": \"AutoShoot\"", "\"tag\": \"Untagged\""}},
     kL1,
     "Levels/Level01_Finish.json",
     "Finish",
     "the finish has no \"AutoShoot\" volume (a trigger collider tagged \"AutoShoot\")"},
    {"RoadOnTheWrongLayer",
     {{"resources/Levels/Level01.json",
       "\"name\": \"Road\",\n        \"tag\": \"Ground\",\n        \"layer\": 9",
       "\"name\": \"Road\",\n        \"tag\": \"Ground\",\n        \"layer\": 3"}},
     kL1,
     "Levels/Level01.json",
     "Level1/Road",
     "tagged \"Ground\" on layer 3: put it on layer 9"},
    {"WallLineOnTheWrongLayer",
     {{"resources/Level/WallZone.json", "\"layer\": 8", "\"layer\": 0"}},
     kL1,
     "Levels/Level01_Walls.json",
     "Walls/Zone2",
     "a wall line on layer 0: put it on layer 8"},
    {"DanglingInnerPath",
     {{"resources/Levels/Level01.json", "\"Level1/ShellPath\"", "\"Level1/ShelPath\""}},
     kL1,
     "Levels/Level01.json",
     "Level1/Character",
     "field 'CharacterControl.m_shellPath': reference 'Level1/ShelPath' names no object"},
    {"InnerPathsLeftFromACopy",
     {{"resources/Levels/Level02.json", "\"name\": \"Level2\"", "\"name\": \"Level13\""}},
     "resources/Levels/Level02.json",
     "Levels/Level02.json",
     "Level13",
     "12 inner paths still start with 'Level2/' (cameraFollowTarget, cameraLookAtTarget"},
    {"ZeroRoadLength",
     {{"resources/Levels/Level01.json", "\"MaxMoveDistance\": 120", "\"MaxMoveDistance\": 0"}},
     kL1,
     "Levels/Level01.json",
     "Level1/Character",
     "field 'CharacterControl.MaxMoveDistance': expected a number above 0, got 0"},
    {"NoLevelTableEntry",
     {{"resources/game_data.json", ",\n    {\"id\": 1012, \"showAd\": 0, \"reward\": 170}", ""}},
     "resources/Levels/Level12.json",
     "resources/game_data.json",
     "",
     "\"levels\" has no entry for level 12 (Level12): add {\"id\": 1012, \"showAd\": 0, "
     "\"reward\": 170} as its entry 12"},
    {"DuplicateLevelName",
     {{"resources/Levels/Level02.json", "Level2", "Level1"}},
     "resources/Levels/Level02.json",
     "Levels/Level02.json",
     "Level1",
     "the root is named 'Level1' but the play scene plays it as 'Level2': rename the root to "
     "'Level2'"},
    {"DuplicateSceneEntry",
     {{"scenes/PlayScene.json",
       "{\"template\": \"Levels/Level12\", \"name\": \"Level12\", \"lazy\": true}",
       "{\"template\": \"Levels/Level12\", \"name\": \"Level12\", \"lazy\": true},\n"
       "        {\"template\": \"Levels/Level01\", \"name\": \"Level12\", \"lazy\": true}"}},
     "",
     "scenes/PlayScene.json",
     "Scene/Level12",
     "two level entries have this name"},
    {"SceneThatIsNotJson",  // the parser's own words, not only "cannot be read as a scene"
     {{"scenes/PlayScene.json", "\"objects\": [", "\"objects\": [,"}},
     "",
     "scenes/PlayScene.json",
     "",
     "syntax error"},
    {"WallTallerThanAnyView",
     {{"resources/Levels/Level01_Walls.json", "\"Wall1:RoadWall.m_iMaxHealth\": 1,",
       "\"Wall1:RoadWall.m_iMaxHealth\": 1000000,"}},
     kL1,
     "Levels/Level01_Walls.json",
     "",
     "field 'Wall1:RoadWall.m_iMaxHealth': expected a box count from 0 to 99, got 1000000"},
    {"RunnerOffTheRoad",
     {{"resources/Levels/Level01.json",
       "\"name\": \"Character\",\n        \"tag\": \"Character\",\n        \"position\": [0, 0, 0]",
       "\"name\": \"Character\",\n        \"tag\": \"Character\",\n        \"position\": [1e38, 0, "
       "0]"}},
     kL1,
     "Levels/Level01.json",
     "Level1/Character",
     "the runner starts at x 1e+38: put it inside its steering band, x -2.2 .. 2.2"},
    {"RunnerLeftOfItsBand",  // the far side of the band is outside it too
     {{"resources/Levels/Level01.json",
       "\"name\": \"Character\",\n        \"tag\": \"Character\",\n        \"position\": [0, 0, 0]",
       "\"name\": \"Character\",\n        \"tag\": \"Character\",\n        \"position\": [-2.5, 0, "
       "0]"}},
     kL1,
     "Levels/Level01.json",
     "Level1/Character",
     "the runner starts at x -2.5: put it inside its steering band, x -2.2 .. 2.2"},
    {"SlowDownThatSpeedsUp",
     {{"resources/Levels/Level01.json", "\"SlowDownRatio\": 0.5", "\"SlowDownRatio\": 1e30"}},
     kL1,
     "Levels/Level01.json",
     "Level1/Character",
     "field 'CharacterControl.SlowDownRatio': expected a ratio of the running speed kept while "
     "throwing, from 0 to 1, got 1e+30"},
    {"NegativeReward",
     {{"resources/game_data.json", "\"reward\": 60}", "\"reward\": -60}"}},
     kL1,
     "resources/game_data.json",
     "",
     "expected a reward of 0 coins or more, got -60"},
    {"NoLevelListed",
     {{"scenes/PlayScene.json", "\"levels\": [\n            \"Scene/Level1\",",
       "\"levels\": [], \"// the list as it was\": [\n            \"Scene/Level1\","}},
     "",
     "scenes/PlayScene.json",
     "Scene",
     "GameScene.levels lists no level, so nothing is ever played"},
    {"NullLevelEntry",
     {{"scenes/PlayScene.json", "\"levels\": [\n            \"Scene/Level1\",",
       "\"levels\": [\n            null,"}},
     "",
     "scenes/PlayScene.json",
     "Scene",
     "GameScene.levels entry 1 is null, which names no level"},
    {"LevelFileNobodyPlays",
     {{"resources/Levels/Level13.json", "", "resources/Levels/Level01.json"}},
     "",
     "scenes/PlayScene.json",
     "Scene",
     "Level13.json is not played: add {\"template\": \"Levels/Level13\", \"name\": \"Level13\", "
     "\"lazy\": true} under \"Scene\""},
};

// Adds nothing to the base but a suite name of its own, which the instantiation below refers to.
class PlantedFault : public testing::TestWithParam<Fault> {};

TEST_P(PlantedFault, IsToldAsOneLineNamingFileObjectAndChange) {
  const Fault& f = GetParam();
  CheckedAssets assets(f.name);
  // Stops the case when the text to replace is gone. Otherwise the unchanged assets would be
  // checked and the failure would look like the checker's.
  for (const Edit& e : f.edits)
    ASSERT_TRUE(assets.Apply(e)) << "the fixture no longer fits: " << e.find;
  std::string out;
  // The exit code for faults found is 3, against 0 for a clean run. EXPECT lets the search below
  // go on, so a failure also shows which line was wanted.
  EXPECT_EQ(assets.Check(f.checked, out), 3) << out;
  bool found = false;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    // The colon and space tie the match to the end of the file name.
    const size_t file = line.find(f.file + ": ");
    // The closing quote keeps 'Walls/Zone1' from matching a line about 'Walls/Zone1/Wall1'. An
    // empty object becomes an empty string, which is found at any position, so that part of the
    // test then always holds.
    const std::string object = f.object.empty() ? "" : "object '" + f.object + "'";
    // All three parts must be in the same line, with the object after the file. Further lines are
    // allowed, since one edit may cause several faults.
    if (file != std::string::npos && line.find(object, file) != std::string::npos &&
        line.find(f.says) != std::string::npos)
      found = true;
  }
  EXPECT_TRUE(found) << "expected a line naming " << f.file << ", '" << f.object
                     << "' and saying \"" << f.says << "\"; got:\n"
                     << out;
}

// Names each case after its row in place of an index, so a failure reads as PlantedFault with, for
// example, BombOnAWallLine at its end, and adding a row does not rename the others.
INSTANTIATE_TEST_SUITE_P(LevelCheck, PlantedFault, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<Fault>& p) { return p.param.name; });

}  // namespace

}  // namespace fuseway
