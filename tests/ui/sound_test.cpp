// The run as heard: music from the level's start, and an effect for each event the player sees
// (pickup, burst, glass, death, chest, coins, win), all through the audio manager, so with sound
// off none plays and the sound switch pauses the music.
#include <algorithm>
#include <functional>

#include "bombs/fly_bomb.h"
#include "bombs/pick_bomb.h"
#include "character/character_control.h"
#include "level/break_glass.h"
#include "level/chest_control.h"
#include "play_screens.h"

namespace fuseway {

namespace {

using ui_test::PlayScreens;
using Sounds = PlayScreens;
using Kind = fw::AudioSource::Command::Kind;

TEST_F(Sounds, EveryEventOfARunIsHeardWithSoundOnAndNoneWithItOff) {
  auto& e = w.engine();
  const struct {
    const char* clip;
    std::function<void()> event;
  } events[] = {
      {"Pickup", [&] { e.FindObjectOfType<PickBomb>()->PickUp(); }},
      {"Explosion",
       [&] {
         fw::GameObject& b = e.Instantiate(*e.resources().LoadTemplate("Items/FlyBomb"));
         w.Run(1);
         b.GetComponent<FlyBomb>()->Bomb();
       }},
      {"GlassCrash", [&] { e.FindObjectOfType<BreakGlass>()->Explosion(); }},
      {"Lose", [] { GameManager::instance->ShowResult(false); }},
      {"Chest", [&] { e.FindObjectOfType<ChestControl>()->Open(); }},
      {"Coin",
       [&] {
         GameManager::instance->FlyCoins(10, 1, {0, 0, 0});
       }},
      {"Fanfare", [] { GameManager::instance->ShowResult(true); }},
  };
  for (const int audio : {1, 0}) {
    SCOPED_TRACE(audio);
    Start([&](fw::Preferences& p) { p.SetInt(G::kAudio, audio); });
    const auto music = std::find_if(sounds.begin(), sounds.end(), [](const ui_test::Sound& s) {
      return s.clip == "Music" && s.kind == Kind::Start;
    });
    EXPECT_EQ(music != sounds.end(), audio == 1) << "the music starts with the level";
    for (const auto& ev : events) {
      SCOPED_TRACE(ev.clip);
      sounds.clear();
      ev.event();
      w.Run(60);
      const bool heard = std::any_of(sounds.begin(), sounds.end(),
                                     [&](const ui_test::Sound& s) { return s.clip == ev.clip; });
      EXPECT_EQ(heard, audio == 1);
    }
  }
}

TEST_F(Sounds, TheSoundSwitchPausesAndResumesTheMusic) {
  Start();
  Tap("Menu/SettingsButton");
  for (const Kind expected : {Kind::Pause, Kind::Resume}) {
    sounds.clear();
    Tap("Settings/Card/SoundRow/AudioSwitch");
    EXPECT_TRUE(std::any_of(sounds.begin(), sounds.end(), [&](const ui_test::Sound& s) {
      return s.kind == expected;  // only the music source pauses
    })) << static_cast<int>(expected);
  }
}

}  // namespace

}  // namespace fuseway
