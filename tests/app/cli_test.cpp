// The executable's command line as a contract: exit codes, determinism of traces, bad data.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/reflect.h"
#include "support/run_fuseway.h"
#include "support/test_world.h"

namespace {

// The asset tree the tests hand over with --assets; a run without that option leaves the choice of
// assets to the program.
const std::string kFixtures = std::string(FUSEWAY_TESTS_DIR) + "/app/fixtures";

using Outcome = fw::test::Exit;
using fw::test::Slurp;

/// A scratch file of this test process alone: another checkout's suite may run beside it, with
/// the same names.
std::string Temp(const std::string& name) {
  return testing::TempDir() + "cli_" + std::to_string(::getpid()) + "_" + name;
}

// A data folder per test process unless given: one folder is held by one running copy at a time.
Outcome Fuseway(const std::string& args, const std::string& dataDir = "") {
  // The process id in the name keeps test processes running side by side out of each other's
  // folder.
  const std::string base = testing::TempDir() + "cli_" + std::to_string(::getpid());
  return fw::test::RunFuseway("--headless --data-dir " +
                              (dataDir.empty() ? base + "-data" : dataDir) + " " + args);
}

TEST(Cli, BadArgumentsExitTwoWithUsage) {
  const std::string fifo = testing::TempDir() + "cli_fifo_" + std::to_string(::getpid());
  ::mkfifo(fifo.c_str(), 0600);
  const std::string deep = Temp("deep_input.json");
  std::ofstream(deep) << std::string(100000, '[');
  const std::string huge = Temp("huge_input.json");
  std::ofstream(huge) << R"([{"frame": 1, "down": [1e400, 2]}])";
  const std::string far = Temp("far_input.json");
  std::ofstream(far) << R"([{"frame": 1, "down": [1e300, 2]}])";
  // Steps given by time: a time, or a frame, never both; times only forwards; "at" within a frame.
  std::vector<std::string> timed;
  for (const char* script :
       {R"([{"time": -1, "down": [1, 2]}])", R"([{"time": 1, "frame": 2, "down": [1, 2]}])",
        R"([{"time": 2, "down": [1, 2]}, {"time": 1, "up": [1, 2]}])",
        R"([{"time": 1, "at": 0.5, "down": [1, 2]}])", R"([{"frame": 1, "at": 2, "down": [1, 2]}])",
        R"([{"time": "soon", "down": [1, 2]}])"}) {
    timed.push_back(Temp("timed_" + std::to_string(timed.size()) + ".json"));
    std::ofstream(timed.back()) << script;
  }
  for (const std::string& args : std::vector<std::string>{
           "--frames -3", "--frames many", "--size 12", "--size 100x", "--fps 0", "--bogus",
           "--watch Spawner.count", "--trace /tmp/x.jsonl --watch Nope.field",
           "--trace /tmp/x.jsonl --watch Spawner.nothing", "--fps nan", "--fps inf",
           "--render-scale 0", "--render-scale 1.5", "--render-scale fast", "--render-scale 0.5x",
           "--seed -1", "--seed 18446744073709551616", "--seed 12x", "--levels 99999999999",
           // Past 64 bits: once taken as the largest count (--frames below).
           "--screenshot-frame 99999999999999999999", "--data-dir ''", "--input /tmp",
           "--input " + fifo, "--input " + deep, "--input " + huge, "--input " + far, "--jitter x",
           "--jitter -2", "--jitter 3 --fps 30", "--input " + timed[0], "--input " + timed[1],
           "--input " + timed[2], "--input " + timed[3], "--input " + timed[4],
           "--input " + timed[5]}) {
    SCOPED_TRACE(args);
    // Two --frames are refused by themselves: a case of its own keeps the one it tests.
    const std::string frames = args.find("--frames") == std::string::npos ? " --frames 2" : "";
    const Outcome r = Fuseway(std::string("--assets ") + kFixtures + " " + args + frames);
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_FALSE(r.err.empty());
  }
  // On the game's own assets, where a count taken as the largest plays one level and ends; on the
  // fixtures, which never show a result, it would run for ever.
  const Outcome past = Fuseway("--frames 99999999999999999999 --levels 1");
  EXPECT_EQ(past.code, 2) << past.err;
  EXPECT_NE(past.err.find("--frames"), std::string::npos) << past.err;
  // Uneven frame times are for headless runs: a window keeps its own clock.
  EXPECT_EQ(fw::test::RunFuseway("--jitter 3 --frames 2").code, 2);
  std::filesystem::remove(fifo);
}

TEST(Cli, BadDataExitsThreeNamingThePlace) {
  struct Case {
    const char* scene;
    const char* mentions;
  };
  // The shipped fixtures, and beside them what is too big for the repository or no file at all.
  const std::filesystem::path assets =
      testing::TempDir() + "cli-assets-" + std::to_string(::getpid());
  std::filesystem::remove_all(assets);
  std::filesystem::copy(kFixtures, assets, std::filesystem::copy_options::recursive);
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += R"({"name": "N", "children": [)";
  deep += R"({"name": "Leaf"})";
  for (int i = 0; i < 300; ++i) deep += "]}";
  std::ofstream(assets / "scenes" / "DeepObjects.json") << R"({"objects": [)" + deep + "]}";
  std::ofstream(assets / "scenes" / "DeepArrays.json") << std::string(100000, '[');
  ::mkfifo((assets / "scenes" / "Fifo.json").c_str(), 0600);
  std::filesystem::create_directories(assets / "scenes" / "Folder.json");
  for (const Case& c :
       {Case{"UnknownType", "unknown component type 'Teleporter'"},
        Case{"WrongFieldType", "field 'Spawner.count'"},
        Case{"DanglingReference", "reference 'Nowhere/Crate' names no object"},
        Case{"OutsideTemplate", "leaves assets/resources/"},
        Case{"Malformed", "Malformed.json: malformed JSON"}, Case{"Missing", "no file"},
        Case{"LazyBroken", "BrokenCrate.json: object 'Crate', field 'Lifetime.seconds'"},
        Case{"HugeNumber", "HugeNumber.json: malformed JSON: number overflow"},
        Case{"IntBeyondItsField", "field 'Spawner.count': the number 10000000000 does not fit"},
        Case{"FloatBeyondAFloat", "field 'Spawner.interval': the number 1e+39 is beyond"},
        Case{"DeepObjects", "objects nested deeper than 256 levels"},
        Case{"DeepArrays", "DeepArrays.json: JSON nested deeper than 1024 levels"},
        Case{"Fifo", "no file"}, Case{"Folder", "no file"}}) {
    SCOPED_TRACE(c.scene);
    const Outcome r =
        Fuseway("--assets " + assets.string() + " --scene " + c.scene + " --frames 10");
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
  }
  // A start scene named by a project file that is no file, or no JSON.
  std::filesystem::remove(assets / "project.json");
  ::mkfifo((assets / "project.json").c_str(), 0600);
  Outcome r = Fuseway("--assets " + assets.string() + " --frames 2");
  EXPECT_EQ(r.code, 3);
  EXPECT_NE(r.err.find("project.json: not a regular file"), std::string::npos) << r.err;
  std::filesystem::remove(assets / "project.json");
  std::ofstream(assets / "project.json") << R"({"startScene": 1e400})";
  r = Fuseway("--assets " + assets.string() + " --frames 2");
  EXPECT_EQ(r.code, 3);
  EXPECT_NE(r.err.find("project.json: malformed JSON"), std::string::npos) << r.err;
  std::filesystem::remove_all(assets);

  std::ofstream(Temp("bad_input.json")) << R"([{"frame": 0, "down": [1, 2]}])";
  r = Fuseway("--assets " + kFixtures + " --frames 5 --input " + Temp("bad_input.json"));
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("step 1"), std::string::npos) << r.err;
  // A tap on a control the screen does not have is the script's fault, not the game data's.
  std::ofstream(Temp("bad_tap.json")) << R"([{"frame": 2, "tap": "Nowhere"}])";
  r = Fuseway("--assets " + kFixtures + " --frames 5 --input " + Temp("bad_tap.json"));
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("frame 2: no active interface element named 'Nowhere' to tap"),
            std::string::npos)
      << r.err;
}

// The trace and the recording hold preference values: made for the user only, never through a
// link, only as regular files, and checked before the run starts; a data folder named on the
// command line that cannot be one is a bad argument too.
TEST(Cli, OutputFilesAndTheDataFolderAreCheckedAtTheStart) {
  namespace fs = std::filesystem;
  const fs::path dir = testing::TempDir() + "cli-out-" + std::to_string(::getpid());
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "victim") << "keep";
  fs::create_symlink(dir / "victim", dir / "link");
  std::ofstream(dir / "a-file") << "not a folder";
  const std::string script = R"([{"frame": 1, "down": [10, 20]}, {"frame": 2, "up": [10, 20]}])";
  std::ofstream(dir / "script.json") << script;
  const std::string input = (dir / "script.json").string();
  const struct {
    std::string args;
    const char* says;
  } refused[] = {
      {"--record " + (dir / "missing" / "run.json").string(), "No such file or directory"},
      {"--record /dev/full", "it is not a regular file"},
      {"--trace /dev/full", "it is not a regular file"},
      {"--trace " + (dir / "link").string(), "it is a symbolic link, which is not followed"},
      {"--record " + (dir / "link").string(), "it is a symbolic link, which is not followed"},
      // Made at the start, so empty before the input is read: the script would be lost.
      {"--input " + input + " --record " + input, "is the --input file itself"},
      {"--input " + input + " --trace " + (dir / "." / "script.json").string(),
       "is the --input file itself"},
      {"--trace " + (dir / "both").string() + " --record " + (dir / "both").string(),
       "is the --trace file too"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.args);
    const Outcome r = Fuseway("--assets " + kFixtures + " --frames 3 " + c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  EXPECT_EQ(Slurp(dir / "victim"), "keep") << "nothing written through the link";
  EXPECT_EQ(Slurp(dir / "script.json"), script) << "the input script is kept as it was";
  const Outcome folder =
      fw::test::RunFuseway("--headless --frames 3 --data-dir " + (dir / "a-file").string());
  EXPECT_EQ(folder.code, 2) << folder.err;

  // Written for the user only, also over an older file that others could read.
  std::ofstream(dir / "run.json") << "old";
  fs::permissions(dir / "run.json", fs::perms(0644));
  const Outcome r =
      Fuseway("--assets " + kFixtures + " --frames 3 --record " + (dir / "run.json").string() +
              " --trace " + (dir / "trace.jsonl").string());
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* name : {"run.json", "trace.jsonl"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(fs::status(dir / name).permissions() & fs::perms::all, fs::perms(0600));
  }
  EXPECT_EQ(fw::Json::parse(Slurp(dir / "run.json"))["frameTimes"].size(), 3u);
  fs::remove_all(dir);
}

// A signal while the game is still starting (before its first frame) ends the run as one during
// play does: saved, and exit 0.
TEST(Cli, ASignalWhileStartingEndsTheRunAsOneDuringPlay) {
  const std::string data = testing::TempDir() + "cli-signal-" + std::to_string(::getpid());
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    std::filesystem::remove_all(data);
    const Outcome r = fw::test::RunFusewaySignalled("--headless --frames 100000 --data-dir " + data,
                                                    data + "/fuseway.log", signal);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(Slurp(data + "/fuseway.log").find("received: saving and quitting"),
              std::string::npos);
  }
  std::filesystem::remove_all(data);
}

TEST(Cli, SameSeedAndInputGiveTheSameTraceByteForByte) {
  const std::string input = Temp("input.json");
  std::ofstream(input) << R"([{"frame": 3, "down": [100, 200]}, {"frame": 9, "move": [150, 200]},
                              {"frame": 12, "up": [150, 200]}])";
  auto trace = [&](int seed, const std::string& name) {
    const std::string file = Temp(name);
    const Outcome r = Fuseway("--assets " + kFixtures + " --frames 90 --seed " +
                              std::to_string(seed) + " --input " + input + " --trace " + file +
                              " --watch 'Spawner.m_iSpawned,Crate 1.position'");
    EXPECT_EQ(r.code, 0) << r.err;
    return Slurp(file);
  };
  const std::string a = trace(7, "a.jsonl"), b = trace(7, "b.jsonl"), c = trace(8, "c.jsonl");
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c) << "the seed reaches the random numbers";

  // Every line is a JSON object with frame, time and kind; scene, log and field lines appear.
  std::istringstream lines(a);
  std::string line;
  std::set<std::string> kinds;
  while (std::getline(lines, line)) {
    const fw::Json j = fw::Json::parse(line);
    ASSERT_TRUE(j.contains("frame") && j.contains("time") && j.contains("kind")) << line;
    kinds.insert(j["kind"].get<std::string>());
  }
  EXPECT_EQ(kinds, (std::set<std::string>{"scene", "log", "field"}));
  EXPECT_NE(a.find(R"({"frame":0,"time":0.0,"kind":"scene","name":"Good"})"), std::string::npos)
      << a;
  EXPECT_NE(a.find(R"("kind":"field","object":"Hub","name":"m_iSpawned","value":5)"),
            std::string::npos);
}

TEST(Cli, FramesRunsExactlyThatManyAndExitsZero) {
  const std::string file = Temp("frames.jsonl");
  const Outcome r =
      Fuseway("--assets " + kFixtures + " --frames 7 --trace " + file + " --watch Hub.position");
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string t = Slurp(file);
  EXPECT_NE(t.find(R"("frame":1,)"), std::string::npos);
  EXPECT_EQ(t.find(R"("frame":8,)"), std::string::npos);
}

TEST(Cli, VersionHelpAndUsageComeFromTheOptionParser) {
  const Outcome version = Fuseway("--version");
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, "fuseway " FUSEWAY_VERSION "\n");
  const Outcome help = Fuseway("--help");
  EXPECT_EQ(help.code, 0);
  const Outcome bad = Fuseway("--bogus");
  EXPECT_EQ(bad.code, 2);
  for (const char* option : {"--headless",     "--data-dir", "--assets",     "--scene",
                             "--frames",       "--fps",      "--seed",       "--input",
                             "--touch",        "--autoplay", "--levels",     "--trace",
                             "--watch",        "--size",     "--screenshot", "--screenshot-frame",
                             "--render-scale", "--verbose",  "--log-level",  "--version",
                             "--help"}) {
    SCOPED_TRACE(option);
    EXPECT_NE(help.out.find(option), std::string::npos) << help.out;
    EXPECT_NE(bad.err.find(option), std::string::npos) << "the usage lists every option";
  }
}

TEST(Cli, TheTerminalShowsResultsAndProblemsUnlessAskedAndTheLogFileKeepsEveryLine) {
  // 200 autoplayed frames: the boot scene's login lines (info) and the first flying bombs'
  // contacts (debug) are logged by then.
  struct Case {
    const char* args;
    bool infoOnTerminal;
    bool debugOnTerminal;
  };
  for (const Case c : {Case{"", false, false}, Case{"--verbose", true, false},
                       Case{"--log-level info", true, false}, Case{"--log-level debug", true, true},
                       Case{"--verbose --log-level warning", false, false}}) {
    SCOPED_TRACE(c.args);
    const std::string data = testing::TempDir() + "cli-quiet-" + std::to_string(::getpid());
    std::filesystem::remove_all(data);
    const Outcome r = Fuseway(std::string("--frames 200 ") + c.args, data);
    ASSERT_EQ(r.code, 0) << r.err;
    // The lines' own texts, unchanged.
    EXPECT_EQ(r.err.find("Saving first login time:") != std::string::npos, c.infoOnTerminal)
        << r.err;
    EXPECT_EQ(r.err.find("FlyBomb: touched") != std::string::npos, c.debugOnTerminal) << r.err;
    const std::string log = Slurp(data + "/fuseway.log");
    EXPECT_NE(log.find("Saving first login time:"), std::string::npos);
    EXPECT_NE(log.find("FlyBomb: touched"), std::string::npos);
    // A headless run says where its log is, unless only warnings were asked for.
    EXPECT_EQ(r.err.find("log: " + data + "/fuseway.log") != std::string::npos,
              std::string_view(c.args).find("warning") == std::string_view::npos)
        << r.err;
  }
  const Outcome bad = Fuseway("--assets " + kFixtures + " --scene Missing --frames 5");
  EXPECT_NE(bad.err.find("no file"), std::string::npos) << "errors still reach the terminal";
  EXPECT_EQ(Fuseway("--log-level loud --frames 1").code, 2);
}

// What ./scripts/play shows without a display: one line per level played, and where the log went.
TEST(Cli, AHeadlessRunPrintsEachLevelResultAndWhereItsLogIs) {
  const Outcome r = fw::test::RunFuseway("--headless --levels 1");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("autoplay: level 1 won"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("the store and the log (fuseway.log) are kept in "), std::string::npos)
      << r.err;
  EXPECT_EQ(r.err.find("ThrowPointMove"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("FlyBomb: touched"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Haptics::"), std::string::npos) << r.err;
}

// A window stepping by a fixed 1/fps (as the browser test plays) runs its frames and exits 0; only
// --screenshot ends a windowed run at the screenshot frame.
TEST(Cli, AWindowWithAFixedStepPlaysItsFramesWithoutAScreenshot) {
  // Calls RunFuseway directly, because the helper above adds --headless and this test needs the
  // windowed path. SDL's offscreen driver supplies a window on machines without a display.
  const std::string base = testing::TempDir() + "cli_fixed_" + std::to_string(::getpid());
  // The software GL driver's own allocations live to the process's end: no leak check here.
  const Outcome r =
      fw::test::RunFuseway("--data-dir " + base + "-data --size 270x480 --fixed-step --frames 5",
                           "SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=detect_leaks=0");
  ASSERT_NE(r.code, -1);
  EXPECT_EQ(r.code, 0) << r.err;
}

}  // namespace
