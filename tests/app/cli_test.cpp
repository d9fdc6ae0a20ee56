// The executable's command line as a contract: exit codes, determinism of traces, bad data.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/core/reflect.h"

namespace {

const std::string kFixtures = std::string(FUSEWAY_TESTS_DIR) + "/app/fixtures";

struct Outcome {
  int code = -1;
  std::string err;
};

Outcome Fuseway(const std::string& args) {
  const std::string errFile = testing::TempDir() + "cli_err_" + std::to_string(::getpid()) + ".txt";
  const std::string cmd = std::string(FUSEWAY_BINARY) + " --headless --data-dir " +
                          testing::TempDir() + "cli-data " + args + " 2>" + errFile + " >/dev/null";
  const int status = std::system(cmd.c_str());
  Outcome r;
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(errFile);
  std::stringstream ss;
  ss << in.rdbuf();
  r.err = ss.str();
  return r;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(Cli, BadArgumentsExitTwoWithUsage) {
  for (const char* args :
       {"--frames -3", "--frames many", "--size 12", "--size 100x", "--fps 0", "--bogus",
        "--watch Spawner.count", "--trace /tmp/x.jsonl --watch Nope.field",
        "--trace /tmp/x.jsonl --watch Spawner.nothing"}) {
    SCOPED_TRACE(args);
    const Outcome r = Fuseway(std::string("--assets ") + kFixtures + " " + args);
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_FALSE(r.err.empty());
  }
}

TEST(Cli, BadDataExitsThreeNamingThePlace) {
  struct Case {
    const char* scene;
    const char* mentions;
  };
  for (const Case& c :
       {Case{"UnknownType", "unknown component type 'Teleporter'"},
        Case{"WrongFieldType", "field 'Spawner.count'"},
        Case{"DanglingReference", "reference 'Nowhere/Crate' names no object"},
        Case{"OutsideTemplate", "leaves assets/resources/"},
        Case{"Malformed", "Malformed.json: malformed JSON"}, Case{"Missing", "no file"},
        Case{"LazyBroken", "BrokenCrate.json: object 'Crate', field 'Lifetime.seconds'"}}) {
    SCOPED_TRACE(c.scene);
    const Outcome r = Fuseway("--assets " + kFixtures + " --scene " + c.scene + " --frames 10");
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
  }
  std::ofstream(testing::TempDir() + "bad_input.json") << R"([{"frame": 0, "down": [1, 2]}])";
  const Outcome r = Fuseway("--assets " + kFixtures + " --frames 5 --input " + testing::TempDir() +
                            "bad_input.json");
  EXPECT_EQ(r.code, 3);
  EXPECT_NE(r.err.find("step 1"), std::string::npos) << r.err;
}

TEST(Cli, SameSeedAndInputGiveTheSameTraceByteForByte) {
  const std::string input = testing::TempDir() + "cli_input.json";
  std::ofstream(input) << R"([{"frame": 3, "down": [100, 200]}, {"frame": 9, "move": [150, 200]},
                              {"frame": 12, "up": [150, 200]}])";
  auto trace = [&](int seed, const std::string& name) {
    const std::string file = testing::TempDir() + name;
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
  const std::string file = testing::TempDir() + "frames.jsonl";
  const Outcome r =
      Fuseway("--assets " + kFixtures + " --frames 7 --trace " + file + " --watch Hub.position");
  EXPECT_EQ(r.code, 0) << r.err;
  const std::string t = Slurp(file);
  EXPECT_NE(t.find(R"("frame":1,)"), std::string::npos);
  EXPECT_EQ(t.find(R"("frame":8,)"), std::string::npos);
}

}  // namespace
