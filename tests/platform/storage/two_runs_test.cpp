// Preferences through the fuseway binary: values outlive the process, the store and the log sit in
// the data folder for the user only, and a damaged store is moved aside without stopping the game.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/core/reflect.h"
#include "support/run_fuseway.h"
#include "support/test_world.h"

namespace {

// Runs the game binary several times against one temporary data folder and checks what each run
// leaves behind. Each Fuseway call is one process of three headless frames, and its exit code,
// error text and preference writes come back as an Outcome. Only files in the data folder carry
// values from one call to the next, so the order of the calls is part of each test.
const std::string kFixtures = std::string(FUSEWAY_TESTS_DIR) + "/platform/storage/fixtures";

using fw::test::Slurp;

struct Outcome {
  int code = -1;
  std::string err;
  std::vector<fw::Json> prefs;  // the trace's preference writes
};

// The trace is written beside the data folder, so successive runs in one test use the same path.
// The callers expect exactly one preference write per run, which holds only if each run starts
// that file afresh.
Outcome Fuseway(const std::filesystem::path& dataDir) {
  const auto trace = dataDir.parent_path() / "trace.jsonl";
  const fw::test::Exit run =
      fw::test::RunFuseway("--headless --frames 3 --assets " + kFixtures + " --data-dir " +
                           dataDir.string() + " --trace " + trace.string());
  Outcome r;
  r.code = run.code;
  r.err = run.err;
  // If no trace was written the loop ends at once and prefs stays empty, which the callers' size
  // checks then report.
  std::ifstream in(trace);
  for (std::string line; std::getline(in, line);) {
    fw::Json j = fw::Json::parse(line);
    if (j["kind"] == "pref") r.prefs.push_back(j);
  }
  return r;
}

class TwoRuns : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests running side by side apart. Leftovers under the same
    // name are cleared before the folder is made.
    root_ = std::filesystem::path(testing::TempDir()) /
            ("fw-two-runs-" + std::to_string(::getpid()) + "-" +
             testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }
  // Only root_ is created in SetUp, so a test that does not make this folder itself leaves that to
  // the binary.
  std::filesystem::path data() const { return root_ / "data"; }

  std::filesystem::path root_;
};

TEST_F(TwoRuns, ValuesOutliveTheProcess) {
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE(run);
    const Outcome r = Fuseway(data());
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.prefs.size(), 1u);
    EXPECT_EQ(r.prefs[0]["key"], "launches");
    EXPECT_EQ(r.prefs[0]["value"], run);
  }
  // Finding both the first and the third run's line shows that later runs append to the log.
  const std::string log = Slurp(data() / "fuseway.log");
  EXPECT_NE(log.find("preferences: launches = 1\n"), std::string::npos);
  EXPECT_NE(log.find("preferences: launches = 3\n"), std::string::npos);
  struct stat st {};
  for (const char* name : {"preferences.sqlite", "fuseway.log"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(::stat((data() / name).c_str(), &st), 0);
    // The mask picks the group and other bits: mode 0600 gives 0, while 0644 gives 0044 and fails.
    EXPECT_EQ(st.st_mode & 0077, 0u);
  }
  ASSERT_EQ(::stat(data().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// A data folder behind a link (a home folder elsewhere) keeps progress like any other.
TEST_F(TwoRuns, ADataFolderBehindALinkKeepsItsValues) {
  std::filesystem::create_directories(data());
  std::filesystem::create_directory_symlink(data(), root_ / "linked");
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    const Outcome r = Fuseway(root_ / "linked");
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.prefs.size(), 1u);
    EXPECT_EQ(r.prefs[0]["value"], run) << r.err;
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(data() / "preferences.sqlite"));
}

TEST_F(TwoRuns, DamagedStoreIsMovedAsideAndTheGameStartsFresh) {
  // This run stores 1, so a kept store would give 2 next time and a fresh one gives 1 again.
  ASSERT_EQ(Fuseway(data()).code, 0);
  // The temporary stream closes at the end of the statement, so the bytes are on file before the
  // next run.
  std::ofstream(data() / "preferences.sqlite", std::ios::trunc | std::ios::binary)
      << "scribbled over";
  // SQLite could recover pages from a leftover write-ahead log. Removing a file that is not there
  // is no error.
  std::filesystem::remove(data() / "preferences.sqlite-wal");
  const Outcome r = Fuseway(data());
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("moved aside to"), std::string::npos) << r.err;
  EXPECT_NE(Slurp(data() / "fuseway.log").find("moved aside to"), std::string::npos);
  ASSERT_EQ(r.prefs.size(), 1u);
  EXPECT_EQ(r.prefs[0]["value"], 1);
  int aside = 0;
  for (const auto& e : std::filesystem::directory_iterator(data()))
    if (e.path().filename().string().starts_with("preferences.sqlite.damaged-")) {
      ++aside;
      EXPECT_EQ(Slurp(e.path()), "scribbled over");
    }
  EXPECT_EQ(aside, 1);
}

}  // namespace
