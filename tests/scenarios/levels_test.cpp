// Every level of the play scene is winnable: the built-in autoplayer plays each one headless,
// through the pointer only, and must reach the success screen (with the chest's lid swung open when
// the win is the chest's). At
// 30 frames per second (the physics step is the same) the check costs half as much and still plays
// as a player would.
#include <filesystem>
#include <fstream>

#include "platform/core/math.h"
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
      scenario::Play(data, "--autoplay --levels 1 --frames 4500 --fps 30", "",
                      "Lid.localEuler,ChestControl.m_bIsOpen");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.Logged("autoplay: level " + std::to_string(level) + " won")) << r.err;
  // A win at the chest leaves its lid in the open pose, 110 degrees back about its hinge (a win
  // at a standing pane never opens it).
  if (r.FirstFrame("Scene/Level" + std::to_string(level) + "/Finish/Chest", "m_bIsOpen", true) < 0)
    return;
  const auto lid = r.ValueAt("Lid", "localEuler", INT64_MAX);
  ASSERT_TRUE(lid && lid->is_array()) << "the chest's lid is never seen";
  const fw::Quaternion pose =
      fw::Quaternion::Euler((*lid)[0].get<float>(), (*lid)[1].get<float>(), (*lid)[2].get<float>());
  EXPECT_LT(fw::Quaternion::Angle(pose, fw::Quaternion::Euler(-110, 0, 0)), 2.0f) << *lid;
}

INSTANTIATE_TEST_SUITE_P(PlayScene, EveryLevel, testing::ValuesIn(LevelNumbers()),
                         [](const testing::TestParamInfo<int>& p) {
                           return "Level" + std::to_string(p.param);
                         });

}  // namespace
