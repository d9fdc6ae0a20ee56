/*
 * Runs once when the boot scene starts: it stores the login stamps in the preferences, then loads
 * the play scene. Both marks take their stamp from StampNow, which reads the engine's clock and
 * packs the instant through LoginStamp.
 */
#include "flow/prepare.h"

#include <fmt/chrono.h>
#include <chrono>

#include "data/g.h"
#include "data/prefs.h"

namespace fuseway {

namespace {

// Ticks from 0001-01-01 to 1970-01-01.
constexpr int64_t kUnixEpochTicks = 621355968000000000LL;
constexpr uint64_t kLocalMark = 1ULL << 63;

std::string StampNow(const fw::Engine& engine, std::string& shown) {
  const auto now = engine.Now();
  const auto since = now.time_since_epoch();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // Whole 100 ns ticks within the current second: 0.25 s past it is 250000000 ns, giving 2500000.
  const int64_t sub =
      (std::chrono::duration_cast<std::chrono::nanoseconds>(since).count() % 1000000000LL) / 100;
  std::tm local{};
  localtime_r(&seconds, &local);
  shown = fmt::format("{:%Y-%m-%d %H:%M:%S}", local);
  return std::to_string(LoginStamp(seconds, sub));
}

}  // namespace

int64_t LoginStamp(std::time_t utcSeconds, int64_t subSecondTicks) {
  const uint64_t ticks = static_cast<uint64_t>(
      kUnixEpochTicks + static_cast<int64_t>(utcSeconds) * 10000000LL + subSecondTicks);
  // The mask clears bits 62 and 63 before the mark is set. For 0 seconds the result is
  // -8602016068854775808.
  return static_cast<int64_t>((ticks & ((1ULL << 62) - 1)) | kLocalMark);
}

void Prepare::OnFirstFrame() {
  FirstLoginMark();
  LoginMark();
  engine().LoadScene(Scenes::kPlayScene);
}

void Prepare::FirstLoginMark() {
  auto& prefs = Prefs(engine());
  // An existing key is kept, so later starts leave the first stamp alone, while LoginMark
  // overwrites its own each time.
  if (prefs.HasKey(G::kFirstLoginTime)) return;
  std::string shown;
  prefs.SetString(G::kFirstLoginTime, StampNow(engine(), shown));
  fw::Log::Info("Saving first login time:" + shown);
}

void Prepare::LoginMark() {
  std::string shown;
  Prefs(engine()).SetString(G::kLoginTime, StampNow(engine(), shown));
  fw::Log::Info("Saving login time:" + shown);
}

}  // namespace fuseway
