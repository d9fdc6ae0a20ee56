// Sound: audio sources that play synthesised clips, and the backend that makes them heard.
//
// Clips are made by our own code (no sound files): "Tap" (a click), "Pickup" (a rising
// blip), "Tick", "Explosion" (a low thump with noise), "GlassCrash" (bright noisy shards), "Coin"
// (two pings), "Chest" (a knock and a shimmer), "Fanfare" (a rising chord), "Lose" (falling
// notes) and "Music" (a short cheerful loop). Mono 16-bit at 44.1 kHz. A clip's samples are made
// the first time something asks for them; the mixer makes them all on a thread of its own as it
// opens, so neither a headless run (which never asks) nor the first level's frame pays for them.
//
// An AudioSource keeps its own state in game time, with or without a device, so headless runs and
// traces see the same playing/paused states as a windowed run: Play starts the clip now,
// PlayDelayed starts it after a delay (either replaces what the source was playing), PlayOneShot
// overlaps a clip with whatever plays, Pause/UnPause hold and resume, and a looping source (music)
// plays until it is stopped. The AudioModule applies those states to a backend, or to none
// (headless). The desktop backend, on SDL2_mixer, is in audio/sdl.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core.h"

namespace fw {

/// A clip's length is known at once; its samples are synthesised the first time they are asked
/// for. Sources only need the length, so a run without a sound device never pays for synthesis
/// (seconds of music are hundreds of millions of instructions).
class AudioClip {
 public:
  AudioClip(std::string name, size_t frames, std::function<std::vector<int16_t>()> synthesise)
      : name(std::move(name)), frames_(frames), synthesise_(std::move(synthesise)) {}
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string name;
  static constexpr int sampleRate = 44100;
  size_t frames() const { return frames_; }
  float length() const { return static_cast<float>(frames_) / static_cast<float>(sampleRate); }
  /// Mono, `frames()` long; safe to call from several threads (the first caller makes them).
  const std::vector<int16_t>& samples() const;

 private:
  size_t frames_;
  std::function<std::vector<int16_t>()> synthesise_;
  mutable std::once_flag made_;
  mutable std::vector<int16_t> samples_;
};

/// The clip of that name (its samples made on first use); nullptr for unknown names.
const AudioClip* FindClip(std::string_view name);
const std::vector<std::string_view>& ClipNames();

class AudioSource final : public Component {
  FW_COMPONENT(AudioSource)
 public:
  std::string clip;
  float volume = 1;
  bool loop = false;
  bool playOnAwake = false;
  bool playing = false;
  bool paused = false;

  static void Reflect(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("playing", &AudioSource::playing)
        .Field("paused", &AudioSource::paused)
        .Op("Play", &AudioSource::Play)
        .Op("Stop", &AudioSource::Stop)
        .Op("Pause", &AudioSource::Pause)
        .Op("UnPause", &AudioSource::UnPause)
        .Op("PlayDelayed", &AudioSource::PlayDelayed)
        .Op("PlayOneShot", &AudioSource::PlayOneShotNamed);
  }

  void OnEnable() override {
    if (playOnAwake) Play();
  }
  void OnDisable() override { Stop(); }

  void Play() { PlayDelayed(0); }
  /// Starts the clip after `seconds` of game time, replacing what this source plays.
  void PlayDelayed(float seconds);
  void Stop();
  void Pause();
  void UnPause();
  /// Plays a clip over whatever this source plays, at volume * scale.
  void PlayOneShot(std::string_view clipName, float volumeScale = 1.0f);
  void PlayOneShotNamed(const std::string& clipName) { PlayOneShot(clipName); }
  bool isPlaying() const { return playing && !paused; }
  /// Seconds into the clip (0 while waiting out a delay).
  float time() const;

  /// Called by the module each frame with the game time: delays run out, clips end.
  void Advance(double now);

  struct Command {
    enum class Kind { Start, Stop, Pause, Resume, OneShot } kind = Kind::Start;
    const AudioClip* clip = nullptr;
    float volume = 1;
    bool loop = false;
  };
  /// What changed since the last frame, for the backend.
  std::vector<Command> TakeCommands() { return std::move(commands_); }
  /// Forgets one-shots asked for this frame that the backend has not started yet.
  void DropPendingOneShots();

 private:
  double Now() const { return engine().time().time; }
  std::vector<Command> commands_;
  const AudioClip* playing_ = nullptr;
  double startAt_ = 0;   // game time the clip starts (or started) at
  double pausedAt_ = 0;  // elapsed clip time when paused
  bool waiting_ = false;
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  /// Carries out a source's commands; `voice` is the source's own channel handle (starts at -1).
  virtual void Apply(const AudioSource::Command& c, int& voice) = 0;
  virtual void SetVolume(int voice, float volume) = 0;
  /// Silences every one-shot now playing.
  virtual void StopOneShots() {}
  /// While suspended (the app out of sight) nothing is heard: what plays holds where it is and
  /// what starts waits; resumed, they go on, except what the game paused or stopped meanwhile.
  virtual void SetSuspended(bool) {}
};

class AudioModule final : public EngineModule {
 public:
  void SetBackend(std::unique_ptr<AudioBackend> backend) { backend_ = std::move(backend); }
  AudioBackend* backend() const { return backend_.get(); }
  void AdvanceFrame(Engine& engine) override;
  /// Stops every sound effect (sources that do not loop, and one-shots); looping sources (music)
  /// are left to their owners.
  void StopEffects(Engine& engine);
  /// The backend falls silent at once, or sounds again (AudioBackend::SetSuspended): for when the
  /// app goes out of sight, which may come between frames.
  void SetSuspended(bool suspended) {
    if (backend_) backend_->SetSuspended(suspended);
  }

 private:
  std::unique_ptr<AudioBackend> backend_;
  std::unordered_map<const AudioSource*, std::pair<Ref<AudioSource>, int>> voices_;
};

void RegisterAudioComponents(TypeRegistry& types);
/// Registers the audio component types and adds the audio module, without a backend: sources keep
/// their states and stay silent until the app gives it one (SetBackend).
AudioModule& InstallAudio(Engine& engine);

}  // namespace fw
