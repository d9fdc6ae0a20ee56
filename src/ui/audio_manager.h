// The one sound player of the process: background music on its object's first audio source,
// short effects on the second. It lives from the first scene that has one (the boot scene) through
// every later load; a manager in a later scene destroys its own object when it is created.
//
// The "Audio" preference is read at every request, so the settings switch takes effect at the
// next sound; any stored value but 0 counts as on. Turning sound off stops nothing that already
// plays, and leaves the music as it is until the next PlayBgm or PauseBgm.
#pragma once

#include <string>

#include "platform/audio/audio.h"
#include "platform/core.h"

namespace fuseway {

class AudioManager final : public fw::Component {
  FW_COMPONENT(AudioManager)
 public:
  static fw::Ref<AudioManager> instance;

  /// Clip names (see platform/audio/audio.h for the clips there are).
  std::string tap;
  std::string pick;
  std::string ticking;
  fw::Ref<fw::AudioSource> srcBgm;
  fw::Ref<fw::AudioSource> srcSfx;

  static void Reflect(fw::TypeBuilder<AudioManager>& t);

  void OnCreate() override;
  void OnFirstFrame() override;

  /// After `delay` seconds (replacing what the effects source plays), or at once over it.
  void PlaySfx(const std::string& clip, float delay, float volume);
  void PlayBgm();
  void PauseBgm();
  void Tap() { PlaySfx(tap, 0, 1); }
  void Pick() { PlaySfx(pick, 0, 1); }
  void Tick() { PlaySfx(ticking, 0, 1); }

 private:
  bool SoundOn() const;
  void TakeSources();
};

/// The button tap, where there is an audio manager to play it.
inline void PlayTapSound() {
  if (AudioManager::instance) AudioManager::instance->Tap();
}

}  // namespace fuseway
