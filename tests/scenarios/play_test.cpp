// The play scene from boot: phases, the start of the run, steering, progress, levels and money,
// through headless runs of the real game with a scripted pointer.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/storage/storage.h"
#include "scenario.h"
#include "support/raw_store.h"

namespace fuseway {

namespace {

using scenario::Play;
using Outcome = scenario::Run;

constexpr const char* kWatch =
    "GameManager.gp,CharacterControl.m_bIsMoveForward,Character.position,Image.fillAmount,Text."
    "text";

int RootCount() {
  std::ifstream in(std::string(FUSEWAY_ASSETS_DIR) + "/scenes/PlayScene.json");
  const fw::Json scene = fw::Json::parse(in, nullptr, false);
  for (const auto& o : scene["objects"])
    for (const auto& c : o.value("components", fw::Json::array()))
      if (c.value("type", "") == "GameScene") return static_cast<int>(c["levels"].size());
  return 0;
}

std::string FreshDataDir(const std::string& name) {
  const std::string dir = scenario::Scratch(name);
  std::filesystem::remove_all(dir);
  return dir;
}

float X(const fw::Json& v) {
  return v[0].get<float>();
}
float Z(const fw::Json& v) {
  return v[2].get<float>();
}

TEST(PlayScene, PhasesStartAndSteering) {
  // Press in Start at x 100, then drag right 30 pixels a frame (beyond the band's edge), hold,
  // and drag back a little.
  std::string input = R"([
    {"frame": 5, "down": [540, 900]}, {"frame": 6, "up": [540, 900]},
    {"frame": 20, "tap": "StartButton"},
    {"frame": 35, "down": [540, 900]}, {"frame": 36, "up": [540, 900]},
    {"frame": 70, "down": [100, 900]})";
  for (int f = 72, x = 130; f <= 101; ++f, x += 30)
    input +=
        R"(, {"frame": )" + std::to_string(f) + R"(, "move": [)" + std::to_string(x) + ", 900]}";
  input += R"(, {"frame": 130, "move": [900, 900]}, {"frame": 140, "up": [900, 900]}])";
  const Outcome r = Play(FreshDataDir("phases"), "--frames 260", input, kWatch);
  ASSERT_EQ(r.code, 0) << r.err;

  // Prepare until 0.5 s after the start control's click (released in frame 21): Start at frame 51.
  EXPECT_EQ(r.ValueAt("GameManager", "gp", 50), fw::Json("Prepare"));
  EXPECT_EQ(r.FirstFrame("GameManager", "gp", "Start"), 51);
  // The touches before and right after the tap changed nothing; the first press in Start does.
  EXPECT_EQ(r.FirstFrame("GameManager", "gp", "Play"), 70);
  EXPECT_EQ(r.FirstFrame("Scene/Level1/Character", "m_bIsMoveForward", true), 70);
  EXPECT_EQ(r.ValueAt("Character", "position", 69)->at(2), 0.0) << "idle until the run starts";

  // 8 units per second along +z.
  const float z1 = Z(*r.ValueAt("Character", "position", 150));
  const float z2 = Z(*r.ValueAt("Character", "position", 210));
  EXPECT_NEAR(z2 - z1, 8.0f, 0.17f);

  // Steering: at most 3 % of the screen width (0.24 units with the default gain) per step, never
  // out of the band (start x 0, width 4.4), and back at once from the edge.
  float prevX = 0, maxX = 0;
  for (int64_t f = 70; f <= 200; ++f) {
    const float x = X(*r.ValueAt("Character", "position", f));
    EXPECT_LE(std::fabs(x - prevX), 0.24f + 1e-4f) << "frame " << f;
    maxX = std::max(maxX, x);
    prevX = x;
  }
  // The first step of the drag sees 30 (or 60) pixels: less than the clamp, so it moves in full.
  EXPECT_NEAR(X(*r.ValueAt("Character", "position", 72)), 8.0f * 30 / 1080, 1e-4f);
  EXPECT_NEAR(maxX, 2.2f, 1e-4f);
  EXPECT_NEAR(X(*r.ValueAt("Character", "position", 129)), 2.2f, 1e-4f);
  EXPECT_LT(X(*r.ValueAt("Character", "position", 132)), 2.2f - 0.1f);

  // The progress bar shows the fraction of the level's 120 units run, eased over 0.3 s.
  const auto fill = r.ValueAt("Canvas/HUD/Progress/Bar/Fill", "fillAmount", 250);
  ASSERT_TRUE(fill.has_value());
  const float run = Z(*r.ValueAt("Character", "position", 250));
  EXPECT_GT(fill->get<float>(), 0.0f);
  EXPECT_NEAR(fill->get<float>(), run / 120.0f, 0.03f);
  EXPECT_EQ(r.ValueAt("Canvas/HUD/Progress/Left/Text", "text", 250), fw::Json("1"));
  EXPECT_EQ(r.ValueAt("Canvas/HUD/Progress/Right/Text", "text", 250), fw::Json("2"));
  EXPECT_EQ(r.ValueAt("Canvas/HUD/LevelText", "text", 10), fw::Json("Level 1"));
}

TEST(PlayScene, APressOverAControlStillStartsTheRun) {
  // In Start the mask is off: a press on the small test control starts the run like any other.
  const std::string input =
      R"([{"frame": 20, "tap": "StartButton"}, {"frame": 70, "tap": "TestFlyMoney"}])";
  const Outcome r = Play(FreshDataDir("mask"), "--dev --frames 80", input, kWatch);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.FirstFrame("GameManager", "gp", "Play"), 70);
}

TEST(PlayScene, LevelsCycleAndPersistAcrossProcesses) {
  const std::string data = FreshDataDir("levels");
  const std::string watch = "Level1.position,Level2.position,Level3.position";
  auto boot = [&](int frames, const std::string& watching) {
    const Outcome r = Play(data, "--frames " + std::to_string(frames), "", watching);
    EXPECT_EQ(r.code, 0) << r.err;
    return r;
  };
  Outcome r = boot(10, watch);
  EXPECT_EQ(r.Prefs("CameraType"), std::vector<fw::Json>{1});
  EXPECT_EQ(r.Prefs("first_login_time").size(), 1u);
  EXPECT_EQ(r.Prefs("login_time").size(), 1u);
  EXPECT_TRUE(r.ValueAt("Level1", "position", 10).has_value() &&
              !r.ValueAt("Level1", "position", 10)->is_null());
  EXPECT_TRUE(!r.ValueAt("Level2", "position", 10).has_value() ||
              r.ValueAt("Level2", "position", 10)->is_null());

  r = boot(10, watch);
  EXPECT_TRUE(r.Prefs("first_login_time").empty()) << "written on the first boot only";
  EXPECT_EQ(r.Prefs("login_time").size(), 1u);

  // Levels cycle through the roots: level L plays root (L - 1) mod N; the camera type alternates
  // every three levels.
  const int roots = RootCount();
  ASSERT_GE(roots, 3);
  for (int level : {4, 3, roots + 1, roots + 4, 7}) {
    SCOPED_TRACE(level);
    const int root = (level - 1) % roots + 1;
    const int cameraType = ((level - 1) / 3) % 2 + 1;
    {
      auto prefs = fw::Preferences::Open(fw::PreferencesFileIn(data));
      prefs->SetInt("Level", level);
      ASSERT_TRUE(prefs->Flush().ok());
    }
    const std::string name = "Level" + std::to_string(root);
    r = boot(10, name + ".position");
    EXPECT_EQ(r.Prefs("CameraType"), std::vector<fw::Json>{cameraType});
    ASSERT_TRUE(r.ValueAt(name, "position", 10).has_value());
    EXPECT_FALSE(r.ValueAt(name, "position", 10)->is_null());
  }
}

TEST(PlayScene, FirstRunHintsAreStoredAsTheyShowAndNeverShowAgainInTheNextProcess) {
  // A scripted player (the autoplayer is no player to teach, so it sees none): the run starts and
  // goes on, to the first bombs and the first wall.
  const std::string data = FreshDataDir("hints");
  const std::string input = R"([{"frame": 20, "tap": "StartButton"},
    {"frame": 60, "down": [540, 900]}, {"frame": 61, "up": [540, 900]}])";
  Outcome r = Play(data, "--frames 400", input, "RunHints.m_iShowing");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.Prefs("HintsSeen"), (std::vector<fw::Json>{1, 3}));
  EXPECT_GT(r.FirstFrame("Canvas/HUD/Hints", "m_iShowing", 0), 0);
  EXPECT_GT(r.FirstFrame("Canvas/HUD/Hints", "m_iShowing", 1), 0);

  r = Play(data, "--frames 400", input, "RunHints.m_iShowing");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.Prefs("HintsSeen").empty());
  EXPECT_EQ(r.FirstFrame("Canvas/HUD/Hints", "m_iShowing", 0), -1);
  EXPECT_EQ(r.FirstFrame("Canvas/HUD/Hints", "m_iShowing", 1), -1);

  // The autoplayer on a fresh store: nothing shown, nothing stored.
  r = Play(FreshDataDir("hints-auto"), "--autoplay --frames 400", "", "RunHints.m_iShowing");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.Prefs("HintsSeen").empty());
  EXPECT_EQ(r.FirstFrame("Canvas/HUD/Hints", "m_iShowing", 0), -1);
}

// A stored level the game cannot play as it is (edited by hand, written by another build) is
// clamped into range, and the stored value is kept aside rather than overwritten.
TEST(PlayScene, StoredLevelsOutOfRangeAreClampedAndKept) {
  struct Case {
    const char* sql;  // the stored value, as SQLite text
    const char* kept;
    int played;
  };
  for (const Case& c :
       {Case{"-2147483648", "-2147483648", 1}, Case{"1099511627776", "1099511627776", 1000000},
        Case{"'ten'", "ten", 1}, Case{"x'0A0B'", "x'0A0B'", 1}}) {
    SCOPED_TRACE(c.sql);
    const std::string data = FreshDataDir("stored-level");
    fw::Preferences::Open(fw::PreferencesFileIn(data))->SetInt("Level", 1);
    ASSERT_EQ(fw::test::OverwriteStoredValue(fw::PreferencesFileIn(data), "Level", c.sql), "");
    const Outcome r = Play(data, "--frames 10", "", "GameManager.curLevel");
    ASSERT_EQ(r.code, 0) << r.err;
    fw::Json played;
    for (const auto& l : r.lines)
      if (l["kind"] == "field" && l["name"] == "curLevel") played = l["value"];
    EXPECT_EQ(played, fw::Json(c.played)) << r.err;
    EXPECT_EQ(r.Prefs("Level_unreadable"), std::vector<fw::Json>{c.kept});
  }
}

// A damaged store moved aside is told to the player, once, with where the old file is; the
// game goes on from a fresh store.
TEST(PlayScene, ADamagedStoreMovedAsideIsToldToThePlayer) {
  const std::string data = FreshDataDir("damaged-store");
  std::filesystem::create_directories(data);
  std::ofstream(fw::PreferencesFileIn(data), std::ios::binary) << "scribbled over";
  const Outcome r = Play(data, "--frames 10", "", "Text.text");
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<std::string> told;
  for (const auto& l : r.lines)
    if (l["kind"] == "field" && l["name"] == "text" && l["value"].is_string() &&
        l["value"].get<std::string>().find("Saved progress") != std::string::npos)
      told.push_back(l["value"]);
  ASSERT_EQ(told.size(), 1u) << r.err;
  std::string aside;
  for (const auto& e : std::filesystem::directory_iterator(data))
    if (e.path().filename().string().starts_with("preferences.sqlite.damaged-"))
      aside = e.path().string();
  ASSERT_FALSE(aside.empty());
  std::string shown = told[0];  // in lines the toast broke it into
  std::erase(shown, '\n');
  EXPECT_NE(shown.find(aside), std::string::npos) << told[0];
}

}  // namespace

namespace {

TEST(PlayScene, TheSameSeedAndInputGiveTheSameTrace) {
  const std::string input =
      R"([{"frame": 20, "tap": "StartButton"}, {"frame": 70, "down": [300, 900]},
    {"frame": 80, "move": [500, 900]}, {"frame": 120, "up": [500, 900]}])";
  auto run = [&](const std::string& name) {
    const Outcome r = Play(FreshDataDir(name), "--frames 200 --seed 5", input, kWatch);
    EXPECT_EQ(r.code, 0) << r.err;
    std::string all;
    for (const auto& l : r.lines) all += l.dump() + "\n";
    return all;
  };
  const std::string a = run("det-a");
  EXPECT_EQ(a, run("det-b"));
  EXPECT_NE(a.find(R"("key":"login_time")"), std::string::npos)
      << "login stamps come from the run's own clock";
}

TEST(PlayScene, TheOlderListingWithEveryLevelBuiltAtLoadPlaysTheSame) {
  // The play scene as it was before its levels were lazy: ordinary instances built at load.
  const std::string eager = FreshDataDir("eager-assets");
  std::filesystem::copy(FUSEWAY_ASSETS_DIR, eager, std::filesystem::copy_options::recursive);
  const std::string sceneFile = eager + "/scenes/PlayScene.json";
  std::string scene;
  {
    std::ifstream in(sceneFile);
    scene.assign(std::istreambuf_iterator<char>(in), {});
  }
  int listed = 0;
  for (size_t at; (at = scene.find(R"(, "lazy": true)")) != std::string::npos; ++listed)
    scene.erase(at, std::string(R"(, "lazy": true)").size());
  ASSERT_EQ(listed, RootCount());
  std::ofstream(sceneFile) << scene;

  // Level 2 plays the second root: one the game selects, with the first one left idle before it.
  const std::string watch =
      "GameManager.gp,GameManager.curLevel,Character.position,Character.euler,CameraRig.position,"
      "Main Camera.euler,Level1.position,Level2.position";
  auto play = [&](const std::string& name, const std::string& assets) {
    const std::string data = FreshDataDir(name);
    {
      auto prefs = fw::Preferences::Open(fw::PreferencesFileIn(data));
      prefs->SetInt("Level", 2);
      EXPECT_TRUE(prefs->Flush().ok());
    }
    const Outcome r =
        Play(data, "--assets " + assets + " --autoplay --levels 1 --frames 4000", "", watch);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.Logged("autoplay: level 2 won")) << r.err;
    return r.lines;
  };
  const auto lazyLines = play("lazy-run", FUSEWAY_ASSETS_DIR);
  const auto eagerLines = play("eager-run", eager);
  ASSERT_GT(lazyLines.size(), 1000u);
  EXPECT_TRUE(lazyLines == eagerLines) << "the same run, line for line";
}

}  // namespace

namespace {

// What can never finish is bad data, said at the start with the file, object and field (exit 3),
// not an empty road or a standing runner until the ten minutes are up, and never a crash: a level
// list with no level to play, a level root without a runner, a wall of more boxes than any view
// shows (2^31 of them were a failed allocation), a runner sped up while it throws.
TEST(PlayScene, WhatCanNeverFinishEndsTheRunAsBadData) {
  const std::string assets = FreshDataDir("never-assets");
  std::filesystem::copy(FUSEWAY_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
  const auto read = [&](const std::string& file) {
    std::ifstream in(assets + "/" + file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const struct {
    const char* file;
    const char* find;
    const char* with;
    const char* says;
  } cases[] = {
      {"scenes/PlayScene.json", R"("levels": [)", R"("levels": [], "// was": [)",
       "field 'GameScene.levels': lists no level root"},
      {"scenes/PlayScene.json", R"("Scene/Level1",)", "null,",
       "field 'GameScene.levels': entry 1, played for level 1, names no object"},
      {"scenes/PlayScene.json", R"("Scene/Level1",)", R"("Scene",)",
       "field 'GameScene.levels': entry 1 ('Scene'), played for level 1, has no runner"},
      {"resources/Levels/Level01_Walls.json", R"("Wall1:RoadWall.m_iMaxHealth": 1,)",
       R"("Wall1:RoadWall.m_iMaxHealth": 2147483647,)",
       "field 'Wall1:RoadWall.m_iMaxHealth': expected a box count from 0 to 99, got 2147483647"},
      {"resources/Levels/Level01.json", R"("SlowDownRatio": 0.5)", R"("SlowDownRatio": 1e30)",
       "field 'CharacterControl.SlowDownRatio': expected a ratio"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    const std::string original = read(c.file);
    std::string edited = original;
    const size_t at = edited.find(c.find);
    ASSERT_NE(at, std::string::npos) << "the fixture no longer fits: " << c.find;
    edited.replace(at, std::string(c.find).size(), c.with);
    std::ofstream(assets + "/" + c.file) << edited;
    const Outcome r = Play(FreshDataDir("never"), "--assets " + assets + " --frames 300", "", "");
    std::ofstream(assets + "/" + c.file) << original;
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  std::filesystem::remove_all(assets);
}

}  // namespace

}  // namespace fuseway
