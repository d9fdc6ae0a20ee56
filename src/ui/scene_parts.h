// Small parts the level designer places on interface objects and effects:
//  - ShowHide: Show/Hide operations for a binding (the start control hides the menu with it).
//  - DevOnly: the object exists only in developer mode (--dev, or a developer build); otherwise it
//    is switched off as it is created, so it is neither drawn nor tappable.
//  - SoundCue: plays a clip through the audio manager, so the sound setting applies: when its
//    object is shown (an effect that appears), and on Play() or PlayClip(name) from a binding or an
//    animation event; with `music` it starts the music at its first frame, and UpdateMusic() plays
//    or pauses it as the setting says.
#pragma once

#include <string>

#include "flow/dev_mode.h"
#include "platform/core.h"
#include "ui/audio_manager.h"
#include "ui/showable.h"

namespace fuseway {

class ShowHide final : public fw::Component, public Showable<ShowHide> {
  FW_COMPONENT(ShowHide)
 public:
  static void Reflect(fw::TypeBuilder<ShowHide>& t) { ReflectShowHide(t); }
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
  /// Starts the music (paused instead when sound is off) at its first frame.
  bool music = false;

  static void Reflect(fw::TypeBuilder<SoundCue>& t) {
    t.Field("clip", &SoundCue::clip)
        .Field("volume", &SoundCue::volume)
        .Field("onShow", &SoundCue::onShow)
        .Field("music", &SoundCue::music)
        .Op("Play", &SoundCue::Play)
        .Op("PlayClip", &SoundCue::PlayClip)
        .Op("UpdateMusic", &SoundCue::UpdateMusic);
  }
  void OnEnable() override {
    if (onShow) Play();
  }
  void OnFirstFrame() override {
    if (music) UpdateMusic();
  }
  /// The music on or paused as the sound setting now says (a binding after the sound switch).
  void UpdateMusic() {
    if (AudioManager::instance) AudioManager::instance->PlayBgm();
  }
  void Play() { PlayClip(clip); }
  void PlayClip(const std::string& name) {
    if (AudioManager::instance && !name.empty()) AudioManager::instance->PlaySfx(name, 0, volume);
  }
};

}  // namespace fuseway
