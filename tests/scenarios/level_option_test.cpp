// `--level N` and `--level FILE`, through headless runs of the game: a run starts at the chosen
// level without storing it, a won level stores the next one as usual and the game goes on from
// the store, and a level file is played as the play scene's only level root.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/storage/storage.h"
#include "scenario.h"

namespace fuseway {

namespace {

namespace fs = std::filesystem;

std::string StoredAt(int level, const std::string& name) {
  const std::string data = scenario::Scratch(name);
  fs::remove_all(data);
  auto prefs = fw::Preferences::Open(fw::PreferencesFileIn(data));
  prefs->SetInt("Level", level);
  EXPECT_TRUE(prefs->Flush().ok());
  return data;
}

int StoredLevel(const std::string& data) {
  return fw::Preferences::Open(fw::PreferencesFileIn(data))->GetInt("Level", 0);
}

TEST(LevelOption, StartsThereWithoutStoringIt) {
  const std::string data = StoredAt(1, "chosen");
  const scenario::Run r =
      scenario::Play(data, "--level 5 --frames 120", "", "GameManager.curLevel");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.ValueAt("GameManager", "curLevel", 120), fw::Json(5));
  EXPECT_TRUE(r.Prefs("Level").empty());
  EXPECT_EQ(StoredLevel(data), 1);
}

TEST(LevelOption, AWinStoresTheNextLevelAndTheGameGoesOnFromThere) {
  const std::string data = StoredAt(1, "won");
  const scenario::Run r = scenario::Play(
      data, "--level 3 --autoplay --levels 2 --frames 9000 --fps 30", "", "GameManager.curLevel");
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_TRUE(r.Logged("autoplay: level 3 won")) << r.err;
  EXPECT_EQ(r.Prefs("Level").front(), fw::Json(4));
  EXPECT_TRUE(r.Logged("autoplay: level 4 ")) << "the next level is the stored one";
}

TEST(LevelOption, ALevelFileIsTheOnlyLevelRoot) {
  // A designer's new level: a copy of level 2 under its own name, not yet in the play scene.
  const fs::path assets = scenario::Scratch("file-assets");
  fs::remove_all(assets);
  fs::copy(FUSEWAY_ASSETS_DIR, assets, fs::copy_options::recursive);
  std::stringstream text;
  text << std::ifstream(assets / "resources/Levels/Level02.json").rdbuf();
  std::string level = text.str();
  for (size_t at = level.find("Level2"); at != std::string::npos; at = level.find("Level2", at))
    level.replace(at, 6, "Level13");
  std::ofstream(assets / "resources/Levels/Level13.json") << level;

  const std::string data = StoredAt(1, "file");
  const std::string file = (assets / "resources/Levels/Level13.json").string();
  const scenario::Run r =
      scenario::Play(data, "--assets " + assets.string() + " --level " + file + " --frames 60", "",
                     "CharacterControl.MaxMoveDistance");
  ASSERT_EQ(r.code, 0) << r.err;
  int played = 0, others = 0;
  for (const auto& l : r.lines)
    if (l["kind"] == "field" && l["name"] == "MaxMoveDistance")
      (l["object"].get<std::string>().rfind("Scene/Level13/", 0) == 0 ? played : others) += 1;
  EXPECT_GT(played, 0) << "the file's runner is traced";
  EXPECT_EQ(others, 0) << "no other level is built";
  EXPECT_EQ(StoredLevel(data), 1);
  fs::remove_all(assets);
}

TEST(LevelOption, RefusesWhatIsNoLevel) {
  const struct {
    const char* arg;
    const char* says;
  } cases[] = {
      {"0", "a level number is 1 to"},
      {"nolevel.json", "no such level file"},
      {"/etc/hostname", "a level file is a .json file under"},
      {"''", "expected a level number or a level file, got nothing"},
      {FUSEWAY_ASSETS_DIR "/resources/Items/box.json",
       "not a level file: its root object is named 'box'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arg);
    const scenario::Run r =
        scenario::Play(StoredAt(1, "refused"), std::string("--level ") + c.arg, "", "");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

}  // namespace

}  // namespace fuseway
