// The first-run hints: a short line at the moment each matters in a player's first runs (a bomb
// on the road ahead, a wall ahead, fever), each shown once per player and remembered in the
// preference store under "HintsSeen" (one bit per hint), so a hint seen before a restart never
// comes back. A hint never blocks input: the bubble takes no taps and the run goes on under it.
// One hint at a time; a moment that passes while another is up waits for its next occurrence
// (the next bomb, the next wall), and fever, which lasts, shows as soon as the bubble is free.
// The built-in autoplayer is no player to teach: with it, no hint shows and nothing is stored.
#pragma once

#include <string>

#include "platform/core.h"
#include "platform/ui/ui.h"

namespace fuseway {

class RunHints final : public fw::Component {
  FW_COMPONENT(RunHints)
 public:
  enum Hint { kBomb = 0, kWall = 1, kFever = 2, kHints = 3 };

  /// The bubble (with a CanvasGroup) and its label, set by the level designer.
  fw::Ref<fw::GameObject> bubble;
  fw::Ref<fw::Text> label;
  std::string bombText = "Run into bombs to pick them up!";
  std::string wallText =
      "Bombs fly at walls by themselves.\nA number is the hits its column needs.";
  std::string feverText = "6 bombs: FEVER! Run faster,\nand every throw clears a whole wall.";
  /// How far ahead (metres along the runner's way) a bomb or a wall is when its hint shows.
  float bombAhead = 12;
  float wallAhead = 20;
  /// Seconds of game time a hint stays, and of its fade in and out.
  float showFor = 3;
  float fadeTime = 0.2f;
  /// Hints seen so far, one bit per Hint; the one up now (-1: none) and its age.
  int seen = 0;
  int showing = -1;
  float shown = 0;

  static void Reflect(fw::TypeBuilder<RunHints>& t);

  void OnFirstFrame() override;
  void OnFrame() override;

  bool Seen(Hint h) const { return (seen >> h & 1) != 0; }

 private:
  /// The hint whose moment it is now, or -1.
  int Due() const;
  void Begin(Hint h);
  void SetBubble(float alpha);
};

}  // namespace fuseway
