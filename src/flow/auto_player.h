// The built-in autoplayer: it plays a level the way a player would, through the pointer only. It
// taps the start control, presses to start the run, steers towards bombs on the road and lines up
// with walls it can break, and at the result screen goes on to the next level. Headless runs
// without an input script use it, and level checks use it to prove a level can be won.
#pragma once

#include <string>
#include <vector>

#include "platform/core.h"

namespace fuseway {

class AutoPlayer final : public fw::EngineModule {
 public:
  /// `levels`: how many level results to see before asking the game to quit (0: never).
  explicit AutoPlayer(int levels = 0) : levels_(levels) {}

  void SampleInput(fw::Engine& engine) override;

  int wins() const { return wins_; }
  int losses() const { return losses_; }

 private:
  void Press(fw::Engine& engine, fw::Vector2 at);
  void Release(fw::Engine& engine);
  bool Tap(fw::Engine& engine, const std::string& name);
  float TargetX(fw::Engine& engine, fw::GameObject& character);
  /// The bombs lying ahead of the runner, nearest first (found once per run).
  const fw::GameObject* NextBomb(fw::GameObject& character, float beforeZ);

  int levels_;
  int wins_ = 0;
  int losses_ = 0;
  bool held_ = false;
  bool releaseNext_ = false;
  fw::Vector2 pointer_;
  fw::Vector2 pressedAt_;
  double lastTapTime_ = -100;
  fw::Ref<fw::Component> level_;  // the game manager of the level being played
  // That level's result panels, found once when it starts: shown, they are its result.
  fw::Ref<fw::GameObject> successPanel_;
  fw::Ref<fw::GameObject> failPanel_;
  bool resultSeen_ = false;
  // The level's bombs on the road, found once at the character's first steering frame and sorted
  // by depth; the runner only goes forward, so those it has passed are never looked at again.
  struct RoadBomb {
    fw::Ref<fw::GameObject> bomb;
    float z = 0;
  };
  fw::Ref<fw::GameObject> bombsOf_;
  std::vector<RoadBomb> bombs_;
  size_t passedBombs_ = 0;
};

}  // namespace fuseway
