// Player data on disk: the preference store and the log file beside it.
//
// Preferences are ints, floats and strings by key. Reads and writes go to memory at once; Flush
// writes every change since the last flush to the store file in one durable SQLite transaction,
// so a process killed at any moment leaves the values of the last completed flush. Keys and values
// are always bound parameters, never part of the SQL text.
//
// The store file is created readable and writable by the user only. A file that cannot be read
// as a store (garbage, a damaged database, another program's database, no permission) is never
// written over: it is renamed beside itself ("preferences.sqlite.damaged-<time>"), the move is
// logged, and the game starts with a fresh store. If even the rename fails, the store keeps its
// values in memory for this run and says so in the log.
//
// Journal mode WAL with synchronous=FULL: a commit appends to the write-ahead log and syncs that
// one file, which makes the flush durable against power loss at one fsync per flush. The rollback
// journal needs several syncs per commit (the journal, then the database) for the same guarantee;
// synchronous=NORMAL under WAL would be cheaper still but can lose the last flush on power loss.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/core/engine.h"
#include "platform/core/status.h"

namespace fw {

class Preferences final : public EngineModule {
 public:
  /// Opens the store at `file` (creating it and its folder, for the user only). Writes are
  /// reported to `engine`, when given, for traces. Never fails: see the header comment.
  static std::unique_ptr<Preferences> Open(const std::filesystem::path& file,
                                           Engine* engine = nullptr);
  /// A store without a file, for tests and tools; Flush succeeds and keeps nothing.
  static std::unique_ptr<Preferences> InMemory(Engine* engine = nullptr);
  /// The store the app installed in this engine.
  static Preferences& Of(Engine& engine);

  ~Preferences() override;
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  /// The int at `key`, or `defaultValue` when there is none or it holds another kind of value.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);
  void DeleteAll();
  /// Writes every change since the last flush in one durable commit. On failure (logged) the
  /// changes stay pending for the next flush.
  Status Flush();

  /// The store file; empty for a store in memory.
  const std::filesystem::path& file() const { return file_; }
  /// False when values live in memory only (InMemory, or a store file that could not be used).
  bool persistent() const;
  /// Changes not yet flushed.
  bool dirty() const { return clearAll_ || !pending_.empty(); }

 private:
  using Value = std::variant<int64_t, double, std::string>;
  struct Database;

  explicit Preferences(Engine* engine);
  void Write(std::string_view key, Value value);
  void Notify(const std::string& key, const Json& value);

  Engine* engine_;  // not owned; may be null
  std::filesystem::path file_;
  std::unique_ptr<Database> db_;
  std::map<std::string, Value, std::less<>> values_;
  std::map<std::string, std::optional<Value>, std::less<>> pending_;  // nullopt: deleted
  bool clearAll_ = false;
};

/// Appends every log line, with its UTC time, to a file while alive.
class LogFile {
 public:
  /// Opens `file` for appending (created for the user only); nullptr, with a log line saying
  /// why, when it cannot be written.
  static std::unique_ptr<LogFile> Open(const std::filesystem::path& file);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

 private:
  LogFile() = default;
  std::ofstream out_;
  int sink_ = 0;
};

/// The standard store file name inside a data folder.
inline std::filesystem::path PreferencesFileIn(const std::filesystem::path& dataDir) {
  return dataDir / "preferences.sqlite";
}

/// Registers the storage module's component types (PreferenceCounter).
void RegisterStorageComponents(TypeRegistry& types);

}  // namespace fw
