// The preference store: values by key and kind, persistence across reopening, hostile keys,
// damaged files moved aside, permissions, and the write notifications traces rely on.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "platform/storage/storage.h"
#include "support/test_world.h"

namespace fw {
namespace {

using test::LogCapture;

class Scratch {
 public:
  Scratch() {
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("fw-prefs-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir_);
  }
  ~Scratch() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path store() const { return PreferencesFileIn(dir_ / "data"); }
  /// Files in the data folder whose name contains `part`.
  std::vector<std::filesystem::path> FilesWith(std::string_view part) const {
    std::vector<std::filesystem::path> out;
    for (const auto& e : std::filesystem::directory_iterator(dir_ / "data"))
      if (e.path().filename().string().find(part) != std::string::npos) out.push_back(e.path());
    return out;
  }

 private:
  std::filesystem::path dir_;
};

std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Preferences, ValuesByKindWithDefaults) {
  auto p = Preferences::InMemory();
  EXPECT_EQ(p->GetInt("coins"), 0);
  EXPECT_EQ(p->GetInt("coins", 5), 5);
  EXPECT_EQ(p->GetString("name", "Runner"), "Runner");
  EXPECT_FALSE(p->HasKey("coins"));
  p->SetInt("coins", 12);
  p->SetFloat("volume", 0.1f);
  p->SetString("name", "Ada");
  EXPECT_TRUE(p->HasKey("coins"));
  EXPECT_EQ(p->GetInt("coins", 5), 12);
  EXPECT_EQ(p->GetFloat("volume"), 0.1f);
  EXPECT_EQ(p->GetString("name"), "Ada");
  // Another kind of value at the key reads as the default, as it would with a changed format.
  EXPECT_EQ(p->GetInt("name", -1), -1);
  EXPECT_EQ(p->GetString("coins", "none"), "none");
  EXPECT_EQ(p->GetFloat("coins", 2.5f), 2.5f);
  p->SetString("coins", "many");  // a key changes kind when written with another one
  EXPECT_EQ(p->GetInt("coins", -1), -1);
  p->DeleteKey("coins");
  p->DeleteKey("never there");
  EXPECT_FALSE(p->HasKey("coins"));
  p->DeleteAll();
  EXPECT_FALSE(p->HasKey("name"));
  EXPECT_TRUE(p->Flush().ok());
  EXPECT_FALSE(p->persistent());
}

TEST(Preferences, FlushedValuesOutliveTheStore) {
  Scratch s;
  {
    auto p = Preferences::Open(s.store());
    ASSERT_TRUE(p->persistent());
    p->SetInt("level", 7);
    p->SetInt("big", -2147483647 - 1);
    p->SetFloat("volume", 0.35f);
    p->SetString("skin", "Gold");
    p->SetString("empty", "");
    p->SetInt("gone", 1);
    ASSERT_TRUE(p->Flush().ok());
    EXPECT_FALSE(p->dirty());
    p->DeleteKey("gone");
    p->SetInt("level", 8);
    ASSERT_TRUE(p->Flush().ok());
  }
  {
    auto p = Preferences::Open(s.store());
    EXPECT_EQ(p->GetInt("level"), 8);
    EXPECT_EQ(p->GetInt("big"), -2147483647 - 1);
    EXPECT_EQ(p->GetFloat("volume"), 0.35f);
    EXPECT_EQ(p->GetString("skin"), "Gold");
    EXPECT_TRUE(p->HasKey("empty"));
    EXPECT_FALSE(p->HasKey("gone"));
    p->DeleteAll();
    p->SetString("after", "clear");
    ASSERT_TRUE(p->Flush().ok());
  }
  auto p = Preferences::Open(s.store());
  EXPECT_FALSE(p->HasKey("level"));
  EXPECT_EQ(p->GetString("after"), "clear");
}

TEST(Preferences, ClosingFlushesWhatIsPending) {
  Scratch s;
  Preferences::Open(s.store())->SetInt("unsaved", 3);
  EXPECT_EQ(Preferences::Open(s.store())->GetInt("unsaved"), 3);
}

TEST(Preferences, HostileKeysAndValuesRoundTripUnchanged) {
  const std::string keys[] = {
      "it's",
      "\"quoted\"",
      "'); DROP TABLE prefs; --",
      "key = ?1 OR 1=1",
      "SELECT * FROM sqlite_schema",
      "%_*",
      "",
      std::string("nul\0inside", 10),
      "\u4e2d\u6587 \u00e9",
      std::string(5000, 'k'),
  };
  Scratch s;
  {
    auto p = Preferences::Open(s.store());
    for (size_t i = 0; i < std::size(keys); ++i) {
      p->SetString(keys[i], keys[std::size(keys) - 1 - i]);
      p->SetInt(keys[i] + "#", static_cast<int>(i));
    }
    ASSERT_TRUE(p->Flush().ok());
  }
  auto p = Preferences::Open(s.store());
  for (size_t i = 0; i < std::size(keys); ++i) {
    SCOPED_TRACE(keys[i].substr(0, 40));
    EXPECT_EQ(p->GetString(keys[i], "missing"), keys[std::size(keys) - 1 - i]);
    EXPECT_EQ(p->GetInt(keys[i] + "#", -1), static_cast<int>(i));
  }
  EXPECT_FALSE(p->HasKey("nul"));
}

TEST(Preferences, UnusableFileIsMovedAsideLoggedAndReplaced) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
  };
  const Case cases[] = {
      {"garbage",
       [](const auto& f) {
         std::ofstream(f, std::ios::binary) << "this is not a database\n\x01\x02";
       }},
      {"a truncated database",
       [](const auto& f) {
         std::ofstream(f, std::ios::binary)
             << std::string("SQLite format 3\0", 16) << std::string(90, '\x7f');
       }},
      {"another program's database",
       [](const auto& f) {
         sqlite3* db = nullptr;
         sqlite3_open(f.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE scores(name, points); INSERT INTO scores VALUES('x', 1);",
                      nullptr, nullptr, nullptr);
         sqlite3_close(db);
       }},
      {"a folder", [](const auto& f) { std::filesystem::create_directories(f / "inside"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch s;
    std::filesystem::create_directories(s.store().parent_path());
    c.make(s.store());
    const bool folder = std::filesystem::is_directory(s.store());
    const std::string before = folder ? "" : ReadAll(s.store());

    LogCapture log;
    {
      auto p = Preferences::Open(s.store());
      EXPECT_TRUE(p->persistent());
      EXPECT_TRUE(log.Contains("moved aside to"))
          << (log.lines().empty() ? "" : log.lines().front());
      EXPECT_TRUE(log.Contains(s.store().string()));
      p->SetInt("fresh", 1);
      ASSERT_TRUE(p->Flush().ok());
    }
    const auto aside = s.FilesWith(".damaged-");
    ASSERT_EQ(aside.size(), 1u);
    if (!folder) {
      EXPECT_TRUE(ReadAll(aside.front()) == before) << "the damaged file was changed";
    }
    EXPECT_EQ(Preferences::Open(s.store())->GetInt("fresh"), 1);
  }
}

TEST(Preferences, TwoDamagedFilesInOneSecondKeepBoth) {
  Scratch s;
  std::filesystem::create_directories(s.store().parent_path());
  LogCapture log;
  for (const char* junk : {"first junk", "second junk"}) {
    std::filesystem::remove(s.store());
    std::filesystem::remove(s.store().string() + "-wal");
    std::filesystem::remove(s.store().string() + "-shm");
    std::ofstream(s.store(), std::ios::binary) << junk;
    (void)Preferences::Open(s.store());
  }
  EXPECT_EQ(s.FilesWith(".damaged-").size(), 2u);
}

TEST(Preferences, StoreIsForTheUserOnly) {
  Scratch s;
  auto p = Preferences::Open(s.store());
  p->SetInt("x", 1);
  ASSERT_TRUE(p->Flush().ok());
  struct stat st {};
  ASSERT_EQ(::stat(s.store().parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  for (const auto& f : s.FilesWith("preferences.sqlite")) {
    SCOPED_TRACE(f.string());
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
  }
}

TEST(Preferences, ImpossibleFolderKeepsValuesInMemoryAndSaysSo) {
  Scratch s;
  std::filesystem::create_directories(s.dir());
  std::ofstream(s.dir() / "data") << "a file where the folder should be";
  LogCapture log;
  auto p = Preferences::Open(s.store());
  EXPECT_FALSE(p->persistent());
  EXPECT_TRUE(log.Contains("in memory"));
  p->SetInt("still", 2);
  EXPECT_EQ(p->GetInt("still"), 2);
  EXPECT_TRUE(p->Flush().ok());
}

TEST(Preferences, EveryWriteIsReportedToTheEngine) {
  test::TestWorld w;
  std::vector<std::pair<std::string, Json>> seen;
  w.engine().OnPreferenceWritten(
      [&](const std::string& k, const Json& v) { seen.emplace_back(k, v); });
  auto p = Preferences::InMemory(&w.engine());
  p->SetInt("coins", 3);
  p->SetString("name", "Ada");
  p->SetFloat("volume", 0.1f);
  p->DeleteKey("coins");
  p->DeleteAll();
  const std::vector<std::pair<std::string, Json>> expected = {
      {"coins", 3},       {"name", "Ada"},   {"volume", 0.1},
      {"coins", nullptr}, {"name", nullptr}, {"volume", nullptr}};
  EXPECT_EQ(seen, expected);
}

TEST(LogFile, AppendsEveryLineWithItsTime) {
  Scratch s;
  std::filesystem::create_directories(s.dir());
  const auto file = s.dir() / "fuseway.log";
  std::ofstream(file) << "from an earlier run\n";
  {
    LogCapture quiet;
    auto log = LogFile::Open(file);
    ASSERT_NE(log, nullptr);
    Log::Info("one");
    Log::Error("two");
  }
  {
    LogCapture quiet;
    Log::Info("after closing: not in the file");
  }
  const std::string text = ReadAll(file);
  EXPECT_EQ(text.find("from an earlier run\n"), 0u);
  EXPECT_NE(text.find("Z one\n"), std::string::npos);
  EXPECT_NE(text.find("Z error: two\n"), std::string::npos);
  EXPECT_EQ(text.find("after closing"), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

}  // namespace
}  // namespace fw
