// A run recorded in a window replays headless to the same trace, byte for byte: the window runs
// under SDL's offscreen driver with a scripted pointer and a stored level and money, on real frame
// times; `--record` keeps its input, frame times, seed, clock and store, and a headless run with
// that file as `--input`, in an empty data folder, writes the identical trace.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/storage/storage.h"
#include "scenario.h"
#include "support/run_fuseway.h"
#include "support/test_world.h"

namespace fuseway {

namespace {

namespace fs = std::filesystem;

constexpr const char* kWatch =
    "GameManager.gp,GameManager.curLevel,Character.position,CameraRig.position,Main Camera.euler,"
    "CharacterControl.m_iCollectBombCount,Text.text";

using fw::test::Slurp;

int Fuseway(const std::string& args, const std::string& env = "") {
  return fw::test::RunFuseway(args, env).code;
}

TEST(Record, AWindowedRunReplaysHeadlessToTheSameTrace) {
  const std::string windowData = scenario::Scratch("rec-window");
  const std::string replayData = scenario::Scratch("rec-replay");
  fs::remove_all(windowData);
  fs::remove_all(replayData);
  {
    auto prefs = fw::Preferences::Open(fw::PreferencesFileIn(windowData));
    prefs->SetInt("Level", 2);
    prefs->SetString("data_center", R"({"keys":["Money"],"values":[345]})");
    ASSERT_TRUE(prefs->Flush().ok());
  }
  // Start, press to run, steer right and back, and let it run into the first wall line.
  std::string steps = R"([{"frame": 10, "tap": "StartButton"}, {"frame": 60, "down": [270, 400]})";
  for (int f = 62, x = 280; f < 92; ++f, x += 6)
    steps +=
        R"(, {"frame": )" + std::to_string(f) + R"(, "move": [)" + std::to_string(x) + ", 400]}";
  steps += R"(, {"frame": 120, "move": [250, 400]}])";
  const std::string script = scenario::Scratch("rec-script.json");
  std::ofstream(script) << steps;
  const std::string recorded = scenario::Scratch("rec-run.json");
  const std::string windowTrace = scenario::Scratch("rec-window.jsonl");
  const std::string replayTrace = scenario::Scratch("rec-replay.jsonl");
  const std::string watch = std::string(" --watch '") + kWatch + "'";

  // The window's GL and audio libraries keep memory to the end; their leaks are not the game's.
  ASSERT_EQ(Fuseway("--data-dir " + windowData + " --size 540x960 --frames 400 --input " + script +
                        " --record " + recorded + " --trace " + windowTrace + watch,
                    "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0"),
            0);
  const std::string recording = Slurp(recorded);
  ASSERT_NE(recording.find("\"control\":\"StartButton\""), std::string::npos)
      << "the press on the start control is named: " << recording.substr(0, 400);
  ASSERT_NE(recording.find("345"), std::string::npos) << "the store it started from";

  ASSERT_EQ(Fuseway("--headless --data-dir " + replayData + " --input " + recorded + " --trace " +
                    replayTrace + watch),
            0);
  const std::string window = Slurp(windowTrace), replay = Slurp(replayTrace);
  ASSERT_GT(window.size(), 1000u);
  EXPECT_NE(window.find("\"gp\",\"value\":\"Play\""), std::string::npos) << "the run got going";
  if (window != replay) {
    std::istringstream a(window), b(replay);
    std::string la, lb;
    int line = 1;
    while (std::getline(a, la) && std::getline(b, lb) && la == lb) ++line;
    FAIL() << "the traces part at line " << line << ":\n  window: " << la << "\n  replay: " << lb;
  }
}

// A recorded run starts from the store it carries, and a replay never puts that store into a
// player's folder: without --data-dir it plays in a folder of its own (a window too, which would
// otherwise use the player's data folder), and a named folder whose store holds values is refused
// before anything is written to it.
TEST(Record, AReplayNeverOverwritesAPlayersStore) {
  const fs::path home = scenario::Scratch("rec-home");
  const fs::path player = home / "Fuseway" / "Fuseway";  // SDL's folder under XDG_DATA_HOME
  const auto seedPlayer = [](const fs::path& dir) {
    auto prefs = fw::Preferences::Open(fw::PreferencesFileIn(dir));
    prefs->SetInt("Level", 3);
    prefs->SetString("data_center", R"({"keys":["Money"],"values":[500]})");
    ASSERT_TRUE(prefs->Flush().ok());
  };
  const auto expectUntouched = [](const fs::path& dir) {
    auto prefs = fw::Preferences::Open(fw::PreferencesFileIn(dir));
    EXPECT_EQ(prefs->GetInt("Level", 0), 3);
    EXPECT_EQ(prefs->GetString("data_center", ""), R"({"keys":["Money"],"values":[500]})");
  };
  seedPlayer(player);
  const std::string recorded = scenario::Scratch("rec-stranger.json");
  std::ofstream(recorded) << R"({"seed": 1, "store": {"Level": 999999, "data_center":
      "{\"keys\":[\"Money\"],\"values\":[2147483647]}"}, "frameTimes": [0.02, 0.02, 0.02],
      "steps": []})";

  const fw::test::Exit window = fw::test::RunFuseway(
      "--input " + recorded + " --size 270x480 --frames 5",
      "XDG_DATA_HOME=" + home.string() +
          " SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0");
  EXPECT_EQ(window.code, 0) << window.err;
  expectUntouched(player);

  const fw::test::Exit named =
      fw::test::RunFuseway("--headless --data-dir " + player.string() + " --input " + recorded);
  EXPECT_EQ(named.code, 2);
  EXPECT_NE(named.err.find("holds values already"), std::string::npos) << named.err;
  expectUntouched(player);
  fs::remove_all(home);
}

}  // namespace

}  // namespace fuseway
