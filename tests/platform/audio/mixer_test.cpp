// The SDL2_mixer backend on a machine without a sound card: the dummy driver, and a driver that
// does not exist falling back to it.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/audio/sdl/mixer_backend.h"
#include "support/test_world.h"

namespace fw {
namespace {

TEST(Mixer, RunsOnTheDummyDriverAndSurvivesAMissingDevice) {
  for (const char* driver : {"dummy", "no-such-driver"}) {
    SCOPED_TRACE(driver);
    SDL_SetHint(SDL_HINT_AUDIODRIVER, driver);
    test::LogCapture log;
    Result<std::unique_ptr<MixerBackend>> opened = MixerBackend::Open();
    ASSERT_TRUE(opened.ok()) << "falls back to the dummy driver: " << opened.message();
    const std::unique_ptr<MixerBackend> mixer = std::move(opened).value();
    EXPECT_EQ(mixer->driver(), "dummy");
    EXPECT_LE(log.lines().size(), 1u);
    int voice = -1;
    mixer->Apply({AudioSource::Command::Kind::Start, FindClip("Music"), 0.5f, true}, voice);
    EXPECT_GE(voice, 0);
    mixer->Apply({AudioSource::Command::Kind::OneShot, FindClip("GlassCrash"), 1.0f, false}, voice);
    mixer->Apply({AudioSource::Command::Kind::Pause}, voice);
    mixer->Apply({AudioSource::Command::Kind::Stop}, voice);
    EXPECT_EQ(voice, -1);
  }
}

}  // namespace
}  // namespace fw
