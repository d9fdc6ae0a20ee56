// The real play scene in-process for the interface's tests: preferences in memory, every module
// installed, sounds recorded by a backend that notes what each source was told to play and when,
// and taps delivered through the pointer so the scene's own button bindings run.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/g.h"
#include "data/prefs.h"
#include "flow/game_manager.h"
#include "platform/audio/audio.h"
#include "platform/haptics/haptics.h"
#include "platform/ui/ui.h"
#include "support/game_world.h"

namespace fuseway {

namespace ui_test {

struct Sound {
  fw::AudioSource::Command::Kind kind;
  std::string clip;
  double time;
};

class RecordingBackend final : public fw::AudioBackend {
 public:
  RecordingBackend(std::vector<Sound>& out, fw::Engine& engine) : out_(out), engine_(engine) {}
  void Apply(const fw::AudioSource::Command& c, int& voice) override {
    if (voice < 0) voice = next_++;
    out_.push_back({c.kind, c.clip ? c.clip->name : "", engine_.time().time});
  }
  void SetVolume(int, float) override {}
  void StopOneShots() override {
    out_.push_back({fw::AudioSource::Command::Kind::Stop, "effects", engine_.time().time});
  }

 private:
  std::vector<Sound>& out_;
  fw::Engine& engine_;
  int next_ = 0;
};

class PlayScreens : public testing::Test {
 public:
  /// Developer mode (the test controls) on unless a fixture says otherwise.
  explicit PlayScreens(bool dev = true) : w(WithDev(dev)) {}
  void SetUp() override {
    w.engine().GetModule<fw::AudioModule>()->SetBackend(
        std::make_unique<RecordingBackend>(sounds, w.engine()));
    w.engine().OnSceneLoaded([this](const std::string&) { ++loads; });
  }
  /// Loads the play scene (after `stored` has set preferences) and runs its first frame.
  void Start(const std::function<void(fw::Preferences&)>& stored = {}) {
    if (stored) stored(prefs());
    const fw::Status s = w.Start();
    ASSERT_TRUE(s.ok()) << s.message();
    loads = 0;
  }
  /// PLAY, the camera's glide, then the first press (Enter, as a tap could miss a frame without a
  /// physics step): the run is on.
  void StartRun() {
    Tap("HUD/Tip/TipText/StartButton");
    w.Run(40);
    w.engine().input().QueueAction(fw::InputAction::Submit);
    w.Run(2);
    ASSERT_EQ(GameManager::instance->gp, GamePhase::Play);
  }
  fw::Preferences& prefs() { return Prefs(w.engine()); }
  fw::GameObject& Obj(const std::string& path) { return w.CanvasObject(path); }
  bool Shown(const std::string& path) { return Obj(path).activeInHierarchy(); }
  void Tap(const std::string& path) { w.Tap(Obj(path)); }
  /// Tap sounds heard so far (one-shots and delayed starts of the tap clip).
  int Taps() const {
    int n = 0;
    for (const auto& s : sounds) n += s.clip == "Tap";
    return n;
  }
  int Pulses(fw::HapticPulse p) { return w.engine().GetModule<fw::HapticsModule>()->pulses(p); }
  double Now() { return w.engine().time().time; }

  static fw::app::Options WithDev(bool on) {
    fw::app::Options o;
    o.dev = on;
    return o;
  }

  fw::test::GameWorld w;
  std::vector<Sound> sounds;
  int loads = 0;
};

}  // namespace ui_test

}  // namespace fuseway
