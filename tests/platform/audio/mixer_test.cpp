// The SDL2_mixer backend on a machine without a sound card: the dummy driver, and a driver that
// does not exist falling back to it; falling silent while the app is out of sight.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/audio/sdl/mixer_backend.h"
#include "support/test_world.h"

namespace fw {
namespace {

TEST(Mixer, RunsOnTheDummyDriverAndSurvivesAMissingDevice) {
  for (const char* driver : {"dummy", "no-such-driver"}) {
    SCOPED_TRACE(driver);
    SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
    // Capture starts before Open so that anything logged while the driver is chosen is counted
    // below.
    test::LogCapture log;
    Result<std::unique_ptr<MixerBackend>> opened = MixerBackend::Open();
    ASSERT_TRUE(opened.ok()) << "falls back to the dummy driver: " << opened.message();
    const std::unique_ptr<MixerBackend> mixer = std::move(opened).value();
    EXPECT_EQ(mixer->driver(), "dummy");
    // At most one line may be logged per open, and none is required, so the same check fits both
    // drivers.
    EXPECT_LE(log.lines().size(), 1u);
    // -1 means no voice. Apply takes the variable by reference: Start writes the voice into it and
    // Stop puts -1 back.
    int voice = -1;
    mixer->Apply({AudioSource::Command::Kind::Start, FindClip("Music"), 0.5f, true}, voice);
    EXPECT_GE(voice, 0);
    mixer->Apply({AudioSource::Command::Kind::OneShot, FindClip("GlassCrash"), 1.0f, false}, voice);
    mixer->Apply({AudioSource::Command::Kind::Pause}, voice);
    mixer->Apply({AudioSource::Command::Kind::Stop}, voice);
    EXPECT_EQ(voice, -1);
  }
}

TEST(Mixer, OutOfSightEverythingHoldsAndWhatTheGamePausedMeanwhileStaysPaused) {
  SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  Result<std::unique_ptr<MixerBackend>> opened = MixerBackend::Open();
  ASSERT_TRUE(opened.ok()) << opened.message();
  const std::unique_ptr<MixerBackend> mixer = std::move(opened).value();
  using K = AudioSource::Command::Kind;
  // Three voices for three cases: music is paused by the game while suspended, loop is left alone,
  // late starts while suspended.
  int music = -1, loop = -1, late = -1;
  mixer->Apply({K::Start, FindClip("Music"), 0.5f, true}, music);
  mixer->Apply({K::Start, FindClip("Tick"), 1.0f, true}, loop);
  ASSERT_GE(music, 0);
  ASSERT_GE(loop, 0);
  // Mix_Playing still reports a paused channel as playing, so being heard needs both checks.
  const auto heard = [](int voice) { return Mix_Playing(voice) && !Mix_Paused(voice); };

  mixer->SetSuspended(true);
  EXPECT_FALSE(heard(music));
  EXPECT_FALSE(heard(loop));
  // The channel is already silent here, so this pause must be remembered apart from the
  // suspension, or lifting that would restart the music.
  mixer->Apply({K::Pause}, music);  // the game pauses in its next frame
  mixer->Apply({K::Start, FindClip("Coin"), 1.0f, true}, late);
  EXPECT_FALSE(heard(late)) << "what starts out of sight waits";
  // Given -1, Mix_Playing counts all playing channels, paused ones included, so even a one-shot
  // started and held at once would raise the number.
  const int before = Mix_Playing(-1);
  int shot = -1;
  mixer->Apply({K::OneShot, FindClip("GlassCrash"), 1.0f, false}, shot);
  EXPECT_EQ(Mix_Playing(-1), before) << "a one-shot out of sight is dropped";
  // Suspension is a state, not a count: the single false below has to undo both calls.
  mixer->SetSuspended(true);  // a second notice changes nothing

  mixer->SetSuspended(false);
  EXPECT_FALSE(heard(music)) << "paused by the game: only the player resumes it";
  EXPECT_TRUE(heard(loop));
  EXPECT_TRUE(heard(late));
  mixer->Apply({K::Resume}, music);
  EXPECT_TRUE(heard(music));
}

}  // namespace
}  // namespace fw
