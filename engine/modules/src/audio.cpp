/*
 * Keeps the state of sound playback: clips that make their samples on first read, sources that
 * note what they play and since when, and a module that lists the enabled sources and listeners.
 * Sources and listeners register in OnEnable and leave in OnDisable. One-shots wait in queues
 * stamped with their frame, and old entries are dropped when a new one is added. A source that is
 * disabled passes its waiting one-shots to the module, so they outlive it.
 */
#include "engine/modules/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"

namespace eng {

// ---------------- clips ----------------

AudioClip::AudioClip(std::string name, int frequency, std::vector<float> samples)
    : name_(std::move(name)), frequency_(std::max(1, frequency)), made_(true), samples_(std::move(samples)) {
  length_ = static_cast<float>(samples_.size()) / frequency_;
}

AudioClip::AudioClip(std::string name, int frequency, float lengthSeconds, Recipe recipe)
    : name_(std::move(name)), frequency_(std::max(1, frequency)), length_(std::max(0.0f, lengthSeconds)),
      recipe_(std::move(recipe)) {}

float AudioClip::Length() const { return made_ ? static_cast<float>(samples_.size()) / frequency_ : length_; }

const std::vector<float>& AudioClip::Samples() const {
  if (!made_) {
    // The recipe runs at most once. From here on Length() counts the samples instead of using the
    // declared length: 24000 samples at 48000 Hz give 0.5 s, and a clip with no recipe gives 0.
    made_ = true;
    if (recipe_) samples_ = recipe_();
  }
  return samples_;
}

// ---------------- sources ----------------

void AudioSource::Play() {
  playing_ = clip != nullptr;
  ++serial_;
  startTime_ = GetEngine().UnscaledTime();
}

void AudioSource::Stop() {
  if (!playing_) return;
  playing_ = false;
  ++serial_;
}

bool AudioSource::IsPlaying() const {
  if (!playing_ || !clip) return false;
  if (loop) return true;
  // Pitch shortens or stretches the playing time: a 2 s clip lasts 1 s at pitch 2. Pitch 0 or
  // below counts as 0.25, so it lasts 8 s, and a NaN counts as 1.
  double rate = std::clamp(std::isfinite(pitch) ? pitch : 1.0f, 0.25f, 4.0f);
  return GetEngine().UnscaledTime() - startTime_ < clip->Length() / rate;
}

void AudioSource::PlayOneShot(ClipRef oneShot, float volumeScale) {
  if (!oneShot) return;
  uint64_t frame = GetEngine().FrameCount();
  // Keeps this frame's and the previous frame's shots: at frame 10, one from 9 stays and one from
  // 8 goes. Adding to s.frame avoids the unsigned wrap that frame - 1 would have at frame 0.
  std::erase_if(oneShots_, [frame](const OneShot& s) { return s.frame + 1 < frame; });
  oneShots_.push_back({std::move(oneShot), volumeScale, frame});
}

void PlayOneShotOn(const Component& on, const ClipRef& clip, float volumeScale) {
  if (!clip) return;
  if (auto* source = on.GetComponent<AudioSource>()) source->PlayOneShot(clip, volumeScale);
}

void DriveLoop(AudioSource* source, bool on, float volume, float pitch) {
  if (!source) return;
  source->volume = volume;
  source->pitch = pitch;
  if (on && !source->Playing()) {
    source->loop = true;
    source->Play();
  } else if (!on && source->Playing()) {
    source->Stop();
  }
}

void AudioSource::OnEnable() {
  AudioSystem::Of(GetEngine()).Add(*this);
  if (playOnEnable) Play();
}

void AudioSource::OnDisable() {
  // GetModule, unlike Of, does not create the module just to leave it.
  if (auto* system = GetEngine().GetModule<AudioSystem>()) {
    system->Remove(*this);
    // Position and volume are fixed now, as the shot no longer has a source to ask: a shot at 0.5
    // on a source at 0.8 goes over at 0.4. It keeps its original frame.
    for (OneShot& s : TakeOneShots())
      system->HandOver({std::move(s.clip), GetTransform().Position(), s.volume * volume, minDistance, maxDistance,
                        s.frame, spatial, group});
  }
  Stop();
}

void AudioListener::OnEnable() { AudioSystem::Of(GetEngine()).Add(*this); }

void AudioListener::OnDisable() {
  if (auto* system = GetEngine().GetModule<AudioSystem>()) system->Remove(*this);
}

// ---------------- the module ----------------

AudioSystem& AudioSystem::Of(Engine& engine) {
  if (auto* a = engine.GetModule<AudioSystem>()) return *a;
  return engine.AddModule<AudioSystem>(engine);
}

void AudioSystem::AddClip(ClipRef clip) {
  // A clip already held under this name is replaced. The move empties `clip` only inside the
  // assignment, after its name was read for the key.
  if (clip) clips_[clip->Name()] = std::move(clip);
}

ClipRef AudioSystem::Clip(std::string_view name) const {
  auto it = clips_.find(name);
  if (it != clips_.end()) return it->second;
  Log::Error("no sound clip named \"" + std::string(name) + "\"");
  return nullptr;
}

ClipRef AudioSystem::Find(std::string_view name) const {
  auto it = clips_.find(name);
  return it != clips_.end() ? it->second : nullptr;
}

void AudioSystem::MakeAllClips() const {
  for (auto& [name, clip] : clips_) clip->Samples();
}

float AudioSystem::MasterVolume() const {
  if (!volumeSource) return 1;
  float v = volumeSource();
  return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
}

void AudioSystem::PlayClipAtPoint(ClipRef clip, Vec3 position, float volume, float minDistance, float maxDistance) {
  if (clip) HandOver({std::move(clip), position, volume, minDistance, maxDistance, engine_.FrameCount()});
}

void AudioSystem::HandOver(PointShot shot) {
  uint64_t frame = engine_.FrameCount();
  std::erase_if(pointShots_, [frame](const PointShot& s) { return s.frame + 1 < frame; });
  pointShots_.push_back(std::move(shot));
}

void AudioSystem::Add(AudioSource& s) {
  // The list holds plain pointers without owning them, so a source must be removed before it is
  // destroyed; adding it twice leaves one entry.
  if (std::find(sources_.begin(), sources_.end(), &s) == sources_.end()) sources_.push_back(&s);
}

void AudioSystem::Remove(AudioSource& s) { std::erase(sources_, &s); }

void AudioSystem::Add(AudioListener& l) {
  if (std::find(listeners_.begin(), listeners_.end(), &l) == listeners_.end()) listeners_.push_back(&l);
}

void AudioSystem::Remove(AudioListener& l) { std::erase(listeners_, &l); }

}  // namespace eng
