// The saved-progress store written as another program would write it, for tests of what the game
// does with values it never wrote itself. The only test code that speaks SQLite; game tests link
// it rather than SQLite.
#pragma once

#include <filesystem>
#include <string>

namespace fw::test {

/// Runs `UPDATE prefs SET value = <sqlValue> WHERE key = <key>` on the store file; `sqlValue` is
/// SQLite text ("12", "'ten'"). Returns SQLite's error message, empty when it succeeded.
std::string OverwriteStoredValue(const std::filesystem::path& store, const std::string& key,
                                 const std::string& sqlValue);

}  // namespace fw::test
