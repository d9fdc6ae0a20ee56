#include "ui/audio_manager.h"

#include "data/g.h"
#include "data/prefs.h"

namespace fuseway {

fw::Ref<AudioManager> AudioManager::instance;

void AudioManager::Reflect(fw::TypeBuilder<AudioManager>& t) {
  t.Field("tap", &AudioManager::tap)
      .Field("pick", &AudioManager::pick)
      .Field("ticking", &AudioManager::ticking)
      .Field("srcBgm", &AudioManager::srcBgm)
      .Field("srcSfx", &AudioManager::srcSfx)
      .Op("PlayBgm", &AudioManager::PlayBgm)
      .Op("PauseBgm", &AudioManager::PauseBgm)
      .Op("Tap", &AudioManager::Tap)
      .Op("Pick", &AudioManager::Pick)
      .Op("Tick", &AudioManager::Tick);
}

void AudioManager::OnCreate() {
  if (!instance) {
    instance = this;
  } else if (instance.get() != this) {
    engine().DestroyAtFrameEnd(gameObject());
  }
}

void AudioManager::OnFirstFrame() {
  // A duplicate still gets its first frame before it goes at the end of the frame.
  if (instance.get() != this) return;
  TakeSources();
  engine().KeepAcrossLoads(gameObject());
}

void AudioManager::TakeSources() {
  const auto sources = gameObject().GetComponents<fw::AudioSource>();
  srcBgm = !sources.empty() ? sources[0] : nullptr;
  srcSfx = sources.size() > 1 ? sources[1] : nullptr;
}

bool AudioManager::SoundOn() const {
  return Prefs(engine()).GetInt(G::kAudio, 1) != 0;
}

void AudioManager::PlaySfx(const std::string& clip, float delay, float volume) {
  if (!SoundOn()) return;
  // A request from another component's first frame may come before this one's.
  if (!srcSfx) TakeSources();
  fw::AudioSource* sfx = srcSfx.get();
  if (!sfx) return;
  sfx->clip = clip;
  sfx->volume = volume;
  if (delay > 0)
    sfx->PlayDelayed(delay);
  else
    sfx->PlayOneShot(clip);
}

void AudioManager::PlayBgm() {
  if (!srcBgm) TakeSources();
  fw::AudioSource* bgm = srcBgm.get();
  if (!bgm) return;
  if (SoundOn()) {
    // A paused source resumes where it stopped; a stopped one starts from the top.
    if (bgm->paused)
      bgm->UnPause();
    else if (!bgm->playing)
      bgm->Play();
  } else {
    bgm->Pause();
  }
}

void AudioManager::PauseBgm() {
  if (fw::AudioSource* bgm = srcBgm.get()) bgm->Pause();
}

}  // namespace fuseway
