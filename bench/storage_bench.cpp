// The cost of a durable preference flush, and what the other journal settings would cost, so the
// store's choice (WAL, synchronous=FULL) is made on numbers. The files live on the build's disk,
// not in memory, since a flush is mostly the fsync.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "platform/core/log.h"
#include "platform/storage/storage.h"

namespace {

std::filesystem::path ScratchDir(const char* name) {
  auto dir = std::filesystem::current_path() /
             ("bench-" + std::string(name) + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  return dir;
}

void BM_FlushOneInt(benchmark::State& state) {
  const auto dir = ScratchDir("prefs");
  {
    fw::Log::SetQuiet(true);
    auto prefs = fw::Preferences::Open(fw::PreferencesFileIn(dir));
    fw::Log::SetQuiet(false);
    int i = 0;
    for (auto _ : state) {
      prefs->SetInt("coins", ++i);
      if (!prefs->Flush().ok()) state.SkipWithError("flush failed");
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FlushOneInt)->Iterations(1000)->UseRealTime()->Unit(benchmark::kMicrosecond);

// The same one-int commit straight through SQLite under other settings, for comparison.
void BM_RawCommit(benchmark::State& state, const char* journal, const char* synchronous) {
  const auto dir = ScratchDir(journal);
  std::filesystem::create_directories(dir);
  sqlite3* db = nullptr;
  sqlite3_open((dir / "raw.sqlite").c_str(), &db);
  sqlite3_exec(db, (std::string("PRAGMA journal_mode=") + journal).c_str(), nullptr, nullptr,
               nullptr);
  sqlite3_exec(db, (std::string("PRAGMA synchronous=") + synchronous).c_str(), nullptr, nullptr,
               nullptr);
  sqlite3_exec(db,
               "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* put = nullptr;
  sqlite3_prepare_v2(
      db,
      "INSERT INTO prefs VALUES('coins', ?1) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
      -1, &put, nullptr);
  int i = 0;
  for (auto _ : state) {
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_bind_int(put, 1, ++i);
    sqlite3_step(put);
    sqlite3_reset(put);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  sqlite3_finalize(put);
  sqlite3_close(db);
  std::filesystem::remove_all(dir);
}
BENCHMARK_CAPTURE(BM_RawCommit, wal_full, "WAL", "FULL")
    ->Iterations(1000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RawCommit, wal_normal, "WAL", "NORMAL")
    ->Iterations(1000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RawCommit, delete_full, "DELETE", "FULL")
    ->Iterations(1000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RawCommit, truncate_full, "TRUNCATE", "FULL")
    ->Iterations(1000)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
