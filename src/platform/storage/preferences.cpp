// The preference store on SQLite: opening (moving aside only what is damaged), the in-memory
// values, and the durable flush.
//
// The file holds one table, prefs(key TEXT PRIMARY KEY, value), and SQLite's application_id names
// it as ours, so another program's database in its place is moved aside rather than adopted. A
// file that holds our table alone but lost its id (an early version, or a hand-made copy) is ours
// too and gets the id back. Each value keeps its SQLite type: INTEGER for ints, REAL for floats,
// TEXT for strings; a BLOB (written by hand or by a tool) is kept as it is and written back.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "platform/core/log.h"
#include "platform/storage/storage.h"

namespace fw {

namespace {

constexpr int32_t kApplicationId = 0x46577950;  // "FWyP"
constexpr int kSchemaVersion = 1;
// Long enough for another program's short transaction (a backup tool copying the file) to end.
// Only opening and the last flush wait: a frame never does, as a store in use is tried again at
// the end of the next frame instead.
constexpr int kBusyWaitAtStartMs = 2000;
constexpr int kBusyWaitAtEndMs = 2000;

/// The damaged-file name for `file`: "<file>.damaged-<UTC time>", with a counter if taken.
std::filesystem::path AsideName(const std::filesystem::path& file) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  const std::string base = file.string() + ".damaged-" + stamp;
  std::filesystem::path name = base;
  for (int i = 2; std::filesystem::exists(name) || std::filesystem::exists(name.string() + "-wal");
       ++i)
    name = base + "-" + std::to_string(i);
  return name;
}

/// Why a store could not be opened: whether the file itself is at fault decides whether it is
/// moved aside (damaged) or left exactly as it is (unavailable for now).
enum class Failure { None, Damaged, Unavailable };

struct Outcome {
  Failure failure = Failure::None;
  std::string message;
  bool ok() const { return failure == Failure::None; }
  static Outcome Ok() { return {}; }
  static Outcome Damaged(std::string m) { return {Failure::Damaged, std::move(m)}; }
  static Outcome Unavailable(std::string m) { return {Failure::Unavailable, std::move(m)}; }
};

/// The player's words for an error that keeps changes off the disk.
std::string Reason(int sqliteCode, int systemErrno, const std::string& message) {
  if (systemErrno == ENOSPC || systemErrno == EFBIG || systemErrno == EDQUOT ||
      (sqliteCode & 0xff) == SQLITE_FULL)
    return "the disk is full";
  if (systemErrno == EROFS || systemErrno == EACCES || systemErrno == EPERM ||
      (sqliteCode & 0xff) == SQLITE_READONLY)
    return "the save file is read-only";
  if ((sqliteCode & 0xff) == SQLITE_BUSY || (sqliteCode & 0xff) == SQLITE_LOCKED)
    return "the save file is in use by another program";
  return message;
}

/// A symbolic link at the store or one of SQLite's files beside it; empty when there is none.
std::string LinkAt(const std::filesystem::path& file) {
  for (const char* side : {"", "-wal", "-shm", "-journal"}) {
    std::string name = file.string() + side;
    struct stat st {};
    if (::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return name;
  }
  return {};
}

/// Gives SQLite's files beside the store (-wal, -shm) mode 0600 where they exist. SQLite makes them
/// with the store's own mode, so a read of a read-only store leaves a read-only -shm behind,
/// which would keep every later write failing once the store itself is writable again. A file we
/// do not own keeps its mode (the change is refused), and a link is never followed.
void SideFilesForTheUser(const std::filesystem::path& file) {
  for (const char* side : {"-wal", "-shm"}) {
    const std::string name = file.string() + side;
    const int fd = ::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0777) != 0600)
      (void)::fchmod(fd, 0600);
    ::close(fd);
  }
}

/// Creates the file, empty, with mode 0600 (never following a link), or tightens an existing one
/// and SQLite's files beside it.
Outcome PrepareFile(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) {
    const int e = errno;
    const std::string m = "cannot open " + file.string() + ": " + std::strerror(e);
    // A folder in the store's place can never become the store; it is kept whole by the move.
    return e == EISDIR ? Outcome::Damaged(m) : Outcome::Unavailable(Reason(0, e, m));
  }
  struct stat st {};
  const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (regular) ::fchmod(fd, 0600);
  ::close(fd);
  if (!regular) return Outcome::Damaged(file.string() + " is not a regular file");
  SideFilesForTheUser(file);
  return Outcome::Ok();
}

/// The hex form SQLite itself shows a BLOB in, x'0A1B'.
std::string HexBlob(const std::string& bytes) {
  std::string out = "x'";
  for (unsigned char c : bytes) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", c);
    out += hex;
  }
  return out + "'";
}

}  // namespace

struct Preferences::Database {
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* remove = nullptr;

  ~Database() {
    sqlite3_finalize(upsert);
    sqlite3_finalize(remove);
    if (db) sqlite3_close_v2(db);
  }

  std::string Error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }
  int Code() const { return db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM; }

  /// The last error, sorted: corrupt and not-a-database are the file's fault; the rest (busy,
  /// locked, read-only, full, input/output) are the machine's, for now.
  Outcome Failed(const std::string& what = {}) const {
    // SQLite keeps the system's error only for some failures; a write past a full disk or a file
    // size limit leaves it in errno, which nothing has touched since the failed call.
    const int errnoNow = errno;
    const int code = Code();
    const std::string m = what.empty() ? Error() : what + ": " + Error();
    if ((code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB)
      return Outcome::Damaged(m);
    const int system = db && sqlite3_system_errno(db) != 0 ? sqlite3_system_errno(db) : errnoNow;
    return Outcome::Unavailable(Reason(code, system, m));
  }

  Outcome Exec(const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return Outcome::Ok();
    return Failed();
  }

  /// The first column of the first row of `sql` as text (pragmas).
  Outcome QueryText(const char* sql, std::string& out) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) return Failed();
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(stmt, 0);
      out = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Failed();
    return Outcome::Ok();
  }

  /// Opens and checks the file, creating the schema in an empty one, and loads every value.
  /// Read-only: nothing is created or changed, and no statements for writing are made.
  /// `asIs`: read-only and without any locking or write-ahead log, as a file on a read-only disk
  /// is read; only right when no -wal file holds anything the database itself does not.
  Outcome Open(const std::filesystem::path& file, Values& values, bool readOnly, int busyMs,
               bool asIs = false) {
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                      SQLITE_OPEN_NOFOLLOW | (asIs ? SQLITE_OPEN_URI : 0);
    const std::string name = asIs ? ImmutableUri(file.string()) : file.string();
    if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) != SQLITE_OK) return Failed();
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, busyMs);
    bool noTable = false;
    if (Outcome o = CheckSchema(file.string(), readOnly, noTable); !o.ok()) return o;
    if (!readOnly) {
      if (Outcome o = UseWriteAheadLog(); !o.ok()) return o;
    }
    if (noTable) return Outcome::Ok();  // read-only, and nothing in it yet to read
    if (Outcome o = LoadValues(file, values); !o.ok()) return o;
    if (readOnly) return Outcome::Ok();
    // From here on a frame may be waiting: a store in use is not waited for but tried again.
    sqlite3_busy_timeout(db, 0);
    return PrepareWrites();
  }

  /// A URI that opens the file as immutable: no locks, no journal, no write-ahead log.
  static std::string ImmutableUri(const std::string& name) {
    std::string uri = "file:";
    for (char c : name) {
      if (c == '%' || c == '?' || c == '#') {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(c));
        uri += hex;
      } else {
        uri += c;
      }
    }
    return uri + "?immutable=1";
  }

  /// Checks the file is whole and ours, creating or repairing the schema unless read-only;
  /// `noTable` says a read-only file has no table to read values from (yet).
  Outcome CheckSchema(const std::string& name, bool readOnly, bool& noTable) {
    // Only reads until the file is known to be ours: another program's database is left as it was.
    std::string check;
    if (Outcome o = QueryText("PRAGMA quick_check", check); !o.ok()) return o;
    if (check != "ok") return Outcome::Damaged("the integrity check failed: " + check);

    std::string app, tables, others, prefsTable, ourColumns;
    if (Outcome o = QueryText("PRAGMA application_id", app); !o.ok()) return o;
    if (Outcome o = QueryText("SELECT count(*) FROM sqlite_schema", tables); !o.ok()) return o;
    if (Outcome o = QueryText("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND "
                              "name NOT LIKE 'sqlite%' AND name <> 'prefs'",
                              others);
        !o.ok())
      return o;
    if (Outcome o =
            QueryText("SELECT count(*) FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'",
                      prefsTable);
        !o.ok())
      return o;
    if (Outcome o = QueryText("SELECT count(*) FROM pragma_table_info('prefs') "
                              "WHERE name IN ('key', 'value')",
                              ourColumns);
        !o.ok())
      return o;
    const bool ours = app == std::to_string(kApplicationId);
    const bool hasTable = prefsTable == "1";
    const bool ourTable = hasTable && ourColumns == "2";
    const bool empty = app == "0" && tables == "0";
    // Our table and nothing else, without the id: a store that lost its stamp, not a stranger.
    const bool unstamped = app == "0" && ourTable && others == "0";
    if (!empty && !ours && !unstamped)
      return Outcome::Damaged("it is not a preference store (application id " + app + ")");
    if (hasTable && !ourTable)
      return Outcome::Damaged("its prefs table has no key and value columns");
    noTable = !hasTable && readOnly;
    if (readOnly || (hasTable && ours)) return Outcome::Ok();
    // An empty file, our file without its table, or our table without the id: made whole.
    std::string repair = "BEGIN IMMEDIATE;";
    if (!hasTable)
      repair += "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;";
    if (!ours) {
      repair += "PRAGMA application_id=" + std::to_string(kApplicationId) + ";";
      repair += "PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";";
    }
    repair += "COMMIT;";
    if (Outcome o = Exec(repair.c_str()); !o.ok()) {
      (void)Exec("ROLLBACK");
      return o;
    }
    if (!empty)
      Log::Warning(
          "preferences: " + name +
          (hasTable ? " had lost its application id; stamped" : " had lost its table; made again"));
    return Outcome::Ok();
  }

  Outcome UseWriteAheadLog() {
    std::string mode;
    if (Outcome o = QueryText("PRAGMA journal_mode=WAL", mode); !o.ok()) return o;
    if (mode != "wal")
      return Outcome::Unavailable("the journal cannot be switched to WAL (it is '" + mode + "')");
    return Exec("PRAGMA synchronous=FULL");
  }

  /// Every row into `values`; a value of another SQLite type is skipped with a warning.
  Outcome LoadValues(const std::filesystem::path& file, Values& values) {
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &select, nullptr) != SQLITE_OK)
      return Failed();
    int rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
      const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
      const int keyBytes = sqlite3_column_bytes(select, 0);
      if (!k) continue;
      std::string key(k, static_cast<size_t>(keyBytes));
      switch (sqlite3_column_type(select, 1)) {
        case SQLITE_INTEGER:
          values[key] = static_cast<int64_t>(sqlite3_column_int64(select, 1));
          break;
        case SQLITE_FLOAT:
          values[key] = sqlite3_column_double(select, 1);
          break;
        case SQLITE_TEXT: {
          const auto* v = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
          values[key] = std::string(v, static_cast<size_t>(sqlite3_column_bytes(select, 1)));
          break;
        }
        case SQLITE_BLOB: {
          const auto* v = static_cast<const char*>(sqlite3_column_blob(select, 1));
          const auto n = static_cast<size_t>(sqlite3_column_bytes(select, 1));
          values[key] = Bytes{v ? std::string(v, n) : std::string()};
          break;
        }
        default:
          Log::Warning("preferences: " + file.string() + ": key '" + key +
                       "' holds no value; skipped");
      }
    }
    sqlite3_finalize(select);
    if (rc != SQLITE_DONE) return Failed();
    return Outcome::Ok();
  }

  Outcome PrepareWrites() {
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                           -1, &upsert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1", -1, &remove, nullptr) !=
            SQLITE_OK)
      return Failed();
    return Outcome::Ok();
  }

  Outcome Run(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    Outcome o = rc == SQLITE_DONE ? Outcome::Ok() : Failed();
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return o;
  }

  Outcome Put(const std::string& key, const Value& value) {
    sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const auto* i = std::get_if<int64_t>(&value)) {
      sqlite3_bind_int64(upsert, 2, *i);
    } else if (const auto* d = std::get_if<double>(&value)) {
      sqlite3_bind_double(upsert, 2, *d);
    } else if (const auto* b = std::get_if<Bytes>(&value)) {
      sqlite3_bind_blob(upsert, 2, b->bytes.data(), static_cast<int>(b->bytes.size()),
                        SQLITE_STATIC);
    } else {
      const auto& s = std::get<std::string>(value);
      sqlite3_bind_text(upsert, 2, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    return Run(upsert);
  }

  Outcome Remove(const std::string& key) {
    sqlite3_bind_text(remove, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    return Run(remove);
  }
};

Preferences::Preferences(Engine* engine) : engine_(engine) {}

Preferences::~Preferences() {
  // A last flush that fails is logged: its changes are lost. What it throws (out of memory, at
  // worst) must not leave a destructor, which would end the process on the spot.
  try {
    if (dirty()) {
      // No frame waits on this one: a store in use gets the time another program's short
      // transaction needs.
      if (db_) sqlite3_busy_timeout(db_->db, kBusyWaitAtEndMs);
      // Said even when the cause was said before: these changes are lost now.
      if (!Flush().ok())
        Log::Error("preferences: " + file_.string() + ": the last changes are not saved (" +
                   problem_ + ")");
    }
  } catch (...) {
    std::fputs("preferences: the last flush failed; its changes are not saved\n", stderr);
  }
}

std::unique_ptr<Preferences> Preferences::InMemory(Engine* engine) {
  return std::unique_ptr<Preferences>(new Preferences(engine));
}

std::unique_ptr<Preferences> Preferences::Open(const std::filesystem::path& given, Engine* engine) {
  auto prefs = std::unique_ptr<Preferences>(new Preferences(engine));
  prefs->file_ = given;
  if (!given.parent_path().empty()) {
    if (Status s = MakeDataFolder(given.parent_path()); !s.ok()) {
      prefs->RunUnsaved(s.message(), std::nullopt);
      return prefs;
    }
    // The folder is resolved once, so a link on the way to it (a home folder elsewhere) is
    // followed, while the files in it never are: SQLite's no-follow rule covers the whole path.
    std::error_code ec;
    const auto folder = std::filesystem::canonical(given.parent_path(), ec);
    if (ec) {
      prefs->RunUnsaved("cannot resolve its folder: " + ec.message(), std::nullopt);
      return prefs;
    }
    prefs->file_ = folder / given.filename();
  }
  const std::filesystem::path& file = prefs->file_;
  const std::string where = "preferences: " + file.string();
  if (const std::string link = LinkAt(file); !link.empty()) {
    prefs->RunUnsaved(link + " is a symbolic link, which is not followed", std::nullopt);
    return prefs;
  }
  Outcome o;
  for (int attempt = 0; attempt < 2; ++attempt) {
    o = PrepareFile(file);
    auto db = std::make_unique<Database>();
    if (o.ok()) o = db->Open(file, prefs->values_, false, kBusyWaitAtStartMs);
    if (o.ok()) {
      prefs->db_ = std::move(db);
      return prefs;
    }
    db.reset();
    prefs->values_.clear();
    if (o.failure == Failure::Unavailable) break;
    if (attempt == 1) {
      prefs->RunUnsaved(o.message, std::nullopt);
      return prefs;
    }
    // Never written over: the player (or support) may still want what is in it.
    const auto aside = AsideName(file);
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    if (ec) {
      prefs->RunUnsaved(
          "it cannot be read (" + o.message + ") nor moved aside (" + ec.message() + ")",
          std::nullopt);
      return prefs;
    }
    for (const char* side : {"-wal", "-shm", "-journal"}) {
      std::error_code sideEc;
      if (std::filesystem::exists(file.string() + side, sideEc))
        std::filesystem::rename(file.string() + side, aside.string() + side, sideEc);
    }
    Log::Error(where + " cannot be read (" + o.message + "); moved aside to " + aside.string() +
               " and starting with fresh preferences");
    prefs->movedAside_ = aside;
  }
  // Not the file's fault: leave it exactly as it is, and read what can be read from it. A store
  // that is busy would keep us waiting again, so it is not read twice.
  std::optional<Values> read;
  if (o.message != Reason(SQLITE_BUSY, 0, {}) && std::filesystem::exists(file)) {
    Values values;
    if (Database().Open(file, values, true, kBusyWaitAtStartMs).ok()) {
      read = std::move(values);
    } else {
      // A write-ahead log needs its index file, which a read-only folder or a full disk may not
      // let SQLite make. Without a log there is nothing the database file lacks: read it as is.
      std::error_code ec;
      const auto wal = std::filesystem::file_size(file.string() + "-wal", ec);
      values.clear();
      if ((ec || wal == 0) && Database().Open(file, values, true, 0, true).ok())
        read = std::move(values);
    }
    // The read made the -shm with the store's read-only mode; it must not outlast the problem.
    SideFilesForTheUser(file);
  }
  prefs->RunUnsaved(o.message, std::move(read));
  return prefs;
}

void Preferences::RunUnsaved(const std::string& reason, std::optional<Values> read) {
  unsaved_ = true;
  values_ = read ? *read : Values{};
  readAtStart_ = std::move(read);
  Log::Error("preferences: " + file_.string() + ": " + reason +
             (readAtStart_ ? "; playing on from the values read, nothing is written until it can "
                             "be saved again"
                           : "; playing on with the defaults, and nothing is written to it in "
                             "this run"));
  SetProblem(reason);
}

bool Preferences::Reopen() {
  if (!readAtStart_) return false;
  if (!LinkAt(file_).empty()) return false;
  auto db = std::make_unique<Database>();
  Values now;
  // No wait: a frame is waiting on this.
  if (!PrepareFile(file_).ok() || !db->Open(file_, now, false, 0).ok()) return false;
  if (now != *readAtStart_) {
    // Someone else wrote it after we read it: what we hold is not the whole of it.
    Log::Error("preferences: " + file_.string() +
               " changed since it was read; it is not written over in this run");
    readAtStart_.reset();
    return false;
  }
  db_ = std::move(db);
  readAtStart_.reset();
  unsaved_ = false;
  return true;
}

void Preferences::SetProblem(const std::string& reason) {
  problem_ = reason;
}

std::optional<std::string> Preferences::TakeSaveProblemNotice() {
  if (problem_.empty() || problemNoticed_) return std::nullopt;
  problemNoticed_ = true;
  return problem_;
}

Preferences& Preferences::Of(Engine& engine) {
  if (auto* p = engine.GetModule<Preferences>()) return *p;
  FailMissingModule("preferences", "InstallStorage(engine, store)");
}

bool Preferences::persistent() const {
  return db_ != nullptr;
}

bool Preferences::GetInt64(std::string_view key, int64_t& out) const {
  auto it = values_.find(key);
  if (it == values_.end()) return false;
  const auto* v = std::get_if<int64_t>(&it->second);
  if (v) out = *v;
  return v != nullptr;
}

int Preferences::GetInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const auto* v = std::get_if<int64_t>(&it->second);
  if (!v) return defaultValue;
  // A store edited by hand may hold a wider number than the game writes.
  return static_cast<int>(std::clamp<int64_t>(*v, INT32_MIN, INT32_MAX));
}

std::string Preferences::Describe(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return {};
  const Json shown = Shown(it->second);
  return shown.is_string() ? shown.get<std::string>() : shown.dump();
}

PreferenceKind Preferences::KindOf(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return PreferenceKind::None;
  constexpr PreferenceKind kinds[] = {PreferenceKind::Int, PreferenceKind::Float,
                                      PreferenceKind::String, PreferenceKind::Bytes};
  return kinds[it->second.index()];
}

Json Preferences::Shown(const Value& value) {
  return std::visit(
      [](const auto& v) -> Json {
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, Bytes>) {
          return HexBlob(v.bytes);
        } else {
          return v;
        }
      },
      value);
}

float Preferences::GetFloat(std::string_view key, float defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const auto* v = std::get_if<double>(&it->second);
  return v ? static_cast<float>(*v) : defaultValue;
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  const auto* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(defaultValue);
}

bool Preferences::HasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

Json Preferences::Snapshot() const {
  Json out = Json::object();
  for (const auto& [key, value] : values_) out[key] = Shown(value);
  return out;
}

void Preferences::Notify(const std::string& key, const Json& value) {
  if (engine_) engine_->NotifyPreferenceWritten(key, value);
}

void Preferences::Write(std::string_view key, Value value) {
  std::string k(key);
  Json shown = Shown(value);
  values_.insert_or_assign(k, value);
  pending_.insert_or_assign(k, std::move(value));
  writtenSinceAttempt_ = true;
  Notify(k, shown);
}

void Preferences::SetInt(std::string_view key, int value) {
  Write(key, static_cast<int64_t>(value));
}

void Preferences::SetFloat(std::string_view key, float value) {
  // Through the shortest decimal, so 0.1f is stored and traced as 0.1.
  Write(key, detail::FloatJson(value).get<double>());
}

void Preferences::SetString(std::string_view key, std::string_view value) {
  Write(key, std::string(value));
}

void Preferences::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  pending_.insert_or_assign(std::string(key), std::nullopt);
  writtenSinceAttempt_ = true;
  Notify(std::string(key), nullptr);
}

void Preferences::DeleteAll() {
  std::vector<std::string> keys;
  for (const auto& [k, v] : values_) keys.push_back(k);
  values_.clear();
  pending_.clear();
  clearAll_ = true;
  writtenSinceAttempt_ = true;
  for (const auto& k : keys) Notify(k, nullptr);
}

Status Preferences::Flush() {
  writtenSinceAttempt_ = false;
  if (!db_ && !unsaved_) {
    pending_.clear();
    clearAll_ = false;
    return Status::Ok();
  }
  if (!dirty()) return Status::Ok();
  if (!db_ && !Reopen()) return Status::Error("preferences: not saved: " + problem_);
  Outcome o = db_->Exec("BEGIN IMMEDIATE");
  if (o.ok() && clearAll_) o = db_->Exec("DELETE FROM prefs");
  for (auto it = pending_.begin(); o.ok() && it != pending_.end(); ++it)
    o = it->second ? db_->Put(it->first, *it->second) : db_->Remove(it->first);
  if (o.ok()) o = db_->Exec("COMMIT");
  if (!o.ok()) {
    (void)db_->Exec("ROLLBACK");
    // Said once per cause: a store in use is tried again at the end of every frame, maybe for
    // minutes.
    if (o.message != problem_)
      Log::Error("preferences: " + file_.string() + ": the flush failed (" + o.message +
                 "); the changes are kept and tried again");
    SetProblem(o.message);
    return Status::Error("preferences: flush failed: " + o.message);
  }
  if (!problem_.empty()) Log::Info("preferences: " + file_.string() + " is saved again");
  pending_.clear();
  clearAll_ = false;
  problem_.clear();
  ++commits_;
  return Status::Ok();
}

void Preferences::FrameEnded(Engine&) {
  // A failure is logged and kept for the next try: at the next write, or, with the file open (in
  // use by another program, a full disk), at the end of every frame until it goes through. A try
  // costs little: it never waits for a lock.
  if (writtenSinceAttempt_ || (db_ && dirty())) (void)Flush();
}

std::optional<Preferences::JournalSettings> Preferences::Journal() const {
  if (!db_) return std::nullopt;
  JournalSettings out;
  std::string synchronous, busy;
  if (!db_->QueryText("PRAGMA journal_mode", out.mode).ok() ||
      !db_->QueryText("PRAGMA synchronous", synchronous).ok() ||
      !db_->QueryText("PRAGMA busy_timeout", busy).ok())
    return std::nullopt;
  out.synchronous = std::atoi(synchronous.c_str());
  out.busyWaitMs = std::atoi(busy.c_str());
  return out;
}

std::optional<std::filesystem::path> Preferences::TakeMovedAsideNotice() {
  return std::exchange(movedAside_, std::nullopt);
}

}  // namespace fw
