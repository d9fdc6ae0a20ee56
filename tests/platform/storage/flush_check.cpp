// Checks a store left by a killed flush loop: the database is whole, and it holds the values of
// one complete flush, the last one reported or the one after it (committed, not yet reported).
// Prints the counter found, from which the next round goes on.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

std::optional<std::string> Value(sqlite3* db, const char* key) {
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT CAST(value AS TEXT) FROM prefs WHERE key = ?1", -1, &stmt,
                     nullptr);
  sqlite3_bind_text(stmt, 1, key, -1, SQLITE_STATIC);
  std::optional<std::string> out;
  if (sqlite3_step(stmt) == SQLITE_ROW)
    out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  sqlite3_finalize(stmt);
  return out;
}

int Fail(const std::string& why) {
  std::fprintf(stderr, "flush_check: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Fail("usage: flush_check STORE LAST_REPORTED");
  const long reported = std::strtol(argv[2], nullptr, 10);
  if (FILE* f = std::fopen(argv[1], "rb")) {
    std::fclose(f);
  } else {
    // Killed before the store file was even made (a slow start under load): nothing to check.
    if (reported != 0)
      return Fail("the store is gone, but " + std::to_string(reported) + " was reported");
    std::printf("0\n");
    return 0;
  }
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    return Fail(std::string("cannot open: ") + sqlite3_errmsg(db));
  sqlite3_stmt* stmt = nullptr;
  std::string check = "no answer";
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW)
    check = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  sqlite3_finalize(stmt);
  if (check != "ok") return Fail("integrity check: " + check);

  const auto counter = Value(db, "counter");
  const auto text = Value(db, "text");
  const auto odd = Value(db, "odd");
  sqlite3_close(db);
  if (!counter) {
    // Killed before the first flush ever finished: an empty store is right.
    if (reported != 0 || text)
      return Fail("no counter, but " + std::to_string(reported) + " was reported");
    std::printf("0\n");
    return 0;
  }
  const long n = std::strtol(counter->c_str(), nullptr, 10);
  if (n != reported && n != reported + 1)
    return Fail("counter " + *counter + ", but the last reported flush was " +
                std::to_string(reported));
  const std::string expected =
      "round " + std::to_string(n) + " " + std::string(6000, static_cast<char>('a' + n % 26));
  if (!text || *text != expected)
    return Fail("the text is not the one flushed with counter " + *counter);
  if ((n % 7 == 0) != !odd || (odd && *odd != *counter))
    return Fail("'odd' does not match counter " + *counter);
  std::printf("%ld\n", n);
  return 0;
}
