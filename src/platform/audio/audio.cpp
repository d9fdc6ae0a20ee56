#include "platform/audio/audio.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace fw {

// ---- synthesis

namespace {

constexpr int kRate = 44100;
constexpr float kTau = 2.0f * Mathf::PI;

/// A tiny fixed generator for noise: clips come out the same on every machine and every run.
class Noise {
 public:
  float Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
  }

 private:
  uint32_t state_ = 12345u;
};

/// Places a clip of `seconds` whose samples come from `sample(t)` when first asked for.
void Make(std::map<std::string_view, AudioClip>& all, std::string_view name, float seconds,
          auto sample) {
  const int n = static_cast<int>(seconds * kRate);
  all.emplace(std::piecewise_construct, std::forward_as_tuple(name),
              std::forward_as_tuple(std::string(name), static_cast<size_t>(n), [n, sample] {
                auto at = sample;  // a fresh copy: generators with state start from the beginning
                std::vector<int16_t> out(static_cast<size_t>(n));
                for (int i = 0; i < n; ++i) {
                  const float t = static_cast<float>(i) / kRate;
                  const float v = Mathf::Clamp(at(t), -1.0f, 1.0f);
                  out[static_cast<size_t>(i)] = static_cast<int16_t>(v * 32000.0f);
                }
                // Short fades at both ends: no clicks when a clip starts or is cut.
                const int fade = std::min(n / 2, kRate / 500);
                for (int i = 0; i < fade; ++i) {
                  const float g = static_cast<float>(i) / static_cast<float>(fade);
                  auto& head = out[static_cast<size_t>(i)];
                  auto& tail = out[static_cast<size_t>(n - 1 - i)];
                  head = static_cast<int16_t>(head * g);
                  tail = static_cast<int16_t>(tail * g);
                }
                return out;
              }));
}

float Pluck(float t, float freq) {
  if (t < 0) return 0;
  const float env = std::exp(-t * 6.0f);
  return env * (std::sin(kTau * freq * t) * 0.7f + std::sin(kTau * freq * 2 * t) * 0.2f +
                std::sin(kTau * freq * 3 * t) * 0.1f);
}

/// The frequency of a note; a table, since the music asks for one at every sample.
float Note(int semitonesFromA4) {
  constexpr int kLowest = -48, kCount = 97;
  static const auto table = [] {
    std::array<float, kCount> t{};
    for (int i = 0; i < kCount; ++i)
      t[static_cast<size_t>(i)] = 440.0f * std::exp2(static_cast<float>(i + kLowest) / 12.0f);
    return t;
  }();
  return table[static_cast<size_t>(std::clamp(semitonesFromA4 - kLowest, 0, kCount - 1))];
}

std::map<std::string_view, AudioClip> MakeAll() {
  std::map<std::string_view, AudioClip> all;
  Make(all, "Tap", 0.04f, [n = Noise()](float t) mutable {
    return std::exp(-t * 160.0f) * (0.6f * std::sin(kTau * 1800.0f * t) + 0.3f * n.Next());
  });
  Make(all, "Pickup", 0.2f, [](float t) {
    // 880 Hz rising one octave over the clip: the phase is the integral of that
    // frequency.
    const float phase = kTau * 880.0f * 0.2f / std::log(2.0f) * (std::exp2(t / 0.2f) - 1.0f);
    return std::exp(-t * 12.0f) * (0.6f * std::sin(phase) + 0.2f * std::sin(2 * phase));
  });
  Make(all, "Tick", 0.02f,
       [](float t) { return std::exp(-t * 300.0f) * std::sin(kTau * 3000.0f * t); });
  Make(all, "Explosion", 0.8f, [n = Noise(), low = 0.0f](float t) mutable {
    low += (n.Next() - low) * 0.04f;  // low-passed noise: rumble
    const float thump = std::sin(kTau * (70.0f * t - 25.0f * t * t)) * std::exp(-t * 6.0f);
    return 0.8f * thump + 2.5f * low * std::exp(-t * 4.0f);
  });
  Make(all, "GlassCrash", 0.6f, [n = Noise(), prev = 0.0f](float t) mutable {
    const float x = n.Next();
    const float high = x - prev;  // high-passed noise: the hiss of shards
    prev = x;
    float shards = 0;
    const float starts[] = {0.0f, 0.03f, 0.07f, 0.12f, 0.2f};
    const float freqs[] = {4200.0f, 5300.0f, 3700.0f, 6100.0f, 4800.0f};
    for (int k = 0; k < 5; ++k)
      if (t >= starts[k])
        shards += std::sin(kTau * freqs[k] * (t - starts[k])) * std::exp(-(t - starts[k]) * 18.0f);
    return 0.45f * high * std::exp(-t * 7.0f) + 0.25f * shards;
  });
  // Two bright pings a fifth apart: a coin landing in the counter.
  Make(all, "Coin", 0.25f, [](float t) {
    const float a = std::exp(-t * 22.0f) * std::sin(kTau * Note(15) * 2 * t);
    const float b =
        t < 0.06f ? 0.0f : std::exp(-(t - 0.06f) * 16.0f) * std::sin(kTau * Note(22) * 2 * t);
    return 0.45f * a + 0.45f * b;
  });
  // A wooden knock, then a shimmer of high notes running up: the chest thrown open.
  Make(all, "Chest", 0.9f, [n = Noise(), low = 0.0f](float t) mutable {
    low += (n.Next() - low) * 0.08f;
    const float knock = std::exp(-t * 30.0f) * (std::sin(kTau * 180.0f * t) + 1.5f * low);
    float shimmer = 0;
    const int run[5] = {15, 19, 22, 27, 31};  // C E G C E, high
    for (int k = 0; k < 5; ++k) shimmer += 0.5f * Pluck(t - 0.12f - 0.07f * k, Note(run[k] + 12));
    return 0.6f * knock + 0.5f * shimmer;
  });
  // Up the major chord and a held top note: the level is won.
  Make(all, "Fanfare", 1.3f, [](float t) {
    const int run[4] = {3, 7, 10, 15};  // C E G C
    float v = 0;
    for (int k = 0; k < 3; ++k) v += 0.5f * Pluck(t - 0.12f * k, Note(run[k]));
    const float th = t - 0.36f;
    if (th > 0)
      v += 0.45f * std::exp(-th * 2.2f) *
           (std::sin(kTau * Note(run[3]) * th) + 0.3f * std::sin(kTau * Note(run[3]) * 2 * th));
    return v;
  });
  // Three falling notes, the last one long: the run is lost.
  Make(all, "Lose", 1.1f, [](float t) {
    const int run[3] = {10, 6, 1};  // G, D#, A#: down and minor
    float v = 0;
    for (int k = 0; k < 3; ++k) {
      const float tk = t - 0.18f * static_cast<float>(k);
      if (tk > 0)
        v += 0.45f * std::exp(-tk * (k == 2 ? 2.5f : 7.0f)) *
             std::sin(kTau * Note(run[k] - 12) * tk);
    }
    return v;
  });
  // Four bars at 120 beats a minute: I - V - vi - IV in C, eighth-note arpeggios over a bass.
  Make(all, "Music", 8.0f, [](float t) {
    const int chords[4][3] = {{3, 7, 10},
                              {10, 14, 17},
                              {12, 15, 19},
                              {8, 12, 15}};  // from A4: C E G, G B D, A C E, F A C
    const int bar = static_cast<int>(t / 2.0f) % 4;
    const float inBar = std::fmod(t, 2.0f);
    const int eighth = static_cast<int>(inBar / 0.25f);
    const float te = inBar - static_cast<float>(eighth) * 0.25f;
    const int pattern[8] = {0, 1, 2, 1, 0, 1, 2, 1};
    float v = 0.35f * Pluck(te, Note(chords[bar][pattern[eighth]]));
    const float tb = std::fmod(inBar, 1.0f);
    v += 0.3f * std::exp(-tb * 3.0f) * std::sin(kTau * Note(chords[bar][0] - 24) * tb);
    return v;
  });
  return all;
}

const std::map<std::string_view, AudioClip>& Clips() {
  static const std::map<std::string_view, AudioClip> all = MakeAll();  // made once, never changed
  return all;
}

}  // namespace

const std::vector<int16_t>& AudioClip::samples() const {
  std::call_once(made_, [this] { samples_ = synthesise_(); });
  return samples_;
}

const AudioClip* FindClip(std::string_view name) {
  auto it = Clips().find(name);
  return it == Clips().end() ? nullptr : &it->second;
}

const std::vector<std::string_view>& ClipNames() {
  static const std::vector<std::string_view> names = {"Tap",        "Pickup", "Tick", "Explosion",
                                                      "GlassCrash", "Music",  "Coin", "Chest",
                                                      "Fanfare",    "Lose"};
  return names;
}

// ---- sources

void AudioSource::PlayDelayed(float seconds) {
  const AudioClip* c = FindClip(clip);
  if (!c) {
    Log::Error("audio: '" + gameObject().path() + "' has no clip named '" + clip + "'");
    return;
  }
  if (playing) commands_.push_back({Command::Kind::Stop});
  playing_ = c;
  playing = true;
  paused = false;
  startAt_ = Now() + std::max(0.0f, seconds);
  waiting_ = seconds > 0;
  if (!waiting_) commands_.push_back({Command::Kind::Start, c, volume, loop});
}

void AudioSource::Stop() {
  if (playing && !waiting_) commands_.push_back({Command::Kind::Stop});
  playing = paused = waiting_ = false;
  playing_ = nullptr;
}

void AudioSource::Pause() {
  if (!playing || paused) return;
  paused = true;
  pausedAt_ = Now() - startAt_;
  if (!waiting_) commands_.push_back({Command::Kind::Pause});
}

void AudioSource::UnPause() {
  if (!paused) return;
  paused = false;
  startAt_ = Now() - pausedAt_;
  if (!waiting_) commands_.push_back({Command::Kind::Resume});
}

void AudioSource::PlayOneShot(std::string_view clipName, float volumeScale) {
  const AudioClip* c = FindClip(clipName);
  if (!c) {
    Log::Error("audio: no clip named '" + std::string(clipName) + "' (for '" + gameObject().path() +
               "')");
    return;
  }
  commands_.push_back({Command::Kind::OneShot, c, volume * volumeScale, false});
}

void AudioSource::DropPendingOneShots() {
  std::erase_if(commands_, [](const Command& c) { return c.kind == Command::Kind::OneShot; });
}

float AudioSource::time() const {
  if (!playing || waiting_) return 0;
  const double t = (paused ? pausedAt_ : Now() - startAt_);
  return static_cast<float>(loop && playing_ ? std::fmod(t, static_cast<double>(playing_->length()))
                                             : t);
}

void AudioSource::Advance(double now) {
  if (!playing || paused || !playing_) return;
  if (waiting_ && now + 1e-6 >= startAt_) {
    waiting_ = false;
    commands_.push_back({Command::Kind::Start, playing_, volume, loop});
  }
  if (!waiting_ && !loop && now - startAt_ >= playing_->length()) {
    playing = false;
    playing_ = nullptr;
  }
}

void AudioModule::AdvanceFrame(Engine& engine) {
  const double now = engine.time().time;
  for (AudioSource* s : engine.FindObjectsOfType<AudioSource>()) {
    s->Advance(now);
    auto [it, fresh] = voices_.try_emplace(s, Ref<AudioSource>(s), -1);
    if (!fresh && it->second.first.get() != s) {  // a new source where a destroyed one lived
      if (backend_ && it->second.second >= 0)
        backend_->Apply({AudioSource::Command::Kind::Stop}, it->second.second);
      it->second = {Ref<AudioSource>(s), -1};
    }
    for (const auto& c : s->TakeCommands())
      if (backend_) backend_->Apply(c, it->second.second);
    if (backend_ && it->second.second >= 0) backend_->SetVolume(it->second.second, s->volume);
  }
  // Sources that went away (destroyed, or deactivated after stopping) give their voices back.
  for (auto it = voices_.begin(); it != voices_.end();) {
    AudioSource* s = it->second.first.get();
    if (!s || !s->isActiveAndEnabled()) {
      if (s)
        for (const auto& c : s->TakeCommands())
          if (backend_) backend_->Apply(c, it->second.second);
      if (backend_ && it->second.second >= 0)
        backend_->Apply({AudioSource::Command::Kind::Stop}, it->second.second);
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
}

void AudioModule::StopEffects(Engine& engine) {
  for (AudioSource* s : engine.FindObjectsOfType<AudioSource>()) {
    s->DropPendingOneShots();
    if (!s->loop) s->Stop();
  }
  if (backend_) backend_->StopOneShots();
}

AudioModule& InstallAudio(Engine& engine) {
  RegisterAudioComponents(engine.types());
  return static_cast<AudioModule&>(engine.AddModule(std::make_unique<AudioModule>()));
}

void RegisterAudioComponents(TypeRegistry& types) {
  types.Add<AudioSource>();
}

}  // namespace fw
