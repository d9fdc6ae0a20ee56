// The desktop sound backend on SDL2_mixer: each source's commands become channel calls, and each
// synthesised clip is converted once to the device's rate and channel count.
#include "platform/audio/sdl/mixer_backend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fw {

namespace {
constexpr int kRate = 44100;  // the clips' rate: the device is asked for it
}  // namespace

namespace {
// Mixer channel group of the one-shots, so they can be silenced together.
constexpr int kOneShotGroup = 1;
}  // namespace

struct MixerBackend::Chunk {
  const AudioClip* clip = nullptr;
  std::vector<int16_t> pcm;
  Mix_Chunk* chunk = nullptr;
  ~Chunk() {
    if (chunk) Mix_FreeChunk(chunk);
  }
};

Result<std::unique_ptr<MixerBackend>> MixerBackend::Open() {
  auto tryOpen = []() -> Status {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Status::Error(SDL_GetError());
    if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024) != 0) {
      Status error = Status::Error(Mix_GetError());  // read before SDL_Quit can overwrite it
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return error;
    }
    return Status::Ok();
  };
  // With no sound card and no sound server, asking the real drivers only makes ALSA print its own
  // complaints: go straight to the dummy driver.
#ifdef __EMSCRIPTEN__
  const bool server = true;  // a page always has the browser's Web Audio
#else
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const bool server =
      std::getenv("PULSE_SERVER") ||
      (runtime && (std::filesystem::exists(std::filesystem::path(runtime) / "pulse" / "native") ||
                   std::filesystem::exists(std::filesystem::path(runtime) / "pipewire-0")));
#endif
  const bool hinted = SDL_GetHint(SDL_HINT_AUDIODRIVER) != nullptr;
  std::string why = "no sound card or sound server";
  bool opened = false;
  if (hinted || server || std::filesystem::exists("/dev/snd")) {
    Status real = tryOpen();
    opened = real.ok();
    if (!opened) why = real.message();
  }
  if (!opened) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
    // The dummy driver's own refusal says less than why the real one failed: that is reported.
    if (!tryOpen().ok())
      return Status::Error("audio: no sound device (" + why + "); the game runs silent");
    Log::Info("audio: no sound device (" + why + "); using SDL's dummy driver, silent");
  }
  Mix_AllocateChannels(32);
  std::unique_ptr<MixerBackend> b(new MixerBackend());
  if (const char* d = SDL_GetCurrentAudioDriver()) b->driver_ = d;
#ifndef __EMSCRIPTEN__
  // Synthesis takes tens of milliseconds: done beside the start-up, the music is ready when the
  // first level starts it instead of holding up that frame. The music first: it is the longest
  // clip and the first a level plays (made last, a cold start's first level waited for it).
  // (A page has one thread: there each clip is made at its first use.)
  b->synthesis_ = std::jthread([](const std::stop_token& stop) {
    std::vector<std::string_view> order = ClipNames();
    std::stable_partition(order.begin(), order.end(),
                          [](std::string_view name) { return name == "Music"; });
    for (std::string_view name : order) {
      if (stop.stop_requested()) return;
      FindClip(name)->samples();
    }
  });
#endif
  return b;
}

MixerBackend::~MixerBackend() {
  Mix_HaltChannel(-1);
  chunks_.clear();
  Mix_CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

MixerBackend::Chunk* MixerBackend::ChunkFor(const AudioClip& clip) {
  for (auto& c : chunks_)
    if (c->clip == &clip) return c->chunk ? c.get() : nullptr;
  auto c = std::make_unique<Chunk>();
  c->clip = &clip;
  int freq = kRate, channels = 2;
  Uint16 format = AUDIO_S16SYS;
  Mix_QuerySpec(&freq, &format, &channels);
  // The device may run at another rate or channel count: resample (nearest) and spread.
  const std::vector<int16_t>& samples = clip.samples();
  const double step = static_cast<double>(AudioClip::sampleRate) / freq;
  const size_t frames = static_cast<size_t>(static_cast<double>(samples.size()) / step);
  c->pcm.resize(frames * static_cast<size_t>(channels));
  const auto ch = static_cast<size_t>(channels);
  if (AudioClip::sampleRate == freq && channels == 2) {
    // The usual device: the clip's own rate in stereo, each sample twice (what the general loop
    // below gives, in half its time on the music's 350 000 frames).
    for (size_t i = 0; i < frames; ++i) c->pcm[2 * i] = c->pcm[2 * i + 1] = samples[i];
  } else {
    for (size_t i = 0; i < frames; ++i) {
      const int16_t v =
          samples[std::min(samples.size() - 1, static_cast<size_t>(static_cast<double>(i) * step))];
      for (size_t k = 0; k < ch; ++k) c->pcm[i * ch + k] = v;
    }
  }
  c->chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(c->pcm.data()),
                               static_cast<Uint32>(c->pcm.size() * sizeof(int16_t)));
  if (!c->chunk) Log::Error("audio: clip '" + clip.name + "' cannot be loaded: " + Mix_GetError());
  chunks_.push_back(std::move(c));
  return chunks_.back()->chunk ? chunks_.back().get() : nullptr;
}

void MixerBackend::Apply(const AudioSource::Command& c, int& voice) {
  using K = AudioSource::Command::Kind;
  const auto volume = [](float v) { return static_cast<int>(Mathf::Clamp01(v) * MIX_MAX_VOLUME); };
  switch (c.kind) {
    case K::Start:
      if (voice >= 0) Mix_HaltChannel(voice);
      voice = -1;
      if (Chunk* ch = ChunkFor(*c.clip)) {
        voice = Mix_PlayChannel(-1, ch->chunk, c.loop ? -1 : 0);
        if (voice >= 0) {
          Mix_GroupChannel(voice, -1);  // the channel may have played a one-shot before
          Mix_Volume(voice, volume(c.volume));
          if (suspended_) {
            Mix_Pause(voice);
            held_.push_back(voice);
          }
        }
      }
      break;
    case K::Stop:
      if (voice >= 0) Mix_HaltChannel(voice);
      std::erase(held_, voice);
      voice = -1;
      break;
    case K::Pause:
      if (voice >= 0) Mix_Pause(voice);
      std::erase(held_, voice);
      break;
    case K::Resume:
      if (voice < 0) break;
      if (suspended_)
        held_.push_back(voice);
      else
        Mix_Resume(voice);
      break;
    case K::OneShot:
      // A blip asked for out of sight would sound late, out of place: it is dropped.
      if (suspended_) break;
      if (Chunk* ch = ChunkFor(*c.clip)) {
        const int v = Mix_PlayChannel(-1, ch->chunk, 0);
        if (v >= 0) {
          Mix_GroupChannel(v, kOneShotGroup);
          Mix_Volume(v, volume(c.volume));
        }
      }
      break;
  }
}

void MixerBackend::StopOneShots() {
  Mix_HaltGroup(kOneShotGroup);
}

void MixerBackend::SetSuspended(bool suspended) {
  if (suspended == suspended_) return;
  suspended_ = suspended;
  if (suspended) {
    for (int ch = 0, n = Mix_AllocateChannels(-1); ch < n; ++ch) {
      if (Mix_Playing(ch) && !Mix_Paused(ch)) {
        Mix_Pause(ch);
        held_.push_back(ch);
      }
    }
  } else {
    for (int ch : held_) Mix_Resume(ch);
    held_.clear();
  }
}

void MixerBackend::SetVolume(int voice, float volume) {
  Mix_Volume(voice, static_cast<int>(Mathf::Clamp01(volume) * MIX_MAX_VOLUME));
}

}  // namespace fw
