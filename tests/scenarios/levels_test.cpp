// A level is winnable: the built-in autoplayer plays the level file named by FUSEWAY_LEVEL_FILE
// headless (`--level FILE`), through the pointer only, and must reach the success screen (with the
// chest's lid swung open when the win is the chest's). CTest runs it once per level file it found
// when configuring (tests/level_tests.cmake). At 30 frames per second (the physics step is the
// same) the check costs half as much and still plays as a player would.
#include <cstdlib>
#include <filesystem>

#include "platform/core/math.h"
#include "scenario.h"

namespace fuseway {

namespace {

TEST(Level, TheAutoplayerWinsIt) {
  const char* file = std::getenv("FUSEWAY_LEVEL_FILE");
  ASSERT_NE(file, nullptr) << "run by CTest, once per level file";
  const std::string name = std::filesystem::path(file).stem().string();
  const std::string data = scenario::Scratch(name);
  std::filesystem::remove_all(data);
  const scenario::Run r = scenario::Play(
      data, std::string("--level ") + file + " --autoplay --levels 1 --frames 4500 --fps 30", "",
      "Lid.localEuler,ChestControl.m_bIsOpen,GameManager.m_iReward");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.Logged(" won")) << r.err;
  EXPECT_FALSE(r.Logged(" lost")) << r.err;
  // The win paid the level's reward, once: from the open chest, or from the runner when it stopped
  // at a standing pane and the chest stayed shut.
  const auto reward = r.ValueAt("GameManager", "m_iReward", INT64_MAX);
  ASSERT_TRUE(reward && *reward > 0) << "the level has no reward";
  EXPECT_EQ(r.Prefs("data_center"),
            std::vector<fw::Json>{R"({"keys":["Money"],"values":[)" + reward->dump() + "]}"});
  // A win at the chest leaves its lid in the open pose, 110 degrees back about its hinge (a win
  // at a standing pane never opens it).
  bool opened = false;
  for (const auto& l : r.lines)
    opened |= l["kind"] == "field" && l["name"] == "m_bIsOpen" && l["value"] == true;
  if (!opened) return;
  const auto lid = r.ValueAt("Lid", "localEuler", INT64_MAX);
  ASSERT_TRUE(lid && lid->is_array()) << "the chest's lid is never seen";
  const fw::Quaternion pose =
      fw::Quaternion::Euler((*lid)[0].get<float>(), (*lid)[1].get<float>(), (*lid)[2].get<float>());
  EXPECT_LT(fw::Quaternion::Angle(pose, fw::Quaternion::Euler(-110, 0, 0)), 2.0f) << *lid;
}

}  // namespace

}  // namespace fuseway
