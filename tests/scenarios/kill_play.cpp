// Kills the game with SIGKILL at random moments while the autoplayer plays, over and over on one
// data folder, and checks after every kill that nothing the game had committed was lost:
// - the store opens and passes SQLite's integrity check, and nothing was moved aside;
// - "Level" never goes backwards, and money never drops below the last amount seen committed;
// - every preference write the trace shows in a frame that had ended (a later frame's line is on
//   disk) is in the store, or a value written after it;
// - the settings read what was last set (the harness sets them between runs, as a player would).
// Kills land uniformly in the first MAX_DELAY_MS of a run; runs that live long enough to win a
// level (a release build, or a long MAX_DELAY_MS) must have taken "Level" to MIN_LEVEL at least.
// usage: kill_play FUSEWAY KILLS SEED MAX_DELAY_MS [MIN_LEVEL]
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Json = nlohmann::json;

// The seed and the round are what it takes to replay a failure: the same seed gives the same
// waits before each kill and the same settings between runs (where in the game a wait lands still
// depends on the machine's speed).
int Fail(uint32_t seed, int round, const std::string& why) {
  std::fprintf(stderr, "kill_play: seed %u, round %d: %s\n", seed, round, why.c_str());
  return 1;
}

struct Store {
  std::map<std::string, Json> values;
  std::string error;
};

Store ReadStore(const std::filesystem::path& file) {
  Store out;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    out.error = std::string("cannot open: ") + sqlite3_errmsg(db);
    sqlite3_close(db);
    return out;
  }
  sqlite3_stmt* q = nullptr;
  std::string check = "no answer";
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &q, nullptr) == SQLITE_OK &&
      sqlite3_step(q) == SQLITE_ROW)
    check = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
  sqlite3_finalize(q);
  if (check != "ok") out.error = "integrity check: " + check;
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &q, nullptr) == SQLITE_OK) {
    while (sqlite3_step(q) == SQLITE_ROW) {
      const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(q, 0));
      if (sqlite3_column_type(q, 1) == SQLITE_INTEGER)
        out.values[key] = sqlite3_column_int64(q, 1);
      else if (sqlite3_column_type(q, 1) == SQLITE_FLOAT)
        out.values[key] = sqlite3_column_double(q, 1);
      else
        out.values[key] = reinterpret_cast<const char*>(sqlite3_column_text(q, 1));
    }
  }
  sqlite3_finalize(q);
  sqlite3_close(db);
  return out;
}

/// Sets a value as the player's settings would; false when the store cannot take it yet (a run
/// killed while starting leaves the file without its table).
bool SetInStore(const std::filesystem::path& file, const std::string& key, int value) {
  sqlite3* db = nullptr;
  bool done = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
  sqlite3_stmt* q = nullptr;
  done = done && sqlite3_prepare_v2(db,
                                    "INSERT INTO prefs(key, value) VALUES(?1, ?2) "
                                    "ON CONFLICT(key) DO UPDATE SET value = excluded.value",
                                    -1, &q, nullptr) == SQLITE_OK;
  if (done) {
    sqlite3_bind_text(q, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(q, 2, value);
    done = sqlite3_step(q) == SQLITE_DONE;
  }
  sqlite3_finalize(q);
  sqlite3_close(db);
  return done;
}

int64_t Money(const Json& dataCenter) {
  if (!dataCenter.is_string()) return 0;
  const Json d = Json::parse(dataCenter.get<std::string>(), nullptr, false);
  if (d.is_discarded() || !d.contains("keys")) return -1;
  for (size_t i = 0; i < d["keys"].size() && i < d["values"].size(); ++i)
    if (d["keys"][i] == "Money") return d["values"][i].get<int64_t>();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: kill_play FUSEWAY KILLS SEED MAX_DELAY_MS [MIN_LEVEL]\n");
    return 2;
  }
  const std::string fuseway = argv[1];
  const int kills = std::atoi(argv[2]);
  const auto seed = static_cast<uint32_t>(std::strtoul(argv[3], nullptr, 10));
  std::mt19937 rng(seed);
  const int maxDelayMs = std::max(1, std::atoi(argv[4]));
  const int64_t minLevel = argc > 5 ? std::atoll(argv[5]) : 0;
  const auto dir =
      std::filesystem::temp_directory_path() / ("fw-kill-play-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const auto data = dir / "data", trace = dir / "trace.jsonl", store = data / "preferences.sqlite";

  int64_t level = 0, money = 0;
  std::map<std::string, int> settings;  // what the player last set
  int killedWhilePlaying = 0, committedWrites = 0;
  for (int round = 1; round <= kills; ++round) {
    if (std::filesystem::exists(store) && round % 3 == 0) {
      for (const char* key : {"Audio", "Haptics"}) {
        const int value = static_cast<int>(rng() % 2);
        if (SetInStore(store, key, value)) settings[key] = value;
      }
    }
    const int delayMs = static_cast<int>(rng() % static_cast<uint32_t>(maxDelayMs));
    const pid_t pid = ::fork();
    if (pid == 0) {
      const std::string seed = std::to_string(round);
      std::freopen("/dev/null", "w", stderr);
      ::execl(fuseway.c_str(), fuseway.c_str(), "--headless", "--autoplay", "--levels", "1000",
              "--fps", "30", "--seed", seed.c_str(), "--data-dir", data.c_str(), "--trace",
              trace.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    if (::kill(pid, SIGKILL) == 0) ++killedWhilePlaying;
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
      return Fail(seed, round, "the game exited " + std::to_string(WEXITSTATUS(status)));

    // The writes of frames that had ended; the last frame on disk may have been cut short.
    std::map<std::string, std::vector<Json>> committed, later;
    {
      std::ifstream in(trace);
      std::vector<Json> lines;
      for (std::string line; std::getline(in, line);) {
        Json j = Json::parse(line, nullptr, false);
        if (j.is_discarded()) break;  // cut by the kill
        lines.push_back(std::move(j));
      }
      const int64_t lastFrame = lines.empty() ? -1 : lines.back()["frame"].get<int64_t>();
      for (const Json& l : lines) {
        if (l["kind"] != "pref") continue;
        auto& into = l["frame"].get<int64_t>() < lastFrame ? committed : later;
        into[l["key"].get<std::string>()].push_back(l["value"]);
      }
    }
    if (!std::filesystem::exists(store)) {
      if (!committed.empty())
        return Fail(seed, round, "writes were committed but there is no store");
      continue;
    }
    for (const auto& e : std::filesystem::directory_iterator(data))
      if (e.path().filename().string().find("damaged") != std::string::npos)
        return Fail(seed, round, "the store was moved aside: " + e.path().string());
    const Store s = ReadStore(store);
    if (!s.error.empty()) return Fail(seed, round, s.error);
    for (const auto& [key, values] : committed) {
      ++committedWrites;
      auto it = s.values.find(key);
      const Json stored = it == s.values.end() ? Json() : it->second;
      bool found = stored == values.back();
      for (const Json& v : later[key]) found = found || stored == v;
      if (!found)
        return Fail(seed, round,
                    "\"" + key + "\" reads " + stored.dump() + ", but " + values.back().dump() +
                        " was committed");
    }
    const auto get = [&](const char* key) {
      auto it = s.values.find(key);
      return it == s.values.end() ? Json() : it->second;
    };
    const int64_t nowLevel = get("Level").is_number() ? get("Level").get<int64_t>() : 0;
    if (nowLevel < level)
      return Fail(
          seed, round,
          "\"Level\" went back from " + std::to_string(level) + " to " + std::to_string(nowLevel));
    level = nowLevel;
    const int64_t nowMoney = Money(get("data_center"));
    if (nowMoney < money)
      return Fail(
          seed, round,
          "money dropped from " + std::to_string(money) + " to " + std::to_string(nowMoney));
    money = nowMoney;
    for (const auto& [key, value] : settings)
      if (get(key.c_str()) != Json(value))
        return Fail(seed, round,
                    "\"" + key + "\" reads " + get(key.c_str()).dump() + ", but " +
                        std::to_string(value) + " was set");
  }
  std::filesystem::remove_all(dir);
  std::printf(
      "seed %u: %d kills (%d while playing), %d committed keys checked, level %lld, money %lld, "
      "nothing lost\n",
      seed, kills, killedWhilePlaying, committedWrites, static_cast<long long>(level),
      static_cast<long long>(money));
  if (level < minLevel || killedWhilePlaying < kills / 2 || committedWrites < kills / 2) {
    std::fprintf(stderr, "kill_play: the runs got too little done to prove anything\n");
    return 1;
  }
  return 0;
}
