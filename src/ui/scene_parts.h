// Small parts the level designer places on interface objects and effects:
//  - ShowHide: Show/Hide operations for a binding (the start control hides the menu with it).
//  - DevOnly: the object exists only in developer mode (--dev, or a developer build); otherwise it
//    is switched off as it is created, so it is neither drawn nor tappable.
//  - SoundCue: plays a clip through the audio manager, so the sound setting applies: when its
//    object is shown (an effect that appears), and on Play() or PlayClip(name) from a binding or an
//    animation event.
#pragma once

#include <string>

#include "flow/dev_mode.h"
#include "platform/core.h"
#include "ui/audio_manager.h"

class ShowHide final : public fw::Component {
  FW_COMPONENT(ShowHide)
 public:
  static void Reflect(fw::TypeBuilder<ShowHide>& t) {
    t.Op("Show", &ShowHide::Show).Op("Hide", &ShowHide::Hide);
  }
  void Show() { gameObject().SetActive(true); }
  void Hide() { gameObject().SetActive(false); }
};

class DevOnly final : public fw::Component {
  FW_COMPONENT(DevOnly)
 public:
  static void Reflect(fw::TypeBuilder<DevOnly>&) {}
  void OnCreate() override {
    if (!IsDevMode(engine())) gameObject().SetActive(false);
  }
};

class SoundCue final : public fw::Component {
  FW_COMPONENT(SoundCue)
 public:
  std::string clip;
  float volume = 1;
  bool onShow = true;

  static void Reflect(fw::TypeBuilder<SoundCue>& t) {
    t.Field("clip", &SoundCue::clip)
        .Field("volume", &SoundCue::volume)
        .Field("onShow", &SoundCue::onShow)
        .Op("Play", &SoundCue::Play)
        .Op("PlayClip", &SoundCue::PlayClip);
  }
  void OnEnable() override {
    if (onShow) Play();
  }
  void Play() { PlayClip(clip); }
  void PlayClip(std::string name) {
    if (AudioManager::instance && !name.empty()) AudioManager::instance->PlaySfx(name, 0, volume);
  }
};
