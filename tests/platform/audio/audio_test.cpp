// Audio sources in game time and the synthesised clips (the SDL backend: mixer_test.cpp).
#include <gtest/gtest.h>

#include "platform/audio/audio.h"
#include "support/test_world.h"

namespace fw {
namespace {

/// Records what reaches the backend.
class Recorder final : public AudioBackend {
 public:
  std::vector<std::string> log;
  // Each Start takes the next number from 0, so a restarted source gets a new voice; the other
  // commands leave voice as it was.
  int nextVoice = 0;
  void Apply(const AudioSource::Command& c, int& voice) override {
    using K = AudioSource::Command::Kind;
    // Indexed by the numeric value of Kind, so the order must match the enum.
    const char* names[] = {"start", "stop", "pause", "resume", "oneshot"};
    if (c.kind == K::Start) voice = nextVoice++;
    // Commands without a clip log the bare verb, such as "stop"; those with one log "start Tick".
    log.push_back(std::string(names[static_cast<int>(c.kind)]) +
                  (c.clip ? " " + c.clip->name : ""));
  }
  void SetVolume(int, float) override {}
};

class AudioWorld : public ::testing::Test {
 protected:
  AudioWorld() {
    RegisterAudioComponents(w.types());
    auto m = std::make_unique<AudioModule>();
    auto r = std::make_unique<Recorder>();
    // The module takes ownership of the recorder in the next statement, so the plain pointer is
    // kept first. The backend is in place before the scene loads, which is how the log catches the
    // "start Music" of playOnAwake.
    rec = r.get();
    m->SetBackend(std::move(r));
    w.engine().AddModule(std::move(m));
    w.AddScene("S", R"({"objects": [
      {"name": "Music", "components": [{"type": "AudioSource", "clip": "Music", "loop": true, "playOnAwake": true}]},
      {"name": "Fx", "components": [{"type": "AudioSource", "clip": "Tick"}]}]})");
    EXPECT_TRUE(w.Load("S").ok());
  }
  AudioSource& Fx() { return *w.Find("Fx")->GetComponent<AudioSource>(); }
  test::TestWorld w;
  Recorder* rec = nullptr;
};

TEST(Clips, EveryNamedClipIsMadeAudibleAndTheSameEachTime) {
  for (auto name : ClipNames()) {
    SCOPED_TRACE(std::string(name));
    const AudioClip* c = FindClip(name);
    ASSERT_TRUE(c);
    EXPECT_GT(c->length(), 0.01f);
    int peak = 0;
    // Widened to int, where the magnitude of -32768 fits.
    for (int16_t s : c->samples()) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 3000) << "loud enough to hear";
    EXPECT_EQ(c->samples().front(), 0) << "faded in: no click";
    // The same pointer, not just equal samples: a clip is made once and then shared.
    EXPECT_EQ(FindClip(name), c);
  }
  EXPECT_EQ(FindClip("Kazoo"), nullptr);
  EXPECT_NEAR(FindClip("Music")->length(), 8.0f, 1e-3f);
}

TEST_F(AudioWorld, PlayEndsWithItsClipAndMusicLoops) {
  w.Run(1);
  EXPECT_TRUE(w.Find("Music")->GetComponent<AudioSource>()->isPlaying());
  Fx().Play();
  w.Run(1);
  EXPECT_TRUE(Fx().isPlaying());
  // One frame is about 16.7 ms, still inside the tick; three frames make 50 ms and are past its
  // end.
  w.Run(2);  // the tick is 20 ms long
  EXPECT_FALSE(Fx().isPlaying());
  w.Run(600);  // ten seconds: longer than the music loop
  EXPECT_TRUE(w.Find("Music")->GetComponent<AudioSource>()->isPlaying());
  // Neither a clip running out nor the music starting its loop again sends a command.
  EXPECT_EQ(rec->log, (std::vector<std::string>{"start Music", "start Tick"}));
}

TEST_F(AudioWorld, PlayDelayedWaitsInGameTimeAndReplacesWhatPlays) {
  Fx().clip = "Explosion";
  Fx().Play();
  w.Run(1);
  // The source counts as playing while it waits, although the backend has only been told to stop.
  Fx().PlayDelayed(0.5f);  // replaces the explosion at once, starts half a second later
  w.Run(1);
  EXPECT_TRUE(Fx().isPlaying());
  EXPECT_EQ(rec->log.back(), "stop");
  // 29 frames have now run since the call, one short of the 30 that make half a second; the two
  // after them cross it.
  w.Run(28);
  EXPECT_EQ(rec->log.back(), "stop");
  w.Run(2);
  EXPECT_EQ(rec->log.back(), "start Explosion");
}

TEST_F(AudioWorld, OneShotsOverlapAndPauseHoldsTheClip) {
  Fx().clip = "Explosion";
  Fx().Play();
  // One-shots neither stop the source's own clip nor each other, so the log has two of them and no
  // "stop".
  Fx().PlayOneShot("Tap");
  Fx().PlayOneShot("Tap");
  w.Run(6);
  Fx().Pause();
  const float at = Fx().time();
  w.Run(60);
  EXPECT_FALSE(Fx().isPlaying());
  // Pausing leaves the playing flag set and adds paused; isPlaying() is false for the pair. That
  // is why UnPause can resume at the held time without a new "start".
  EXPECT_TRUE(Fx().playing && Fx().paused);
  EXPECT_FLOAT_EQ(Fx().time(), at);
  Fx().UnPause();
  w.Run(1);
  EXPECT_TRUE(Fx().isPlaying());
  EXPECT_EQ(rec->log, (std::vector<std::string>{"start Music", "start Explosion", "oneshot Tap",
                                                "oneshot Tap", "pause", "resume"}));
}

TEST_F(AudioWorld, UnknownClipIsLoggedAndDestroyedSourcesStop) {
  test::LogCapture log;
  Fx().clip = "Kazoo";
  Fx().Play();
  EXPECT_TRUE(log.Contains("no clip named 'Kazoo'"));
  EXPECT_FALSE(Fx().isPlaying());
  // The music is still looping, so its source has to send the "stop" itself when it is destroyed
  // at the end of the frame.
  w.engine().DestroyAtFrameEnd(*w.Find("Music"));
  w.Run(2);
  EXPECT_EQ(rec->log.back(), "stop");
}

}  // namespace
}  // namespace fw
