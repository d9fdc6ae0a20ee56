// What makes a level playable, in one place: the rules the runner, the bombs, the walls and the
// finish rely on, checked on a level as the game builds it. `fuseway check` and the layout tests
// both ask this code, so a level that passes one passes the other. Every problem names the file a
// designer opens, the object path inside it and what to change there.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core.h"

namespace fuseway {

class GameData;

namespace level_check {

struct Problem {
  std::string file;    // the file to change, as a path a designer can open
  std::string object;  // the object's path inside that file; empty for the file as a whole
  std::string change;  // what is wrong and what to do about it

  /// "file: object 'path': change" (or "file: change").
  std::string Line() const;
};

/// One level as the play scene lists it.
struct LevelEntry {
  int number = 0;            // its level number (its place in GameScene.levels), 0 when unlisted
  std::string name;          // the scene's name for it ("Level5")
  std::string templatePath;  // its level file as a resource path ("Levels/Level05")
};

/// The play scene's levels in play order (GameScene.levels resolved to the lazy entries under
/// "Scene"), read from the scene file. Problems of the list itself (duplicate names, listed roots
/// that are not level files, level files under Levels/ nobody lists) go to `problems`.
std::vector<LevelEntry> ListLevels(const std::filesystem::path& assetsDir, const std::string& scene,
                                   std::vector<Problem>& problems);

/// The resource path of a level file ("Levels/Level05" for assets/resources/Levels/Level05.json);
/// an error when the file is not under the assets' resources/ folder, where the parts it is made
/// of live.
fw::Result<std::string> LevelTemplateOf(const std::filesystem::path& assetsDir,
                                        const std::filesystem::path& file);

/// Checks one built level root: `root` is the level as the game builds it (a built lazy instance
/// or the template itself), `entry` says where it comes from, `table` is the loaded level table.
std::vector<Problem> CheckLevel(fw::Engine& engine, fw::GameObject& root, const LevelEntry& entry,
                                const GameData& table);

/// The problems of a level file's text alone, found before it is built: inner paths that still
/// name another level's root (left over from a copy), a root name that is not the scene's.
std::vector<Problem> CheckLevelText(const std::filesystem::path& assetsDir,
                                    const LevelEntry& entry);

/// Why the level file at `templatePath` (a resource path) is no level at all, or empty when it is
/// one: its root is not a level root ("LevelN"), or it holds no object.
std::string NotALevel(const std::filesystem::path& assetsDir, const std::string& templatePath);

/// A file path for messages: relative to the working folder when it lies below it.
std::string Shown(const std::filesystem::path& file);

}  // namespace level_check

}  // namespace fuseway
