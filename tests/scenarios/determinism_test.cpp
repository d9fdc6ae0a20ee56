// The simulation, pinned: the autoplayer plays level 1 and level 4 headless with a fixed seed, and
// the hash of the whole trace (runner and camera poses every frame, the phases, every log line and
// preference write) must be the one recorded here. Any change to what the game does shows up as a
// failing test; when a change is meant to alter the simulation, update the hash in the same commit
// and say why there.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/storage/storage.h"
#include "scenario.h"

namespace {

constexpr const char* kWatch =
    "GameManager.gp,GameManager.curLevel,Character.position,Character.euler,CameraRig.position,"
    "Main Camera.euler";

uint64_t Fnv1a(const std::string& text) {
  uint64_t h = 14695981039346656037ull;
  for (const unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

struct Pinned {
  int level;
  uint64_t hash;
};

class Determinism : public testing::TestWithParam<Pinned> {};

TEST_P(Determinism, AnAutoplayedLevelRepeatsItsPinnedTrace) {
  const Pinned pin = GetParam();
  const std::string data = scenario::Scratch("pin" + std::to_string(pin.level));
  std::filesystem::remove_all(data);
  {
    auto prefs = fw::Preferences::Open(fw::PreferencesFileIn(data));
    prefs->SetInt("Level", pin.level);
    ASSERT_TRUE(prefs->Flush().ok());
  }
  const scenario::Run r =
      scenario::Play(data, "--autoplay --levels 1 --seed 7 --frames 4000", "", kWatch);
  ASSERT_EQ(r.code, 0) << r.err;
  ASSERT_TRUE(r.Logged("autoplay: level " + std::to_string(pin.level) + " won")) << r.err;
  std::string text;
  for (const auto& line : r.lines) text += line.dump() + '\n';
  EXPECT_EQ(Fnv1a(text), pin.hash) << "the simulation changed: if that is meant, pin the new hash";
}

INSTANTIATE_TEST_SUITE_P(PlayScene, Determinism,
                         testing::Values(Pinned{1, 236251581523162955ull},
                                         Pinned{4, 12261430186125511129ull}),
                         [](const testing::TestParamInfo<Pinned>& p) {
                           return "Level" + std::to_string(p.param.level);
                         });

}  // namespace
