// The preference store on SQLite: opening (and moving aside what cannot be opened), the
// in-memory values, and the durable flush.
//
// The file holds one table, prefs(key TEXT PRIMARY KEY, value), and SQLite's application_id names
// it as ours, so another program's database in its place is moved aside rather than adopted. Each
// value keeps its SQLite type: INTEGER for ints, REAL for floats, TEXT for strings.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>

#include "platform/core/log.h"
#include "platform/storage/storage.h"

namespace fw {

namespace {

constexpr int32_t kApplicationId = 0x46577950;  // "FWyP"
constexpr int kSchemaVersion = 1;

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

/// Creates the folder (user only) and the file, empty, with mode 0600; tightens an existing one.
Status PrepareFile(const std::filesystem::path& file) {
  std::error_code ec;
  const auto dir = file.parent_path();
  if (!dir.empty() && !std::filesystem::exists(dir, ec)) {
    std::filesystem::create_directories(dir, ec);
    if (ec) return Status::Error("cannot create the folder " + dir.string() + ": " + ec.message());
    ::chmod(dir.c_str(), 0700);
  }
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return Status::Error("cannot open " + file.string() + ": " + std::strerror(errno));
  ::fchmod(fd, 0600);
  ::close(fd);
  return Status::Ok();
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

  Status Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return Status::Ok();
    std::string text = message ? message : Error();
    sqlite3_free(message);
    return Status::Error(text);
  }

  /// The first column of the first row of `sql` as text (pragmas).
  Status QueryText(const char* sql, std::string& out) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) return Status::Error(Error());
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(stmt, 0);
      out = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return Status::Error(Error());
    return Status::Ok();
  }

  /// Opens and checks the file, creating the schema in an empty one, and loads every value.
  Status Open(const std::filesystem::path& file,
              std::map<std::string, Value, std::less<>>& values) {
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
      return Status::Error(Error());
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 2000);  // another copy of the game flushing at the same moment
    // Only reads until the file is known to be ours: another program's database is left as it was.
    std::string check;
    if (Status s = QueryText("PRAGMA quick_check", check); !s.ok()) return s;
    if (check != "ok") return Status::Error("the integrity check failed: " + check);

    std::string app, tables;
    if (Status s = QueryText("PRAGMA application_id", app); !s.ok()) return s;
    if (Status s = QueryText("SELECT count(*) FROM sqlite_schema", tables); !s.ok()) return s;
    if (app == "0" && tables == "0") {
      const std::string create =
          "BEGIN IMMEDIATE;"
          "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
          "PRAGMA application_id=" +
          std::to_string(kApplicationId) +
          ";PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";COMMIT;";
      if (Status s = Exec(create.c_str()); !s.ok()) return s;
    } else if (app != std::to_string(kApplicationId)) {
      return Status::Error("it is not a preference store (application id " + app + ")");
    }
    std::string mode;
    if (Status s = QueryText("PRAGMA journal_mode=WAL", mode); !s.ok()) return s;
    if (mode != "wal")
      return Status::Error("the journal cannot be switched to WAL (it is '" + mode + "')");
    if (Status s = Exec("PRAGMA synchronous=FULL"); !s.ok()) return s;

    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &select, nullptr) != SQLITE_OK)
      return Status::Error(Error());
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
        default:
          Log::Warning("preferences: " + file.string() + ": key '" + key +
                       "' holds no int, float or string; skipped");
      }
    }
    sqlite3_finalize(select);
    if (rc != SQLITE_DONE) return Status::Error(Error());

    if (sqlite3_prepare_v2(db,
                           "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                           "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                           -1, &upsert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1", -1, &remove, nullptr) !=
            SQLITE_OK)
      return Status::Error(Error());
    return Status::Ok();
  }

  Status Run(sqlite3_stmt* stmt) {
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rc == SQLITE_DONE ? Status::Ok() : Status::Error(Error());
  }

  Status Put(const std::string& key, const Value& value) {
    sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (const auto* i = std::get_if<int64_t>(&value)) {
      sqlite3_bind_int64(upsert, 2, *i);
    } else if (const auto* d = std::get_if<double>(&value)) {
      sqlite3_bind_double(upsert, 2, *d);
    } else {
      const auto& s = std::get<std::string>(value);
      sqlite3_bind_text(upsert, 2, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    return Run(upsert);
  }

  Status Remove(const std::string& key) {
    sqlite3_bind_text(remove, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    return Run(remove);
  }
};

Preferences::Preferences(Engine* engine) : engine_(engine) {}

Preferences::~Preferences() {
  if (dirty()) (void)Flush();  // logged on failure; nothing more can be done at this point
}

std::unique_ptr<Preferences> Preferences::InMemory(Engine* engine) {
  return std::unique_ptr<Preferences>(new Preferences(engine));
}

std::unique_ptr<Preferences> Preferences::Open(const std::filesystem::path& file, Engine* engine) {
  auto prefs = std::unique_ptr<Preferences>(new Preferences(engine));
  prefs->file_ = file;
  const std::string where = "preferences: " + file.string();
  for (int attempt = 0; attempt < 2; ++attempt) {
    Status s = PrepareFile(file);
    auto db = std::make_unique<Database>();
    if (s.ok()) s = db->Open(file, prefs->values_);
    if (s.ok()) {
      prefs->db_ = std::move(db);
      return prefs;
    }
    db.reset();
    prefs->values_.clear();
    if (attempt == 1 || !std::filesystem::exists(file)) {
      Log::Error(where + ": " + s.message() + "; keeping preferences in memory for this run");
      return prefs;
    }
    // Never written over: the player (or support) may still want what is in it.
    const auto aside = AsideName(file);
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    if (ec) {
      Log::Error(where + " cannot be read (" + s.message() + ") nor moved aside (" + ec.message() +
                 "); keeping preferences in memory for this run");
      return prefs;
    }
    for (const char* side : {"-wal", "-shm", "-journal"}) {
      std::error_code sideEc;
      if (std::filesystem::exists(file.string() + side, sideEc))
        std::filesystem::rename(file.string() + side, aside.string() + side, sideEc);
    }
    Log::Error(where + " cannot be read (" + s.message() + "); moved aside to " + aside.string() +
               " and starting with fresh preferences");
  }
  return prefs;
}

Preferences& Preferences::Of(Engine& engine) {
  auto* p = engine.GetModule<Preferences>();
  assert(p && "Preferences::Of: the app installs the store at start-up (Preferences::Open)");
  if (!p) p = static_cast<Preferences*>(&engine.AddModule(InMemory(&engine)));
  return *p;
}

bool Preferences::persistent() const {
  return db_ != nullptr;
}

int Preferences::GetInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const auto* v = std::get_if<int64_t>(&it->second);
  if (!v) return defaultValue;
  // A store edited by hand may hold a wider number than the game writes.
  return static_cast<int>(std::clamp<int64_t>(*v, INT32_MIN, INT32_MAX));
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

void Preferences::Notify(const std::string& key, const Json& value) {
  if (engine_) engine_->NotifyPreferenceWritten(key, value);
}

void Preferences::Write(std::string_view key, Value value) {
  std::string k(key);
  Json shown = std::visit([](const auto& v) { return Json(v); }, value);
  values_.insert_or_assign(k, value);
  pending_.insert_or_assign(k, std::move(value));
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
  Notify(std::string(key), nullptr);
}

void Preferences::DeleteAll() {
  std::vector<std::string> keys;
  for (const auto& [k, v] : values_) keys.push_back(k);
  values_.clear();
  pending_.clear();
  clearAll_ = true;
  for (const auto& k : keys) Notify(k, nullptr);
}

Status Preferences::Flush() {
  if (!db_) {
    pending_.clear();
    clearAll_ = false;
    return Status::Ok();
  }
  if (!dirty()) return Status::Ok();
  Status s = db_->Exec("BEGIN IMMEDIATE");
  if (s.ok() && clearAll_) s = db_->Exec("DELETE FROM prefs");
  for (auto it = pending_.begin(); s.ok() && it != pending_.end(); ++it)
    s = it->second ? db_->Put(it->first, *it->second) : db_->Remove(it->first);
  if (s.ok()) s = db_->Exec("COMMIT");
  if (!s.ok()) {
    (void)db_->Exec("ROLLBACK");
    Log::Error("preferences: " + file_.string() + ": the flush failed (" + s.message() +
               "); the changes are kept for the next flush");
    return Status::Error("preferences: flush failed: " + s.message());
  }
  pending_.clear();
  clearAll_ = false;
  return Status::Ok();
}

}  // namespace fw
