// The preference store: values by key and kind, persistence across reopening, hostile keys,
// damaged files moved aside, permissions, and the write notifications traces rely on.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <atomic>
#include <fstream>

#include "platform/storage/storage.h"
#include "support/test_world.h"

namespace fw {
namespace {

using test::LogCapture;
using test::Slurp;

// Drives the preference store, the data folder lock and the log file against real files, and
// checks both what the API reports and what is left on disk. Scratch gives a test its own
// temporary folder and removes it afterwards. Tests that need a lost permission, a size limit or a
// second process run that part in a forked child, which sends its findings back as text. Inner
// blocks matter: a store or log closes at the end of its block, and the checks after it see what
// was really saved.
class Scratch {
 public:
  Scratch() {
    // The process id keeps parallel test processes apart, and the counter keeps folders within one
    // process apart.
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("fw-prefs-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A leftover from an earlier process with the same id is cleared. The folder is not created
    // here, so tests that put files in it first must make it themselves.
    std::filesystem::remove_all(dir_);
  }
  ~Scratch() {
    // With an error code the removal reports failure instead of throwing, and an exception leaving
    // a destructor would end the whole test program.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path store() const { return PreferencesFileIn(dir_ / "data"); }
  /// Files in the data folder whose name contains `part`.
  std::vector<std::filesystem::path> FilesWith(std::string_view part) const {
    std::vector<std::filesystem::path> out;
    // The iterator throws if the folder doesn't exist, so this is for use after a store has been
    // opened or the folder made.
    for (const auto& e : std::filesystem::directory_iterator(dir_ / "data"))
      if (e.path().filename().string().find(part) != std::string::npos) out.push_back(e.path());
    return out;
  }

 private:
  std::filesystem::path dir_;
};

/// Runs `body` in a child process (so it may lower limits or drop privileges) and returns what
/// it printed. The child's failures come back as text for the parent to check.
std::string InChild(const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "no pipe";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    // The child leaves through _exit below, which skips exit handlers and static destructors, so
    // the test framework copied by fork does not finish twice. Objects local to body are still
    // destroyed when it returns.
    const std::string out = body();
    (void)!::write(fds[1], out.data(), out.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string out;
  char buf[512];
  // The read returns 0 once the write end is closed on both sides. The parent therefore closes its
  // own copy first, or this loop would wait forever.
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
    out.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  // The child is waited for after the pipe is drained. In the other order, a child with more
  // output than the pipe holds would block in write while the parent waits for it.
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out;
}

/// Leaves the process able to read the store but not to write it or its folder. Root ignores
/// file modes, so a root test process becomes "nobody", for whom the files are read-only.
void LoseWriteAccess(const std::filesystem::path& store) {
  ::chmod(store.c_str(), 0444);
  ::chmod(store.parent_path().c_str(), 0555);
  if (::geteuid() == 0) {
    ::chmod(store.c_str(), 0644);
    ::chmod(store.parent_path().c_str(), 0755);
    ::chmod(store.parent_path().parent_path().c_str(), 0755);
    // The group goes first, because the process may no longer change it after giving up root. On
    // failure the child ends without output, and the parent's comparison fails.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
  }
}

/// In a child: the data folder and everything in it become nobody's, and so does the process, so
/// file modes count (root ignores them).
void BecomeTheOwnerOf(const std::filesystem::path& dir) {
  if (::geteuid() != 0) return;
  ::chmod(dir.parent_path().c_str(), 0755);
  (void)!::chown(dir.c_str(), 65534, 65534);
  for (const auto& e : std::filesystem::directory_iterator(dir))
    (void)!::lchown(e.path().c_str(), 65534, 65534);
  if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(1);
}

/// The first column of the first row of `sql` (with `bound` as ?1) in `store`, as text, or
/// "none"; read through a connection of its own, as another program would.
std::string QueryOne(const std::filesystem::path& store, const char* sql,
                     const std::string& bound = {}) {
  sqlite3* db = nullptr;
  std::string out = "none";
  if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &q, nullptr);
    sqlite3_bind_text(q, 1, bound.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(q) == SQLITE_ROW)
      out = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
    sqlite3_finalize(q);
  }
  sqlite3_close(db);
  return out;
}

/// The value SQLite itself holds at `key` in `store`, as SQL text (quote()), or "none".
std::string StoredSql(const std::filesystem::path& store, const std::string& key) {
  return QueryOne(store, "SELECT quote(value) FROM prefs WHERE key = ?1", key);
}

/// Runs `sql` on `store` through a connection of its own, as another program would.
void Sql(const std::filesystem::path& store, const std::string& sql) {
  sqlite3* db = nullptr;
  sqlite3_open(store.c_str(), &db);
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK)
    ADD_FAILURE() << sql << ": " << (error ? error : "failed");
  sqlite3_free(error);
  sqlite3_close(db);
}

/// A file size limit at the sizes the store's files have now, as a full disk would set.
void FillTheDisk(const std::filesystem::path& store, rlim_t slack) {
  ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of killing the process
  // The side files may not exist, so a failed size query is skipped rather than thrown.
  std::error_code ec;
  rlim_t largest = 0;
  for (const char* side : {"", "-wal", "-shm"}) {
    const auto size = std::filesystem::file_size(store.string() + side, ec);
    if (!ec) largest = std::max<rlim_t>(largest, size);
  }
  // The limit applies to single files, so it starts from the largest of the three. Slack is how
  // far that one may still grow. Just the soft limit is lowered, which lets FreeTheDisk raise it
  // again without privileges.
  const rlimit limit{largest + slack, RLIM_INFINITY};
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

void FreeTheDisk() {
  const rlimit limit{RLIM_INFINITY, RLIM_INFINITY};
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

/// What a store opened under trouble shows: values read, whether it saves, the player's notice.
std::string Report(Preferences& p) {
  // Taking the notice uses it up, so the second take must find nothing. This also means a caller
  // gets the notice from one Report per problem.
  const auto notice = p.TakeSaveProblemNotice();
  const bool once = notice && !p.TakeSaveProblemNotice();
  return "level " + std::to_string(p.GetInt("Level")) + "; " +
         (p.persistent() ? "saving" : "not saving") + "; notice " +
         (once     ? "once: " + *notice
          : notice ? "more than once"
                   : "none");
}

TEST(Preferences, ValuesByKindWithDefaults) {
  auto p = Preferences::InMemory();
  // Without an explicit default a missing number reads as 0, and asking for it does not create the
  // key, as HasKey shows below.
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
  // Numbers are not converted between kinds: the stored integer 12 gives the default 2.5 and not
  // 12.0.
  EXPECT_EQ(p->GetFloat("coins", 2.5f), 2.5f);
  p->SetString("coins", "many");  // a key changes kind when written with another one
  EXPECT_EQ(p->GetInt("coins", -1), -1);
  p->DeleteKey("coins");
  // Deleting a key that was never set is allowed and does nothing.
  p->DeleteKey("never there");
  EXPECT_FALSE(p->HasKey("coins"));
  p->DeleteAll();
  EXPECT_FALSE(p->HasKey("name"));
  // A store meant for memory flushes successfully though it never saves. A store that wanted a
  // file and failed to get one reports an error instead, as a later test shows.
  EXPECT_TRUE(p->Flush().ok());
  EXPECT_FALSE(p->persistent());
}

TEST(Preferences, FlushedValuesOutliveTheStore) {
  Scratch s;
  {
    auto p = Preferences::Open(s.store());
    ASSERT_TRUE(p->persistent());
    p->SetInt("level", 7);
    // The smallest int, written as a subtraction because 2147483648 doesn't fit in an int literal.
    p->SetInt("big", -2147483647 - 1);
    p->SetFloat("volume", 0.35f);
    p->SetString("skin", "Gold");
    // An empty string is a value, not a missing key, and must still be there after reopening.
    p->SetString("empty", "");
    p->SetInt("gone", 1);
    ASSERT_TRUE(p->Flush().ok());
    EXPECT_FALSE(p->dirty());
    // Deleted after the first flush, so the second one has to remove a row already on disk and not
    // merely drop a pending write.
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
    // Clearing and writing fall into one flush, so their order must be kept: the old rows go and
    // the new key stays.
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
  // The temporary store is destroyed at the end of this statement, so its destructor has to save
  // the value without a call to Flush.
  Preferences::Open(s.store())->SetInt("unsaved", 3);
  EXPECT_EQ(Preferences::Open(s.store())->GetInt("unsaved"), 3);
}

TEST(Preferences, HostileKeysAndValuesRoundTripUnchanged) {
  // Quotes, SQL text, wildcards, an empty key, a zero byte, non-ASCII letters and a very long key.
  // The explicit length of 10 keeps the text after the zero byte, where a plain literal would
  // stop.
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
      // The values are the same strings in reverse, so the first key holds the 5000 letters and
      // the last holds "it's". Values thereby meet the same trouble as keys.
      p->SetString(keys[i], keys[std::size(keys) - 1 - i]);
      // A second entry with a nearly equal name, which would collide with others if keys were
      // shortened or altered.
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
  // Had the key been cut at its zero byte, it would have been stored under this name.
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
      {"our id on a table of other columns",
       [](const auto& f) {
         Sql(f, "CREATE TABLE prefs(name, points); PRAGMA application_id=1180137808;");
       }},
      {"our table without the id beside another program's",
       [](const auto& f) {
         Sql(f, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value); CREATE TABLE scores(n);");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch s;
    std::filesystem::create_directories(s.store().parent_path());
    c.make(s.store());
    const bool folder = std::filesystem::is_directory(s.store());
    const std::string before = folder ? "" : Slurp(s.store());

    LogCapture log;
    std::optional<std::filesystem::path> told;
    {
      auto p = Preferences::Open(s.store());
      EXPECT_TRUE(p->persistent());
      EXPECT_TRUE(log.Contains("moved aside to"))
          << (log.lines().empty() ? "" : log.lines().front());
      EXPECT_TRUE(log.Contains(s.store().string()));
      told = p->TakeMovedAsideNotice();
      EXPECT_FALSE(p->TakeMovedAsideNotice()) << "told more than once";
      p->SetInt("fresh", 1);
      ASSERT_TRUE(p->Flush().ok());
    }
    const auto aside = s.FilesWith(".damaged-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(told, aside.front()) << "the player is told where the old file is";
    if (!folder) {
      EXPECT_TRUE(Slurp(aside.front()) == before) << "the damaged file was changed";
    }
    EXPECT_EQ(Preferences::Open(s.store())->GetInt("fresh"), 1);
  }
}

// What another version, a tool or a person left in a store of ours is kept, not moved aside: our
// table without its id gets the id back, our id without the table gets the table, and a BLOB where
// a value belongs stays as it is while other keys are written.
TEST(Preferences, StoresOfOursNotAsWeWriteThemAreKept) {
  struct Case {
    const char* what;
    const char* sql;    // run on a file of its own before the store opens it
    const char* level;  // "Level" as the store then reads it (Describe)
  };
  const Case cases[] = {
      {"our table without the application id",
       "CREATE TABLE prefs(key TEXT PRIMARY KEY, value); INSERT INTO prefs VALUES('Level', 3);",
       "3"},
      {"our id without the table", "PRAGMA application_id=1180137808; PRAGMA user_version=1;", ""},
      {"a BLOB at Level",
       "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
       "PRAGMA application_id=1180137808; INSERT INTO prefs VALUES('Level', x'01FF');",
       "x'01FF'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch s;
    std::filesystem::create_directories(s.store().parent_path());
    Sql(s.store(), c.sql);
    {
      LogCapture quiet;
      auto p = Preferences::Open(s.store());
      EXPECT_TRUE(p->persistent()) << p->saveProblem();
      EXPECT_EQ(p->Describe("Level"), c.level);
      p->SetInt("coins", 500);
      EXPECT_TRUE(p->Flush().ok());
    }
    EXPECT_TRUE(s.FilesWith(".damaged-").empty()) << "moved aside";
    auto p = Preferences::Open(s.store());
    EXPECT_EQ(p->GetInt("coins"), 500);
    EXPECT_EQ(p->Describe("Level"), c.level);
    if (std::string(c.level).starts_with("x'")) {
      EXPECT_EQ(p->KindOf("Level"), PreferenceKind::Bytes);
      EXPECT_EQ(p->GetInt("Level", -1), -1);
      EXPECT_EQ(p->Snapshot()["Level"], c.level);
      EXPECT_EQ(StoredSql(s.store(), "Level"), "X'01FF'") << "the bytes were written over";
    }
    p.reset();
    EXPECT_EQ(QueryOne(s.store(), "PRAGMA application_id"), std::to_string(0x46577950))
        << "stamped as ours";
  }
}

// A home folder (or a data folder) elsewhere behind a link is common: the path to the folder is
// followed, only the store's own files are never links.
TEST(Preferences, LinksOnTheWayToTheFolderAreFollowed) {
  struct Case {
    const char* what;
    const char* link;    // made in the scratch folder, to `target`
    const char* target;  // under the scratch folder
    const char* store;   // the store as opened, under the scratch folder
  };
  const Case cases[] = {
      {"a linked folder", "linked", "real/data", "linked/preferences.sqlite"},
      {"a linked parent", "home", "real", "home/data/preferences.sqlite"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch s;
    const auto real = PreferencesFileIn(s.dir() / "real" / "data");
    {
      auto p = Preferences::Open(real);
      p->SetInt("Level", 3);
      p->SetString("data_center", R"({"keys":["Money"],"values":[500]})");
      ASSERT_TRUE(p->Flush().ok());
    }
    std::filesystem::create_directory_symlink(s.dir() / c.target, s.dir() / c.link);
    {
      LogCapture quiet;
      auto p = Preferences::Open(s.dir() / c.store);
      ASSERT_TRUE(p->persistent()) << p->saveProblem();
      EXPECT_EQ(p->GetInt("Level"), 3);
      EXPECT_EQ(p->GetString("data_center"), R"({"keys":["Money"],"values":[500]})");
      EXPECT_EQ(p->file(), std::filesystem::canonical(real));
      p->SetInt("Level", 4);
      EXPECT_TRUE(p->Flush().ok());
    }
    EXPECT_EQ(Preferences::Open(real)->GetInt("Level"), 4);
  }
}

// A read of a read-only store must not leave SQLite's -shm read-only behind it, and one left so by
// an earlier version must not keep a writable store from saving.
TEST(Preferences, AReadOnlyStoreSavesAgainOnceItIsWritable) {
  struct Case {
    const char* what;
    std::function<std::string(const std::filesystem::path& store)> run;  // as the files' owner
  };
  const Case cases[] = {
      {"made writable during the run",
       [](const auto& f) {
         ::chmod(f.c_str(), 0444);
         auto p = Preferences::Open(f);
         std::string out = Report(*p);
         for (const char* side : {"-wal", "-shm"}) {
           struct stat st {};
           if (::stat((f.string() + side).c_str(), &st) == 0 && (st.st_mode & 0200) == 0)
             out += std::string("; a read-only ") + side + " left";
         }
         ::chmod(f.c_str(), 0600);
         p->SetInt("Level", 8);
         out += p->Flush().ok() ? "; saved" : "; not saved: " + p->saveProblem();
         return out;
       }},
      {"a read-only -shm left by an earlier run",
       [](const auto& f) {
         const std::string shm = f.string() + "-shm";
         std::ofstream(shm, std::ios::binary) << std::string(32768, '\0');
         ::chmod(shm.c_str(), 0444);
         auto p = Preferences::Open(f);
         const std::string seen = Report(*p);
         p->SetInt("Level", 8);
         return seen + (p->Flush().ok() ? "; saved" : "; not saved: " + p->saveProblem());
       }},
  };
  const std::string expected[] = {
      "level 7; not saving; notice once: the save file is read-only; saved",
      "level 7; saving; notice none; saved"};
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].what);
    Scratch s;
    {
      auto p = Preferences::Open(s.store());
      p->SetInt("Level", 7);
      ASSERT_TRUE(p->Flush().ok());
    }
    const std::string result = InChild([&] {
      LogCapture quiet;
      BecomeTheOwnerOf(s.store().parent_path());
      std::string out = cases[i].run(s.store());
      // The next run saves too.
      auto p = Preferences::Open(s.store());
      p->SetInt("Level", 9);
      out += p->Flush().ok() ? "; the next run saves" : "; the next run not: " + p->saveProblem();
      return out;
    });
    EXPECT_EQ(result, expected[i] + "; the next run saves");
    EXPECT_EQ(StoredSql(s.store(), "Level"), "9");
  }
}

// Another program holding the store's write lock (a backup, an editor) never stops a frame: the
// flush gives up at once, the change is kept, and it is saved in the first frame after the lock
// goes, with no new write and nothing of the other program's commit lost.
TEST(Preferences, AStoreInUseIsNotWaitedForAndIsSavedOnceFree) {
  Scratch s;
  test::TestWorld w;
  auto& p =
      static_cast<Preferences&>(w.engine().AddModule(Preferences::Open(s.store(), &w.engine())));
  p.SetInt("Level", 1);
  w.Run(1);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(s.store().c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO prefs VALUES('other', 1);", nullptr,
                         nullptr, nullptr),
            SQLITE_OK);
  LogCapture log;
  p.SetInt("Level", 2);
  w.Run(3);
  EXPECT_TRUE(p.dirty());
  EXPECT_EQ(p.saveProblem(), "the save file is in use by another program");
  ASSERT_TRUE(p.Journal());
  EXPECT_EQ(p.Journal()->busyWaitMs, 0) << "a frame would wait for the lock";
  EXPECT_EQ(std::count_if(log.lines().begin(), log.lines().end(),
                          [](const std::string& l) {
                            return l.find("the flush failed") != std::string::npos;
                          }),
            1)
      << "said once, not at every try";
  ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  w.Run(1);
  EXPECT_FALSE(p.dirty());
  EXPECT_EQ(p.saveProblem(), "");
  EXPECT_EQ(StoredSql(s.store(), "Level"), "2");
  EXPECT_EQ(StoredSql(s.store(), "other"), "1");
}

// Phones lose power: every flush that returned must survive it. WAL with synchronous=FULL syncs
// the log at each commit (NORMAL would not, and could lose the last flushes); a store left in
// another journal mode is switched.
TEST(Preferences, CommitsAreSyncedToTheDisk) {
  Scratch s;
  Preferences::Open(s.store())->SetInt("Level", 2);
  Sql(s.store(), "PRAGMA journal_mode=DELETE");
  auto p = Preferences::Open(s.store());
  const auto settings = p->Journal();
  ASSERT_TRUE(settings);
  EXPECT_EQ(settings->mode, "wal");
  EXPECT_EQ(settings->synchronous, 2) << "FULL";
  EXPECT_FALSE(Preferences::InMemory()->Journal());
}

TEST(Preferences, TwoDamagedFilesInOneSecondKeepBoth) {
  Scratch s;
  std::filesystem::create_directories(s.store().parent_path());
  LogCapture log;
  for (const char* junk : {"first junk", "second junk"}) {
    // The first round leaves a new store behind. It is removed with its side files, so the second
    // junk file stands alone. In the first round there is nothing to remove, which is not an
    // error.
    std::filesystem::remove(s.store());
    std::filesystem::remove(s.store().string() + "-wal");
    std::filesystem::remove(s.store().string() + "-shm");
    std::ofstream(s.store(), std::ios::binary) << junk;
    (void)Preferences::Open(s.store());
  }
  // The second file moved aside must get a name of its own; reusing the first one's would
  // overwrite it and leave one.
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
  // The store is still open here, so side files present beside the database are matched by the
  // same name and checked too.
  for (const auto& f : s.FilesWith("preferences.sqlite")) {
    SCOPED_TRACE(f.string());
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    // The mask covers the bits for group and others, all of which must be off. The owner's bits
    // are left open.
    EXPECT_EQ(st.st_mode & 0077, 0u);
  }
}

TEST(Preferences, ImpossibleFolderKeepsValuesInMemoryAndSaysSo) {
  Scratch s;
  std::filesystem::create_directories(s.dir());
  // A plain file takes the folder's name, so the data folder can't be made.
  std::ofstream(s.dir() / "data") << "a file where the folder should be";
  LogCapture log;
  auto p = Preferences::Open(s.store());
  EXPECT_FALSE(p->persistent());
  EXPECT_TRUE(log.Contains("not a folder"));
  EXPECT_NE(p->saveProblem(), "");
  p->SetInt("still", 2);
  EXPECT_EQ(p->GetInt("still"), 2);
  // The value is readable in memory, but Flush must not claim success, since nothing reached a
  // disk.
  EXPECT_FALSE(p->Flush().ok());
  EXPECT_EQ(Slurp(s.dir() / "data"), "a file where the folder should be");
}

// A store that cannot be used now (not the file's fault) is never moved aside nor written over:
// the game plays on from what it could read, says why once, and the file keeps its values.
TEST(Preferences, UnavailableStoreIsLeftAsItWasAndThePlayerIsTold) {
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path& store)> trouble;  // in the child
    const char* expected;
  };
  const Case cases[] = {
      {"read-only", LoseWriteAccess,
       "level 7; not saving; notice once: the save file is read-only"},
      {"the disk full at start", [](const auto& f) { FillTheDisk(f, 0); },
       "level 7; not saving; notice once: the disk is full"},
      {"locked by another program",
       [](const auto& f) {
         // Another connection takes the file for itself, as a backup tool or an editor may.
         sqlite3* other = nullptr;
         sqlite3_open(f.c_str(), &other);
         // The connection is never closed here, so its lock lasts until the child process ends.
         // The store can't even read, which is why level 0 is expected.
         sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr,
                      nullptr);
       },
       "level 0; not saving; notice once: the save file is in use by another program"},
      {"a symbolic link",
       [](const auto& f) {
         // Two levels above the store is the scratch folder itself, so the real file ends up
         // outside the data folder, at the path the parent looks for below.
         const auto target = f.parent_path().parent_path() / "elsewhere.sqlite";
         std::filesystem::rename(f, target);
         ::chmod(target.c_str(), 0640);
         std::filesystem::create_symlink(target, f);
       },
       "level 0; not saving; notice once: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch s;
    {
      // A healthy store holding 7 is written and closed before the trouble starts. Every later
      // check measures against that value.
      auto p = Preferences::Open(s.store());
      p->SetInt("Level", 7);
      ASSERT_TRUE(p->Flush().ok());
    }
    const auto real = s.dir() / "elsewhere.sqlite";
    const std::string result = InChild([&] {
      LogCapture quiet;
      // The trouble comes before opening, and in the child, so lost rights, limits and locks
      // disappear with that process.
      c.trouble(s.store());
      auto p = Preferences::Open(s.store());
      const std::string seen = Report(*p);
      p->SetInt("Level", 8);
      const bool saved = p->Flush().ok();
      // Left unflushed, so closing the store at the end of the lambda tries to write once more.
      // That attempt must not reach the file either.
      p->SetInt("Level", 9);
      return seen + (saved ? "; a write went through" : "");
    });
    // Just the beginning is compared, as the wording of the link's notice is left open. Whether a
    // write got in is decided below from the file itself.
    EXPECT_EQ(result.substr(0, std::string(c.expected).size()), c.expected) << result;
    ::chmod(s.store().parent_path().c_str(), 0700);
    // The moved file exists in the link case alone, and there it is the one to examine rather than
    // the link.
    const bool linked = std::filesystem::exists(real);
    const auto stored = linked ? real : s.store();
    struct stat st {};
    ASSERT_EQ(::stat(stored.c_str(), &st), 0);
    if (linked) {
      // Making the store private must not work through a link: the mode 0640 given to the target
      // has to remain.
      EXPECT_EQ(st.st_mode & 0777, 0640u) << "the link's target was changed";
    }
    ::chmod(stored.c_str(), 0600);
    EXPECT_TRUE(s.FilesWith(".damaged-").empty()) << "moved aside";
    LogCapture quiet;
    sqlite3* db = nullptr;
    // Read with SQLite directly, so the result does not depend on the code being tested.
    ASSERT_EQ(sqlite3_open_v2(stored.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'Level'", -1, &q, nullptr);
    ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
    // 8 would mean that the flush got through, 9 that closing did.
    EXPECT_EQ(sqlite3_column_int(q, 0), 7) << "the file was written";
    sqlite3_finalize(q);
    sqlite3_close(db);
  }
}

// The disk fills in the middle of a run: the flush fails and says so once, the values stay, and
// the next write after space comes back saves them all.
TEST(Preferences, FullDiskAtAFlushKeepsTheChangesForTheNextOne) {
  Scratch s;
  {
    auto p = Preferences::Open(s.store());
    p->SetInt("Level", 3);
    ASSERT_TRUE(p->Flush().ok());
  }
  const std::string big(200000, 'x');  // many pages: the write-ahead log must grow
  const std::string result = InChild([&] {
    LogCapture quiet;
    auto p = Preferences::Open(s.store());
    // The limit is set after opening, so the store starts out fine. The slack of 4096 bytes is far
    // less than the 200000 the next value needs.
    FillTheDisk(s.store(), 4096);
    p->SetString("big", big);
    p->SetInt("Level", 4);
    std::string out = p->Flush().ok() ? "saved while full; " : "";
    // Level 4 is read from memory. The store still counts as saving, since a failed flush is not a
    // reason to give up the file.
    out += Report(*p);
    p->SetInt("Level", 5);
    out += p->Flush().ok() ? "; saved while full" : "";
    FreeTheDisk();
    // No retry of the old changes is asked for: the flush after this write has to carry the big
    // string along as well.
    p->SetInt("Level", 6);
    out += p->Flush().ok() ? "; saved after" : "; not saved after";
    return out + "; problem '" + p->saveProblem() + "'";
  });
  // The second failure leaves no text, because both flushes during the shortage must fail. The
  // empty problem at the end shows that a success clears it.
  EXPECT_EQ(result, "level 4; saving; notice once: the disk is full; saved after; problem ''");
  auto p = Preferences::Open(s.store());
  EXPECT_EQ(p->GetInt("Level"), 6);
  EXPECT_EQ(p->GetString("big"), big);
  EXPECT_TRUE(s.FilesWith(".damaged-").empty());
}

// Progress reaches the disk within the frame that makes it, without anyone calling Flush.
TEST(Preferences, WritesAreFlushedAtTheEndOfTheirFrame) {
  // Declared before the world, so it is destroyed after it, and the store closes before its folder
  // is removed.
  Scratch s;
  test::TestWorld w;
  auto& p =
      static_cast<Preferences&>(w.engine().AddModule(Preferences::Open(s.store(), &w.engine())));
  w.Run(1);
  p.SetInt("Level", 2);
  EXPECT_TRUE(p.dirty());
  w.Run(1);
  EXPECT_FALSE(p.dirty());
  // A separate connection reads the file while the store is still open, so the value can't have
  // got there through closing.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(s.store().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* q = nullptr;
  sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'Level'", -1, &q, nullptr);
  ASSERT_EQ(sqlite3_step(q), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(q, 0), 2);
  sqlite3_finalize(q);
  sqlite3_close(db);
}

TEST(DataFolder, OneCopyHoldsItNewFoldersArePrivateExistingOnesKeepTheirMode) {
  Scratch s;
  const auto shared = s.dir() / "shared";
  std::filesystem::create_directories(shared);
  ::chmod(shared.c_str(), 01777);
  // Two missing levels are made in one call, and both must come out private, not just the last.
  ASSERT_TRUE(MakeDataFolder(shared / "a" / "b").ok());
  struct stat st {};
  for (const auto& [dir, mode] : {std::pair{shared, 01777u}, std::pair{shared / "a", 0700u},
                                  std::pair{shared / "a" / "b", 0700u}}) {
    SCOPED_TRACE(dir.string());
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    // The wider mask includes the sticky bit, so the folder that existed before is checked for its
    // full mode 01777.
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
  Result<std::unique_ptr<DataFolderLock>> first = DataFolderLock::Acquire(shared);
  ASSERT_TRUE(first.ok()) << first.message();
  // The second attempt comes from another process, as a second copy of the game would.
  const std::string second = InChild([&] {
    const auto again = DataFolderLock::Acquire(shared);
    return again.ok() ? std::string("locked twice") : again.message();
  });
  EXPECT_NE(second.find("another copy of the game is running"), std::string::npos) << second;
  // This destroys the lock object, not just the test's view of it, which releases the folder. The
  // child below must then get it.
  first->reset();
  EXPECT_EQ(InChild([&] {
              const auto again = DataFolderLock::Acquire(shared);
              return again.ok() ? std::string("free") : again.message();
            }),
            "free");
}

// Only a lock held by another copy keeps the game from starting: a folder the player made
// read-only is locked all the same, with or without a lock file, and plays on unsaved.
TEST(DataFolder, AReadOnlyFolderIsLockedAllTheSame) {
  for (const bool lockFile : {false, true}) {
    SCOPED_TRACE(lockFile ? "a lock file we may not write" : "no lock file");
    Scratch s;
    const auto folder = s.dir() / "readonly";
    std::filesystem::create_directories(folder);
    if (lockFile) std::ofstream(folder / "fuseway.lock") << "";
    ::chmod((folder / "fuseway.lock").c_str(), 0444);
    ::chmod(folder.c_str(), 0555);
    ::chmod(s.dir().c_str(), 0755);
    const std::string result = InChild([&] {
      if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
        return std::string("no nobody");
      LogCapture quiet;
      auto first = DataFolderLock::Acquire(folder);
      if (!first.ok()) return "first: " + first.message();
      return "first: locked; second: " + InChild([&] {
               const auto again = DataFolderLock::Acquire(folder);
               return again.ok() ? std::string("locked twice") : again.message();
             });
    });
    EXPECT_EQ(result.substr(0, 58), "first: locked; second: data: another copy of the game is r")
        << result;
    EXPECT_EQ(std::filesystem::exists(folder / "fuseway.lock"), lockFile);
    ::chmod(folder.c_str(), 0700);
  }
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
  // DeleteAll is reported key by key, for the keys still present. The coins key is already gone
  // and must not be reported again.
  p->DeleteAll();
  // A null stands for a deletion. Widening 0.1f to double gives about 0.10000000149, yet the
  // report is compared with 0.1.
  const std::vector<std::pair<std::string, Json>> expected = {
      {"coins", 3},       {"name", "Ada"},   {"volume", 0.1},
      {"coins", nullptr}, {"name", nullptr}, {"volume", nullptr}};
  EXPECT_EQ(seen, expected);
}

TEST(LogFile, KeepsTwoFilesOfAtMostTheLimitAndNeverFollowsALink) {
  Scratch s;
  std::filesystem::create_directories(s.dir());
  const auto file = s.dir() / "fuseway.log";
  {
    LogCapture quiet;
    auto log = LogFile::Open(file, 1000);
    // A line has at least 46 bytes, so a hundred come to over 4600. Two files of 1000 can't hold
    // that, and the oldest lines have to be dropped.
    for (int i = 0; i < 100; ++i) Log::Info("line " + std::to_string(i) + std::string(40, '.'));
    // Neither byte is valid UTF-8 here: 0xff never is, and 0xc3 needs a continuation byte but is
    // followed by a bracket. Each becomes one replacement character and the bracket stays.
    Log::Info("bad bytes \xff\xc3(");
  }
  EXPECT_LE(std::filesystem::file_size(file), 1000u);
  EXPECT_LE(std::filesystem::file_size(file.string() + ".1"), 1000u);
  EXPECT_FALSE(std::filesystem::exists(file.string() + ".2"));
  // The newest lines belong in the main file and the older ones in the file ending in .1.
  EXPECT_NE(Slurp(file).find("line 99"), std::string::npos);
  EXPECT_NE(Slurp(file).find("bad bytes \uFFFD\uFFFD("), std::string::npos) << Slurp(file);

  const auto target = s.dir() / "target.txt";
  std::ofstream(target) << "not a log";
  ::chmod(target.c_str(), 0644);
  const auto link = s.dir() / "linked.log";
  std::filesystem::create_symlink(target, link);
  LogCapture log;
  const Result<std::unique_ptr<LogFile>> refused = LogFile::Open(link);
  EXPECT_FALSE(refused.ok());
  EXPECT_NE(refused.message().find("symbolic link"), std::string::npos) << refused.message();
  // Logged after the refusal, so a log that had attached itself to the link anyway would show up
  // in the target.
  Log::Info("not for the target");
  EXPECT_EQ(Slurp(target), "not a log");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST(LogFile, AppendsEveryLineWithItsTime) {
  Scratch s;
  std::filesystem::create_directories(s.dir());
  const auto file = s.dir() / "fuseway.log";
  // An earlier run's text must survive, so opening has to append and not truncate.
  std::ofstream(file) << "from an earlier run\n";
  {
    LogCapture quiet;
    auto log = LogFile::Open(file);
    ASSERT_TRUE(log.ok()) << log.message();
    Log::Info("one");
    Log::Error("two");
  }
  {
    LogCapture quiet;
    // The log file was closed with the block above, so it must have stopped listening to the
    // logger by now.
    Log::Info("after closing: not in the file");
  }
  const std::string text = Slurp(file);
  EXPECT_EQ(text.find("from an earlier run\n"), 0u);
  // The Z ends the time stamp. Plain information carries no level word, while errors have one
  // before the text.
  EXPECT_NE(text.find("Z one\n"), std::string::npos);
  EXPECT_NE(text.find("Z error: two\n"), std::string::npos);
  EXPECT_EQ(text.find("after closing"), std::string::npos);
  // One old line and two new ones, so nothing is written twice and opening adds no line of its
  // own.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
}

}  // namespace
}  // namespace fw
