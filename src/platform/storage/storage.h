// Player data on disk: the preference store, the log file beside it, and the lock that keeps the
// data folder to one running copy of the game.
//
// Preferences are ints, floats and strings by key. Reads and writes go to memory at once; Flush
// writes every change since the last flush to the store file in one durable SQLite transaction,
// so a process killed at any moment leaves the values of the last completed flush. As an engine
// module the store also flushes at the end of every frame in which something was written, so no
// write waits longer than its own frame to reach the disk. Keys and values are always bound
// parameters, never part of the SQL text.
//
// What happens to a store file that cannot be used depends on why:
// - Damaged (SQLite reports it corrupt or not a database, the integrity check fails, or it is
//   another program's database): it is never written over but renamed beside itself
//   ("preferences.sqlite.damaged-<time>"), the move is logged, a fresh store starts, and
//   TakeMovedAsideNotice() says where the old file went, for the player to be told. A file that
//   is ours but not quite as we write it (our table without our application id, our id without
//   the table) is repaired instead, and a BLOB value is kept and written back as it is.
// - Unavailable (locked by another program, read-only, on a full disk, not openable): nothing is
//   moved and nothing is written over. The game plays on from the values that could be read (or
//   the defaults), and each later write tries again to save; a write goes through only if the
//   file still holds exactly what was read at start, so a store that lost values is never written
//   over one that has them. A store whose values could not be read at all is not written this run.
// - A symbolic link in the place of the store or of SQLite's files beside it is not followed:
//   nothing outside the folder is touched. Links on the way to the folder are followed (the
//   folder is resolved once when the store opens), as a home folder elsewhere is common.
// In each case saveProblem() says why progress is not being saved, for the player to be told.
//
// No flush waits for another program's lock: a frame may be waiting on it. A store in use fails
// the flush at once, keeps the changes, and is tried again at the end of every frame until they
// are in; only opening and the last flush at exit wait (2 s) for a short transaction to end.
//
// Journal mode WAL with synchronous=FULL: a commit appends to the write-ahead log and syncs that
// one file, which makes the flush durable against power loss at one fsync per flush. The rollback
// journal needs several syncs per commit (the journal, then the database) for the same guarantee;
// synchronous=NORMAL under WAL would be cheaper still but can lose the last flushes on power loss,
// which a phone's battery makes an everyday event. Journal() reports the settings in use.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/core/engine.h"
#include "platform/core/result.h"

namespace fw {

/// What a preference key holds. Bytes: a BLOB put there by another tool, kept and written back
/// as it is; no Get reads it, Describe shows it in hex.
enum class PreferenceKind { None, Int, Float, String, Bytes };

class Preferences final : public EngineModule {
 public:
  /// Opens the store at `given` (creating it, and its folder if missing, for the user only; the
  /// folder resolved once, file() says where it is then). Writes are reported to `engine`, when
  /// given, for traces. Never fails: see the header comment.
  static std::unique_ptr<Preferences> Open(const std::filesystem::path& given,
                                           Engine* engine = nullptr);
  /// A store without a file, for tests and tools; Flush succeeds and keeps nothing.
  static std::unique_ptr<Preferences> InMemory(Engine* engine = nullptr);
  /// The store the app installed in this engine; without one (no InstallStorage) a fatal error
  /// naming it.
  static Preferences& Of(Engine& engine);

  ~Preferences() override;
  Preferences(const Preferences&) = delete;
  Preferences& operator=(const Preferences&) = delete;

  /// The int at `key`, or `defaultValue` when there is none or it holds another kind of value.
  /// A stored number beyond 32 bits reads as the nearest 32-bit value (GetInt64 has it whole).
  int GetInt(std::string_view key, int defaultValue = 0) const;
  /// The whole stored integer; false when there is none or the key holds another kind of value.
  bool GetInt64(std::string_view key, int64_t& out) const;
  /// The stored value as text whatever its kind (numbers in decimal, bytes as x'0A1B'); empty
  /// when there is none.
  std::string Describe(std::string_view key) const;
  PreferenceKind KindOf(std::string_view key) const;
  float GetFloat(std::string_view key, float defaultValue = 0) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);
  bool HasKey(std::string_view key) const;
  /// Every stored value by key (ints and floats as numbers), as a recorded run keeps its start.
  Json Snapshot() const;
  void DeleteKey(std::string_view key);
  void DeleteAll();
  /// Writes every change since the last flush in one durable commit. On failure (logged, and in
  /// saveProblem()) the changes stay pending for the next flush.
  Status Flush();
  /// The end of the frame: flushes when something was written since the last attempt.
  void FrameEnded(Engine& engine) override;

  /// Flushes whose changes reached the file in this run. A host that keeps a copy of the data
  /// folder elsewhere (the browser build's IndexedDB) copies it again whenever this grows.
  uint64_t commits() const { return commits_; }
  /// The store file; empty for a store in memory.
  const std::filesystem::path& file() const { return file_; }
  /// False when values live in memory only (InMemory, or a store file that cannot be written).
  bool persistent() const;
  /// Changes not yet flushed.
  bool dirty() const { return clearAll_ || !pending_.empty(); }
  /// Why changes are not reaching the disk ("the disk is full"); empty while they are.
  const std::string& saveProblem() const { return problem_; }
  /// The save problem the first time it is asked for in this run, for telling the player once.
  std::optional<std::string> TakeSaveProblemNotice();
  /// Where a damaged store was moved aside at opening, the first time it is asked for, for
  /// telling the player once that progress starts afresh and where the old file is.
  std::optional<std::filesystem::path> TakeMovedAsideNotice();

  /// How commits reach the disk: SQLite's journal_mode ("wal") and synchronous level (2, FULL:
  /// each commit syncs the log, so a power cut keeps every flush that returned), and how long
  /// a commit waits for another program's lock (0: a frame may be waiting on it).
  struct JournalSettings {
    std::string mode;
    int synchronous = -1;
    int busyWaitMs = -1;
  };
  /// The open file's settings; nullopt without a writable file.
  std::optional<JournalSettings> Journal() const;

 private:
  struct Bytes {
    std::string bytes;
    bool operator==(const Bytes&) const = default;
  };
  // In the order of PreferenceKind after None.
  using Value = std::variant<int64_t, double, std::string, Bytes>;
  using Values = std::map<std::string, Value, std::less<>>;
  struct Database;

  explicit Preferences(Engine* engine);
  void Write(std::string_view key, Value value);
  /// The value as a trace and a recorded run's start show it.
  static Json Shown(const Value& value);
  void Notify(const std::string& key, const Json& value);
  /// Plays on without a writable file; `read` holds what could be read (nullopt: nothing).
  void RunUnsaved(const std::string& reason, std::optional<Values> read);
  /// Tries to open the file for writing again; true when it can be written as it was read.
  bool Reopen();
  void SetProblem(const std::string& reason);

  Engine* engine_;  // not owned; may be null
  std::filesystem::path file_;
  std::unique_ptr<Database> db_;
  Values values_;
  std::map<std::string, std::optional<Value>, std::less<>> pending_;  // nullopt: deleted
  bool clearAll_ = false;
  bool writtenSinceAttempt_ = false;
  // Without a writable file: the values as read at start, which the file must still hold before
  // anything is written to it; nullopt when they could not be read (nothing is written).
  std::optional<Values> readAtStart_;
  bool unsaved_ = false;
  std::string problem_;
  bool problemNoticed_ = false;
  std::optional<std::filesystem::path> movedAside_;
  uint64_t commits_ = 0;
};

/// Appends every log line, with its UTC time, to a file while alive. The file is opened without
/// following a symbolic link and kept for the user only; past `maxBytes` it is renamed to
/// "<file>.1" (replacing the one before) and a new file starts, so at most two files are kept.
class LogFile {
 public:
  static constexpr int64_t kDefaultMaxBytes = 1 << 20;
  /// Opens `file` for appending; an error says why it cannot be written.
  static Result<std::unique_ptr<LogFile>> Open(const std::filesystem::path& file,
                                               int64_t maxBytes = kDefaultMaxBytes);
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

 private:
  LogFile() = default;
  Status OpenFile();
  void Append(std::string_view text);

  std::filesystem::path file_;
  int64_t maxBytes_ = kDefaultMaxBytes;
  int64_t size_ = 0;
  int fd_ = -1;
  int sink_ = 0;
};

/// Keeps a data folder to one running copy of the game: an exclusive lock on "fuseway.lock" in
/// it, held while the object lives (the system drops it when the process ends, however it ends).
class DataFolderLock {
 public:
  /// The lock; an error only when another copy holds it. A read-only folder is locked all the
  /// same (the folder itself when no lock file can be made); a lock that cannot be taken at all
  /// is logged and the game runs without it.
  static Result<std::unique_ptr<DataFolderLock>> Acquire(const std::filesystem::path& dir);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

 private:
  DataFolderLock() = default;
  int fd_ = -1;
};

/// Creates `dir` and any missing parents, each new one for the user only (0700). A folder that
/// exists already keeps its mode. An error when it cannot be made or is not a folder.
Status MakeDataFolder(const std::filesystem::path& dir);

/// The standard store file name inside a data folder.
inline std::filesystem::path PreferencesFileIn(const std::filesystem::path& dataDir) {
  return dataDir / "preferences.sqlite";
}

/// Registers the storage module's component types (PreferenceCounter).
void RegisterStorageComponents(TypeRegistry& types);

/// Registers the storage component types and adds `store` (Preferences::Open for the app's data
/// folder, Preferences::InMemory for tests and tools) as the engine's preference module.
Preferences& InstallStorage(Engine& engine, std::unique_ptr<Preferences> store);

}  // namespace fw
