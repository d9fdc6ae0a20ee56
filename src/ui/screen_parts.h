// How the screens look while they change, parts the level designer places on interface objects:
//  - HideUnderDialogs: on a layer of the screen (the HUD, the menu, the run's buttons) with a
//    CanvasGroup; while any of its dialogs is open the layer fades out, so no text of it shows
//    through the dialog's dimmed backdrop, and it comes back when they close. Real time: a pause
//    (time scale 0) opens dialogs too.
//  - FocusRing: a ring drawn around the button that Enter, Space or a gamepad's A would press
//    (the topmost primary button within reach), pulsing gently; hidden when there is none.
//  - ScreenFade: a cover over the whole canvas that fades out as the scene begins, and fades in
//    on FadeOut() before a change that waits (the next level's 0.3 s): a scene change is a dip
//    through the cover colour rather than a cut. It never takes a tap.
//  - Sway: slides its element from side to side and back (the drag hint's hand on its track).
//  - MoneyCounter: the money label counts up (or down) to a new amount over a moment instead of
//    jumping; the first amount of a scene is shown as it is.
// None of them uses game time or the random numbers, so a run plays the same with or without them.
#pragma once

#include <vector>

#include "platform/core.h"
#include "platform/ui/ui.h"

namespace fuseway {

class HideUnderDialogs final : public fw::Component {
  FW_COMPONENT(HideUnderDialogs)
 public:
  std::vector<fw::Ref<fw::GameObject>> dialogs;
  /// Seconds of real time to fade out or back in.
  float fadeTime = 0.15f;

  static void Reflect(fw::TypeBuilder<HideUnderDialogs>& t) {
    t.Field("dialogs", &HideUnderDialogs::dialogs).Field("fadeTime", &HideUnderDialogs::fadeTime);
  }
  void OnLateFrame() override;
  /// Whether one of the dialogs is open now.
  bool DialogOpen() const;
};

class FocusRing final : public fw::Component {
  FW_COMPONENT(FocusRing)
 public:
  /// Canvas units the ring stands out from the button on each side.
  float margin = 18;
  /// How far the ring breathes in and out, in canvas units, and how fast (cycles per second).
  float pulse = 8;
  float rate = 1.2f;
  /// The button it rings now (empty: hidden); read by tests and tools.
  fw::Ref<fw::Button> target;

  static void Reflect(fw::TypeBuilder<FocusRing>& t) {
    t.Field("margin", &FocusRing::margin)
        .Field("pulse", &FocusRing::pulse)
        .Field("rate", &FocusRing::rate)
        .Field("target", &FocusRing::target);
  }
  void OnLateFrame() override;
};

class ScreenFade final : public fw::Component {
  FW_COMPONENT(ScreenFade)
 public:
  /// Seconds of real time of a fade.
  float duration = 0.25f;
  /// 1: covered, 0: clear; where the cover is heading.
  float target = 0;

  static void Reflect(fw::TypeBuilder<ScreenFade>& t) {
    t.Field("duration", &ScreenFade::duration)
        .Field("target", &ScreenFade::target)
        .Op("FadeOut", &ScreenFade::FadeOut);
  }
  void OnCreate() override;
  void OnLateFrame() override;
  /// Covers the screen over `duration`, before a scene change that waits for it.
  void FadeOut() { target = 1; }
  /// The cover's opacity now.
  float opacity() const;
};

class MoneyCounter final : public fw::Component {
  FW_COMPONENT(MoneyCounter)
 public:
  /// Seconds of real time a count takes.
  float duration = 0.6f;

  static void Reflect(fw::TypeBuilder<MoneyCounter>& t) {
    t.Field("duration", &MoneyCounter::duration);
  }
  /// Writes `amount` into `label`: counted to when the label has a MoneyCounter, else at once.
  static void Show(fw::Text* label, int amount);
  /// Counts to `amount` from what the label shows now (at once the first time).
  void CountTo(int amount);
  /// The amount the label is heading for.
  int amount() const { return to_; }
  void OnFrame() override;

 private:
  void Write(int shown);
  bool started_ = false;
  int from_ = 0, to_ = 0, shown_ = 0;
  float elapsed_ = 0;
};

class Sway final : public fw::Component {
  FW_COMPONENT(Sway)
 public:
  /// Canvas units either side of where the element was placed, and cycles per second.
  float reach = 220;
  float rate = 0.6f;

  static void Reflect(fw::TypeBuilder<Sway>& t) {
    t.Field("reach", &Sway::reach).Field("rate", &Sway::rate);
  }
  void OnEnable() override;
  void OnFrame() override;

 private:
  float centre_ = 0;
  double since_ = 0;
  bool placed_ = false;
};

}  // namespace fuseway
