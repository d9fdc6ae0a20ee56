// The desktop sound backend: SDL2_mixer. When no sound device opens (SDL picks ALSA and there is
// no card), the mixer tries SDL's dummy driver; if even that fails the game is silent, with one
// log line. Only the app links it; the audio module and the game know the AudioBackend interface.
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"

namespace fw {

/// SDL2_mixer; Open() is an error (the game then runs silent) when no device opens, dummy included.
class MixerBackend final : public AudioBackend {
 public:
  static Result<std::unique_ptr<MixerBackend>> Open();
  ~MixerBackend() override;
  void Apply(const AudioSource::Command& c, int& voice) override;
  void SetVolume(int voice, float volume) override;
  void StopOneShots() override;
  /// Pauses the channels that play (and each one started meanwhile) and resumes them after.
  void SetSuspended(bool suspended) override;
  /// The SDL audio driver in use ("pulseaudio", "dummy", ...).
  const std::string& driver() const { return driver_; }

 private:
  MixerBackend() = default;
  struct Chunk;
  Chunk* ChunkFor(const AudioClip& clip);
  std::string driver_;
  std::vector<std::unique_ptr<Chunk>> chunks_;
  bool suspended_ = false;
  std::vector<int> held_;  // channels paused by the suspension, resumed with it
#ifndef __EMSCRIPTEN__
  std::jthread synthesis_;  // makes every clip's samples ahead of their first use
#endif
};

}  // namespace fw
