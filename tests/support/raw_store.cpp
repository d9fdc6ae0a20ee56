/*
 * Edits one stored value over a SQLite connection opened and closed within the call, returning any
 * failure as text.
 */
#include "support/raw_store.h"

#include <sqlite3.h>

namespace fw::test {

std::string OverwriteStoredValue(const std::filesystem::path& store, const std::string& key,
                                 const std::string& sqlValue) {
  sqlite3* db = nullptr;
  std::string error;
  // Without SQLITE_OPEN_CREATE, a missing store is an error, not a new empty file.
  if (sqlite3_open_v2(store.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    error = std::string("cannot open: ") + sqlite3_errmsg(db);
  } else {
    // %Q quotes and escapes the key; %s pastes sqlValue raw, so 'ten' must bring its own quotes.
    char* text = sqlite3_mprintf("UPDATE prefs SET value = %s WHERE key = %Q", sqlValue.c_str(),
                                 key.c_str());
    char* message = nullptr;
    if (sqlite3_exec(db, text, nullptr, nullptr, &message) != SQLITE_OK)
      error = message ? message : "failed";
    sqlite3_free(message);
    sqlite3_free(text);
  }
  // A failed open usually still leaves a handle to release.
  sqlite3_close(db);
  return error;
}

}  // namespace fw::test
