// The settings through whole runs of the game binary: a switch pressed in one run is what the
// panel shows in the next, and the haptics start-up happens once per process.
#include <algorithm>

#include "scenarios/scenario.h"

namespace fuseway {

namespace {

TEST(SettingsRun, TheSoundSettingOutlivesTheProcessAndHapticsStartOnce) {
  const std::string data = scenario::Scratch("settings");
  const std::string open = R"({"frame": 20, "tap": "Canvas/Menu/SettingsButton"})";
  scenario::Run first = scenario::Play(data, "--dev --frames 90", "[" + open + R"(,
      {"frame": 30, "tap": "Canvas/Settings/Card/SoundRow/AudioSwitch"},
      {"frame": 40, "tap": "Canvas/Settings/Card/DoneButton"},
      {"frame": 50, "tap": "Canvas/HUD/TestHapticsFeedback"},
      {"frame": 60, "tap": "Canvas/HUD/TestHapticsFeedback"}])",
                                       "Switch.IsOn");
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(first.Prefs("Audio"), std::vector<fw::Json>{0});
  const auto inits = std::count_if(first.lines.begin(), first.lines.end(), [](const fw::Json& l) {
    return l["kind"] == "log" &&
           l["text"].get<std::string>().find("Haptics::InitVibratorAndroid!") != std::string::npos;
  });
  EXPECT_EQ(inits, 1);

  scenario::Run second = scenario::Play(data, "--frames 40", "[" + open + "]", "Switch.IsOn");
  ASSERT_EQ(second.code, 0) << second.err;
  EXPECT_EQ(second.ValueAt("Canvas/Settings/Card/SoundRow/AudioSwitch", "IsOn", 40),
            fw::Json(false));
  EXPECT_EQ(second.ValueAt("Canvas/Settings/Card/HapticsRow/HapticsSwitch", "IsOn", 40),
            fw::Json(true));
  EXPECT_TRUE(second.Prefs("Audio").empty()) << "opening the panel writes nothing";
}

}  // namespace

}  // namespace fuseway
