// Every level of the play scene is winnable: the built-in autoplayer plays each one headless,
// through the pointer only, and must reach the success screen. At 30 frames per second (the
// physics step is the same) the check costs half as much and still plays as a player would.
#include <filesystem>
#include <fstream>

#include "platform/storage/storage.h"
#include "scenario.h"

namespace {

std::vector<int> LevelNumbers() {
  std::ifstream in(std::string(FUSEWAY_ASSETS_DIR) + "/scenes/PlayScene.json");
  const fw::Json scene = fw::Json::parse(in, nullptr, false);
  std::vector<int> out;
  if (scene.is_discarded()) return out;
  for (const auto& o : scene["objects"])
    for (const auto& c : o.value("components", fw::Json::array()))
      if (c.value("type", "") == "GameScene")
        for (size_t i = 0; i < c["levels"].size(); ++i) out.push_back(static_cast<int>(i) + 1);
  return out;
}

class EveryLevel : public testing::TestWithParam<int> {};

TEST_P(EveryLevel, TheAutoplayerWinsIt) {
  const int level = GetParam();
  const std::string data = scenario::Scratch("level" + std::to_string(level));
  std::filesystem::remove_all(data);
  {
    auto prefs = fw::Preferences::Open(fw::PreferencesFileIn(data));
    prefs->SetInt("Level", level);
    ASSERT_TRUE(prefs->Flush().ok());
  }
  const scenario::Run r =
      scenario::Play(data, "--autoplay --levels 1 --frames 4500 --fps 30", "", "");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.Logged("autoplay: level " + std::to_string(level) + " won")) << r.err;
}

INSTANTIATE_TEST_SUITE_P(PlayScene, EveryLevel, testing::ValuesIn(LevelNumbers()),
                         [](const testing::TestParamInfo<int>& p) {
                           return "Level" + std::to_string(p.param);
                         });

}  // namespace
