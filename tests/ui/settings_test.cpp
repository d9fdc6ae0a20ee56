// Sound and haptics settings: the panel's switches against the stored values, the audio manager's
// and the haptics class's reading of them, and the audio manager's life across scene loads.
#include <cmath>
#include <limits>
#include <optional>

#include "play_screens.h"
#include "ui/audio_manager.h"
#include "ui/haptics.h"
#include "ui/settings_ui.h"
#include "ui/switch.h"

namespace fuseway {

namespace {

using fw::HapticPulse;
using ui_test::PlayScreens;
using Settings = PlayScreens;

const char* kAudioSwitch = "Settings/Card/SoundRow/AudioSwitch";
const char* kHapticsSwitch = "Settings/Card/HapticsRow/HapticsSwitch";

// Each switch begins on, and the start-up toggles it only when the stored value isn't 1, so a
// missing key shows as on while 0 and 2 show as off.
TEST_F(Settings, TheSwitchesShowTheStoredValuesWhenThePanelFirstOpens) {
  // A toggle at start-up plays the tap; 2 is off for the panel but on for the sound itself.
  const struct {
    // nullopt leaves the key unwritten, so that row checks the default; the trace prints it as -1.
    std::optional<int> audio, haptics;
    bool audioShown, hapticsShown;
    // With sound on, the press on the settings button gives one tap and each switch that starts
    // off adds another. For {1, 0} that makes 1 + 1 = 2, for {2, 2} it makes 1 + 2 = 3, and a
    // stored audio of 0 silences them all.
    int taps;
  } cases[] = {
      {std::nullopt, std::nullopt, true, true, 1},
      {0, 1, false, true, 0},
      {1, 0, true, false, 2},
      {0, 0, false, false, 0},
      {2, 2, false, false, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.audio.value_or(-1) << " " << c.haptics.value_or(-1));
    // All rows share one fixture, so what the previous row recorded must go before this row's taps
    // are counted.
    sounds.clear();
    Start([&](fw::Preferences& p) {
      if (c.audio) p.SetInt(G::kAudio, *c.audio);
      if (c.haptics) p.SetInt(G::kHaptics, *c.haptics);
    });
    EXPECT_FALSE(Shown("Settings"));
    Tap("Menu/SettingsButton");
    w.Run(1);
    ASSERT_TRUE(Shown("Settings"));
    Switch& audio = *Obj(kAudioSwitch).GetComponent<Switch>();
    Switch& haptics = *Obj(kHapticsSwitch).GetComponent<Switch>();
    EXPECT_EQ(audio.IsOn, c.audioShown);
    EXPECT_EQ(audio.img->sprite, c.audioShown ? "UI/switch_on" : "UI/switch_off");
    EXPECT_EQ(haptics.IsOn, c.hapticsShown);
    EXPECT_EQ(haptics.img->sprite, c.hapticsShown ? "UI/switch_on" : "UI/switch_off");
    EXPECT_EQ(Taps(), c.taps);
  }
}

// Starting from 2 tells "switch what is shown" apart from "switch zero and non-zero": the panel
// shows 2 as off, so the first press stores 1, and the next ones 0 and 1.
TEST_F(Settings, APressMovesThePictureAndTheStoredValueTogether) {
  Start([](fw::Preferences& p) { p.SetInt(G::kAudio, 2); });
  Tap("Menu/SettingsButton");
  w.Run(1);
  Switch& audio = *Obj(kAudioSwitch).GetComponent<Switch>();
  for (int expected : {1, 0, 1}) {
    Tap(kAudioSwitch);
    // The fallback of -1 can't pass for a stored 0 if the key was never written.
    EXPECT_EQ(prefs().GetInt(G::kAudio, -1), expected);
    EXPECT_EQ(audio.IsOn, expected == 1);
    EXPECT_EQ(audio.img->sprite, expected == 1 ? "UI/switch_on" : "UI/switch_off");
  }
  Tap(kHapticsSwitch);
  EXPECT_EQ(prefs().GetInt(G::kHaptics, -1), 0);
  Tap("Settings/Card/CloseButton");
  EXPECT_FALSE(Shown("Settings"));
  // Reopened, the panel keeps its own state: no second start-up, no extra taps.
  const int taps = Taps();
  Tap("Menu/SettingsButton");
  w.Run(1);
  // The one extra tap is the settings button's own. Haptics is off by now, so a repeated start-up
  // would toggle that switch again and give a second tap; sound ended at 1 above, so it would be
  // heard.
  EXPECT_EQ(Taps(), taps + 1);
  EXPECT_EQ(Obj(kHapticsSwitch).GetComponent<Switch>()->img->sprite, "UI/switch_off");
}

// PlayBgm reads the setting at each call: it pauses the music when sound is off and resumes it
// when sound is on. Writing the preference alone leaves the music as it was until that next call.
TEST_F(Settings, SoundOffSilencesEffectsAndPausesTheMusicAtItsNextRequest) {
  Start();
  AudioManager& audio = *AudioManager::instance;
  audio.PlayBgm();
  w.Run(1);
  ASSERT_TRUE(audio.srcBgm->isPlaying());
  Tap("Menu/SettingsButton");
  w.Run(1);
  Tap(kAudioSwitch);  // heard: the switch taps before it turns the sound off
  EXPECT_EQ(prefs().GetInt(G::kAudio, -1), 0);
  const int taps = Taps();
  audio.Tap();
  audio.Pick();
  audio.Tick();
  w.Run(2);
  EXPECT_EQ(Taps(), taps);
  // The last recorded clip is still the switch's own tap, which shows that Pick and Tick left
  // nothing behind either.
  EXPECT_EQ(sounds.back().clip, "Tap");
  EXPECT_TRUE(audio.srcBgm->paused) << "the switch's press also asks the music to follow";
  audio.PlayBgm();
  EXPECT_TRUE(audio.srcBgm->paused);
  prefs().SetInt(G::kAudio, 1);
  audio.PlayBgm();
  EXPECT_TRUE(audio.srcBgm->isPlaying()) << "resumed, not restarted";
  // Sound is on here, so this pause comes from the call itself and not from the setting.
  audio.PauseBgm();
  EXPECT_TRUE(audio.srcBgm->paused);
}

TEST_F(Settings, EffectsPlayAtOnceOverEachOtherOrAfterADelay) {
  Start();
  AudioManager& audio = *AudioManager::instance;
  // Drops what the start of the level recorded, so that the sizes and indexes below count only the
  // effects asked for here.
  sounds.clear();
  audio.Pick();
  audio.Tap();
  w.Run(1);
  using Kind = fw::AudioSource::Command::Kind;
  ASSERT_EQ(sounds.size(), 2u);
  EXPECT_EQ(sounds[0].kind, Kind::OneShot);
  EXPECT_EQ(sounds[0].clip, "Pickup");
  EXPECT_EQ(sounds[1].kind, Kind::OneShot) << "overlaps the pickup";
  sounds.clear();
  const double asked = Now();
  // The second argument is the delay in seconds and the third the volume. Twenty frames at 1/60 s
  // are about 0.33 s, enough to pass the 0.2 s delay.
  audio.PlaySfx("Tick", 0.2f, 0.5f);
  w.Run(20);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].kind, Kind::Start);
  EXPECT_EQ(sounds[0].clip, "Tick");
  // A delayed effect can start only on a frame, so it may be up to one frame off; the extra 1e-6
  // absorbs float rounding of 0.2f.
  EXPECT_NEAR(sounds[0].time - asked, 0.2, 1.0 / 60 + 1e-6);
  EXPECT_EQ(audio.srcSfx->volume, 0.5f);
}

// The manager created first must stay the single instance: the play scene brings another that has
// to give way, both on the first load and on a reload. The pointer taken here is compared again
// after the reload to prove it is the same object.
TEST_F(Settings, OneAudioManagerLivesFromTheBootSceneThroughEveryLoad) {
  ASSERT_TRUE(w.Load("Boot").ok());
  w.Run(3);
  ASSERT_EQ(w.engine().activeScene(), "PlayScene");
  AudioManager* first = AudioManager::instance.get();
  ASSERT_TRUE(first);
  EXPECT_EQ(w.engine().FindObjectsOfType<AudioManager>().size(), 1u)
      << "the play scene's own one went";
  EXPECT_TRUE(first->srcBgm && first->srcSfx && first->srcBgm != first->srcSfx);
  GameManager::instance->ReloadLevel();
  w.Run(2);
  EXPECT_EQ(AudioManager::instance.get(), first);
  EXPECT_EQ(w.engine().FindObjectsOfType<AudioManager>().size(), 1u);
  // Taps still reach the survivor after the reload.
  const int taps = Taps();
  GameManager::instance->ShowSettings();
  w.Run(1);
  EXPECT_EQ(Taps(), taps + 1);
}

// The lower bounds belong to the higher level: 0.33 is already Medium and 0.66 already Heavy. The
// sign is ignored, so -0.5 counts as 0.5; values above 1 and infinity stay Heavy, and NaN falls to
// Light.
TEST(HapticLevels, StrengthsMapToThreeLevels) {
  const struct {
    float intensity;
    HapticIntensity level;
  } cases[] = {
      {0, HapticIntensity::Light},
      {0.32f, HapticIntensity::Light},
      {0.33f, HapticIntensity::Medium},
      {0.5f, HapticIntensity::Medium},
      {-0.5f, HapticIntensity::Medium},
      {0.66f, HapticIntensity::Heavy},
      {5, HapticIntensity::Heavy},
      {1e30f, HapticIntensity::Heavy},
      {std::numeric_limits<float>::infinity(), HapticIntensity::Heavy},
      {std::nanf(""), HapticIntensity::Light},
  };
  for (const auto& c : cases) EXPECT_EQ(Haptics::LevelOf(c.intensity), c.level) << c.intensity;
}

TEST_F(Settings, PulsesFollowTheHapticsSettingAtEveryRequest) {
  Start();
  Tap("HUD/TestHapticsFeedback");  // bound with 0.5
  EXPECT_EQ(Pulses(HapticPulse::Medium), 1);
  Haptics::Feedback(w.engine(), 0.1f);
  Haptics::Feedback(w.engine(), HapticIntensity::Heavy);
  EXPECT_EQ(Pulses(HapticPulse::Light), 1);
  EXPECT_EQ(Pulses(HapticPulse::Heavy), 1);
  prefs().SetInt(G::kHaptics, 0);
  Haptics::Feedback(w.engine(), 0.9f);
  // The count stays at the one Heavy pulse from before: 0.9 would be Heavy, but the setting is
  // off.
  EXPECT_EQ(Pulses(HapticPulse::Heavy), 1);
  prefs().SetInt(G::kHaptics, 2);  // anything but 0 is on
  Haptics::Feedback(w.engine(), 0.9f);
  EXPECT_EQ(Pulses(HapticPulse::Heavy), 2);
}

// Four coins give one pulse at the start and one each on arrival, 1 + 4 = 5. None has arrived
// after 30 frames (0.5 s) and all have after 45 (0.75 s). The 120 is the total for the flight, not
// the value of a coin.
TEST_F(Settings, ACoinFlightPulsesAtItsStartAndForEveryCoinThatArrives) {
  Start();
  GameManager::instance->FlyCoins(120, 4, {540, 960, 0});
  EXPECT_EQ(Pulses(HapticPulse::Medium), 1);
  w.Run(30);
  EXPECT_EQ(Pulses(HapticPulse::Medium), 1) << "not before the coins arrive";
  w.Run(15);
  EXPECT_EQ(Pulses(HapticPulse::Medium), 5);
  EXPECT_EQ(G::dc.GetMoney(), 120);
}

}  // namespace

}  // namespace fuseway
