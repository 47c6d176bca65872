/*
 * Turns the engine's audio sources and queued shots into voices, and the highest-ranked voices
 * into playing OpenAL sources. Each Render runs Frame: new sounds are collected, finished ones
 * dropped, the rest ranked by audibility, and the winners given an OpenAL source from a fixed
 * pool. Only then does the output clock advance and, when there is a file, the frame's samples get
 * written. The same clock tells how far each voice is into its clip, so a source's voice that
 * loses its OpenAL source can later resume in the right place. With a file but no context, the
 * clock still runs and silence is written.
 */
#include "audio/player.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
// The browser's OpenAL (emscripten's, on Web Audio) has no extensions: no loopback device,
// so a page plays but writes no sound file.
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#define LC_AL_LOOPBACK 1
#endif

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/log.h"
#include "engine/modules/audio.h"
#include "engine/modules/camera.h"
#include "wav_file.h"

namespace audio {
namespace {

// The engine's frame is left-handed (+x right, +y up, +z ahead); OpenAL's is right-handed
// (ahead is -z), so z changes sign on the way in.
ALfloat* ToAl(eng::Vec3 v, ALfloat out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = -v.z;
  // Returned so that a conversion can stand directly as the argument of an OpenAL call.
  return out;
}

// What a source's distance leaves of its level: OpenAL's inverse distance, clamped.
float Attenuation(float distance, float minDistance, float maxDistance) {
  // The upper bound is raised to at least the lower one, as std::clamp needs. With a range of 5 to
  // 800, a distance of 50 gives 5/50 = 0.1, anything nearer than 5 gives 1, and anything beyond
  // 800 stays at 5/800.
  float d = std::clamp(distance, minDistance, std::max(minDistance, maxDistance));
  return minDistance / std::max(1e-3f, d);
}

constexpr float kMaxDopplerSpeed = 150;  // faster than this between frames is a jump, not a motion

}  // namespace

struct Player::State {
  eng::Engine& engine;
  PlayerOptions options;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool loopback = false;
  std::unique_ptr<WavFile> file;
  std::string fileError;
  // One OpenAL buffer per clip, uploaded at first use. An id of 0 marks a clip OpenAL refused, so
  // it is neither uploaded nor logged again.
  std::map<const eng::AudioClip*, std::pair<eng::ClipRef, ALuint>> buffers;
  std::vector<ALuint> free;  // OpenAL sources not in use
  double time = 0;           // seconds of output so far
  uint64_t samples = 0;      // sample frames written
  std::vector<float> mix;
  std::vector<int16_t> pcm;
  bool haveListener = false;
  eng::Vec3 listenerLast{0};

  // One sound being heard: a source's clip (kept while its play serial holds), or a one-shot.
  struct Voice {
    eng::Ref<eng::AudioSource> source;
    eng::ClipRef clip;
    bool oneShot = false;
    // The source's play serial when this voice began; a different one now means the source was
    // started again.
    uint64_t serial = 0;
    float volume = 1;      // of a one-shot, scaled by its source's
    double started = 0;    // output time at its start
    eng::Vec3 position{0}, last{0};
    // Of a point shot (a source has its own).
    float minDistance = 1, maxDistance = 500;
    bool spatial = true;
    eng::AudioGroup group = eng::AudioGroup::Effects;
    // False until the first position has been read from the source, when there is no earlier place
    // to measure motion from.
    bool moved = false;
    float gain = 0;        // before distance
    float audibility = 0;  // after distance: what decides who keeps a voice
    ALuint al = 0;         // 0: no OpenAL source (lost to louder ones)
    bool ended = false;
  };
  std::vector<Voice> voices;

  explicit State(eng::Engine& e, PlayerOptions o) : engine(e), options(std::move(o)) {}

  // Leaves context null on any failure, which is what Open reports as silent. The file is opened
  // before the device, so it stays open and receives silence when only OpenAL fails.
  void OpenOutput() {
    if (!options.outFile.empty()) {
      file = std::make_unique<WavFile>(options.outFile, kOutputFrequency, 2);
      if (!file->Ok()) {
        fileError = "cannot write " + options.outFile;
        eng::Log::Error("--audio-out: " + fileError);
        file.reset();
        return;
      }
#ifndef LC_AL_LOOPBACK
      eng::Log::Warning("sound: OpenAL has no loopback device; " + options.outFile + " is written silent");
      return;
#else
      if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        eng::Log::Warning("sound: OpenAL has no loopback device; " + options.outFile + " is written silent");
        return;
      }
      device = alcLoopbackOpenDeviceSOFT(nullptr);
      loopback = device != nullptr;
      if (device && !alcIsRenderFormatSupportedSOFT(device, kOutputFrequency, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        alcCloseDevice(device);
        device = nullptr;
      }
      if (!device) {
        eng::Log::Warning("sound: the OpenAL loopback device failed to open; " + options.outFile + " is written silent");
        return;
      }
      // Must match what Write asks for: interleaved stereo floats at kOutputFrequency, the layout
      // of mix.
      const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                              ALC_FREQUENCY, kOutputFrequency, ALC_HRTF_SOFT, ALC_FALSE,
                              ALC_OUTPUT_LIMITER_SOFT, ALC_TRUE,  // a loud fight is held below clipping
                              ALC_MONO_SOURCES, kMaxVoices, ALC_STEREO_SOURCES, 0, 0};
      context = alcCreateContext(device, attrs);
#endif
    } else {
      device = alcOpenDevice(nullptr);
      if (!device) {
        eng::Log::Warning("sound: no audio device could be opened; the game runs silent");
        return;
      }
      const ALCint attrs[] = {ALC_MONO_SOURCES, kMaxVoices, 0};
      context = alcCreateContext(device, attrs);
    }
    if (!context || !alcMakeContextCurrent(context)) {
      eng::Log::Warning("sound: OpenAL failed to start; the game runs silent");
      Close();
      return;
    }
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alSpeedOfSound(343.3f);
    alDopplerFactor(1.0f);
    for (int i = 0; i < kMaxVoices; ++i) {
      ALuint s = 0;
      alGenSources(1, &s);
      // Fewer sources than kMaxVoices is accepted; the pool is then just smaller.
      if (alGetError() != AL_NO_ERROR) break;
      free.push_back(s);
    }
    if (free.empty()) {
      eng::Log::Warning("sound: OpenAL gave no sources; the game runs silent");
      Close();
      return;
    }
  }

  // The order matters: OpenAL will not delete a buffer still attached to a source, so sources go
  // first, then buffers, then the context, and the device last. Sources held by voices are moved
  // to the free list so that one loop deletes them all.
  void Close() {
    if (context) {
      for (Voice& v : voices)
        if (v.al) free.push_back(v.al);
      voices.clear();
      for (ALuint s : free) alDeleteSources(1, &s);
      free.clear();
      for (auto& [clip, b] : buffers) alDeleteBuffers(1, &b.second);
      buffers.clear();
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
      context = nullptr;
    }
    if (device) alcCloseDevice(device);
    device = nullptr;
  }

  ALuint Buffer(const eng::ClipRef& clip) {
    auto it = buffers.find(clip.get());
    if (it != buffers.end()) return it->second.second;
    std::vector<int16_t> data;
    data.reserve(clip->Samples().size());
    // Clamped before scaling so a sample beyond full level cannot overflow 16 bits; 1.0 becomes
    // 32767 and -1.0 becomes -32767.
    for (float v : clip->Samples()) data.push_back(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767)));
    ALuint b = 0;
    alGenBuffers(1, &b);
    // Mono, because OpenAL positions only mono buffers in space.
    alBufferData(b, AL_FORMAT_MONO16, data.data(), static_cast<ALsizei>(data.size() * sizeof(int16_t)), clip->Frequency());
    if (alGetError() != AL_NO_ERROR) {
      eng::Log::Error("sound: OpenAL refused the clip \"" + clip->Name() + "\"");
      alDeleteBuffers(1, &b);
      b = 0;
    }
    buffers[clip.get()] = {clip, b};
    return b;
  }

  // The listener's place and its axes; the camera when no listener is enabled.
  bool Listener(eng::Vec3& pos, eng::Vec3& forward, eng::Vec3& up) {
    eng::Transform* t = nullptr;
    if (auto* l = eng::AudioSystem::Of(engine).Listener()) t = &l->GetTransform();
    else if (auto* c = eng::Camera::Main(engine)) t = &c->GetTransform();
    // The outputs are untouched here, so Frame goes on with its defaults: the origin, facing +z,
    // with +y up.
    if (!t) return false;
    pos = t->Position();
    forward = t->Forward();
    up = t->Up();
    return true;
  }

  // Adds voices for what began since the last frame. They have no OpenAL source yet; Frame hands
  // those out after ranking.
  void Collect(eng::AudioSystem& system) {
    for (auto& shot : system.TakePointShots()) {
      Voice v;
      v.clip = shot.clip;
      v.oneShot = true;
      v.volume = shot.volume;
      v.started = time;
      v.position = v.last = shot.position;
      v.minDistance = shot.minDistance;
      v.maxDistance = shot.maxDistance;
      v.spatial = shot.spatial;
      v.group = shot.group;
      voices.push_back(std::move(v));
    }
    for (eng::AudioSource* s : system.Sources()) {
      // One-shots are taken before the check below, so a source that is stopped or being destroyed
      // still gets its queued shots heard.
      for (auto& shot : s->TakeOneShots()) {
        Voice v;
        v.source = s;
        v.clip = shot.clip;
        v.oneShot = true;
        v.volume = shot.volume;
        v.started = time;
        voices.push_back(std::move(v));
      }
      if (s->IsDestroying() || !s->Playing() || !s->clip) continue;
      auto it = std::find_if(voices.begin(), voices.end(),
                             [&](const Voice& v) { return !v.oneShot && v.source.Get() == s; });
      // Same serial: this playback already has its voice.
      if (it != voices.end() && it->serial == s->PlaySerial()) continue;
      if (it != voices.end()) it->ended = true;  // restarted: a fresh voice from the beginning
      Voice v;
      v.source = s;
      v.clip = s->clip;
      v.serial = s->PlaySerial();
      v.started = time;
      voices.push_back(std::move(v));
    }
  }

  // Stops the OpenAL source, detaches its buffer and returns it to the pool. Clearing al makes a
  // second call do nothing, and marks the voice as needing a fresh start if it wins a place again.
  void Release(Voice& v) {
    if (!v.al) return;
    alSourceStop(v.al);
    alSourcei(v.al, AL_BUFFER, 0);
    free.push_back(v.al);
    v.al = 0;
  }

  void Frame(const eng::FrameView& view) {
    eng::AudioSystem& system = eng::AudioSystem::Of(engine);
    eng::Vec3 lp{0}, lf{0, 0, 1}, lu{0, 1, 0};
    bool heard = Listener(lp, lf, lu);
    float dt = static_cast<float>(view.delta);
    Collect(system);
    for (Voice& v : voices) {
      eng::AudioSource* s = v.source.Get();
      // A source's own voice ends with the source's playback; a one-shot ends only by running out
      // or losing its place.
      if (!v.oneShot && (!s || s->IsDestroying() || !s->Playing() || s->PlaySerial() != v.serial)) v.ended = true;
      if (!v.clip) v.ended = true;
      // Seconds into the clip, at the present pitch: 0.5 s of output at pitch 2 is 1 s of clip. It
      // comes from the output clock, so voices without an OpenAL source run out on time too.
      double elapsed = (time - v.started) * (s ? std::clamp(s->pitch, 0.25f, 4.0f) : 1.0f);
      bool loops = !v.oneShot && s && s->loop;
      if (!loops && elapsed >= v.clip->Length()) v.ended = true;
      if (v.ended) continue;
      // A one-shot outlives its source at the place it was last heard from.
      if (s) {
        // The first time, last equals the present position, so the voice does not seem to have
        // flown in from the origin.
        v.last = v.moved ? v.position : s->GetTransform().Position();
        v.position = s->GetTransform().Position();
        v.moved = true;
      }
      if (s) {
        v.spatial = s->spatial;
        v.group = s->group;
      }
      // A one-shot at 0.5 from a source at 0.8, with the effects volume at 0.5, gets 0.2. The
      // master volume is left to the listener's gain, since it scales all voices alike and cannot
      // change their ranking.
      v.gain = (v.oneShot ? v.volume : 1) * (s ? s->volume : 1) *
               (v.group == eng::AudioGroup::Interface ? system.interfaceVolume : system.effectsVolume);
      v.audibility = v.gain;
      if (v.spatial)
        v.audibility *= Attenuation(glm::length(v.position - lp), s ? s->minDistance : v.minDistance,
                                    s ? s->maxDistance : v.maxDistance);
    }
    // Release must come before the erase, or the OpenAL source would never return to the pool.
    for (Voice& v : voices)
      if (v.ended) Release(v);
    std::erase_if(voices, [](const Voice& v) { return v.ended; });

    // The nearest and loudest keep their voices; one-shots that lose theirs are over.
    std::stable_sort(voices.begin(), voices.end(), [](const Voice& a, const Voice& b) { return a.audibility > b.audibility; });
    // With 40 voices, those at 32 to 39 lose out. Their OpenAL sources are returned before the
    // loop below hands any to newly ranked voices. A source's own voice stays in the list without
    // one and may win a place back later.
    for (size_t i = kMaxVoices; i < voices.size(); ++i) {
      if (voices[i].al) Release(voices[i]);
      if (voices[i].oneShot) voices[i].ended = true;
    }
    std::erase_if(voices, [](const Voice& v) { return v.ended; });

    float master = options.mute ? 0.0f : system.MasterVolume();
    ALfloat a[3], b[6];
    alListenerf(AL_GAIN, master);
    ToAl(lp, a);
    alListenerfv(AL_POSITION, a);
    eng::Vec3 lv{0};
    // Speed from the last frame's place, if there was one and time has passed. Moving 1 unit in
    // 1/60 s is 60 units/s and is kept; a jump of 10 units would be 600, over the limit, and
    // counts as standing still.
    if (haveListener && dt > 0) lv = (lp - listenerLast) / dt;
    if (glm::length(lv) > kMaxDopplerSpeed) lv = eng::Vec3(0);
    alListenerfv(AL_VELOCITY, ToAl(lv, a));
    ToAl(lf, b);
    ToAl(lu, b + 3);
    alListenerfv(AL_ORIENTATION, b);
    // After a frame with no listener or camera, the stored place is only the default origin, so
    // the next frame must not measure a speed from it.
    haveListener = heard;
    listenerLast = lp;

    for (size_t i = 0; i < voices.size() && i < static_cast<size_t>(kMaxVoices); ++i) {
      Voice& v = voices[i];
      eng::AudioSource* s = v.source.Get();
      // Either a new voice or one that has won a place back; both need a buffer and a start.
      bool fresh = v.al == 0;
      if (fresh) {
        // Possible when OpenAL gave fewer sources than kMaxVoices; the voice stays in the list and
        // tries again next frame.
        if (free.empty()) continue;
        ALuint buffer = Buffer(v.clip);
        if (!buffer) {
          v.ended = true;
          continue;
        }
        v.al = free.back();
        free.pop_back();
        alSourcei(v.al, AL_BUFFER, static_cast<ALint>(buffer));
      }
      bool spatial = v.spatial;
      // Gain, not audibility: OpenAL applies the distance itself, so audibility here would
      // attenuate twice.
      alSourcef(v.al, AL_GAIN, std::clamp(v.gain, 0.0f, 4.0f));
      alSourcef(v.al, AL_PITCH, s ? std::clamp(std::isfinite(s->pitch) ? s->pitch : 1.0f, 0.25f, 4.0f) : 1.0f);
      alSourcei(v.al, AL_LOOPING, !v.oneShot && s && s->loop ? AL_TRUE : AL_FALSE);
      alSourcei(v.al, AL_SOURCE_RELATIVE, spatial ? AL_FALSE : AL_TRUE);
      if (spatial) {
        float minD = std::max(0.01f, s ? s->minDistance : v.minDistance);
        alSourcef(v.al, AL_REFERENCE_DISTANCE, minD);
        // Never below the minimum, so a source set to 5 and 2 plays with 5 and 5.
        alSourcef(v.al, AL_MAX_DISTANCE, std::max(minD, s ? s->maxDistance : v.maxDistance));
        alSourcef(v.al, AL_ROLLOFF_FACTOR, 1.0f);
        alSourcefv(v.al, AL_POSITION, ToAl(v.position, a));
        eng::Vec3 vel = dt > 0 && !fresh ? (v.position - v.last) / dt : eng::Vec3(0);
        if (glm::length(vel) > kMaxDopplerSpeed) vel = eng::Vec3(0);
        alSourcefv(v.al, AL_VELOCITY, ToAl(vel, a));
      } else {
        // Relative to the listener at zero offset with no rolloff: heard at the same level
        // wherever the listener goes.
        const ALfloat zero[3] = {0, 0, 0};
        alSourcef(v.al, AL_ROLLOFF_FACTOR, 0.0f);
        alSourcefv(v.al, AL_POSITION, zero);
        alSourcefv(v.al, AL_VELOCITY, zero);
      }
      if (fresh) {
        double elapsed = (time - v.started) * (s ? std::clamp(s->pitch, 0.25f, 4.0f) : 1.0f);
        // A voice that wins its place back resumes where it would have been: 5.5 s into a 2 s loop
        // starts at 1.5 s. The offset is set before playing, so the start of the clip is not heard
        // first.
        if (elapsed > 0) alSourcef(v.al, AL_SEC_OFFSET, static_cast<float>(std::fmod(elapsed, std::max(1e-3f, v.clip->Length()))));
        alSourcePlay(v.al);
      }
    }
    std::erase_if(voices, [](const Voice& v) { return v.ended; });

    // Advanced after the voices are set up, so the samples Write renders are this frame's, with
    // its positions and volumes.
    time += view.delta;
    if (file) Write();
  }

  // The samples of the frame just played: up to the output time, rounded to whole samples.
  void Write() {
    // Counted from the total time, not per frame, so rounding does not build up: at 144 frames a
    // second the totals 333, 667 and 1000 give frames of 333, 334 and 333 samples.
    uint64_t due = static_cast<uint64_t>(std::llround(time * kOutputFrequency));
    if (due <= samples) return;
    size_t n = static_cast<size_t>(due - samples);
    // Zeroed first, so the frame is silence when no loopback device fills it.
    mix.assign(n * 2, 0.0f);
#ifdef LC_AL_LOOPBACK
    if (loopback && context) alcRenderSamplesSOFT(device, mix.data(), static_cast<ALCsizei>(n));
#endif
    pcm.resize(n * 2);
    for (size_t i = 0; i < n * 2; ++i)
      pcm[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i], -1.0f, 1.0f) * 32767));
    // Moves on even when the append fails, and the error is logged only the first time.
    samples = due;
    if (!file->Append(pcm.data(), n) && fileError.empty()) {
      fileError = "cannot write " + options.outFile;
      eng::Log::Error("--audio-out: " + fileError);
    }
  }
};

Player::Player(eng::Engine& engine, PlayerOptions options) : state_(std::make_unique<State>(engine, std::move(options))) {
  state_->OpenOutput();
  // Read after OpenOutput, which creates the context that Open checks.
  eng::AudioSystem::Of(engine).heard = Open();
}

Player::~Player() {
  Finish();
  state_->Close();
}

bool Player::Open() const { return state_->context != nullptr; }
const std::string& Player::FileError() const { return state_->fileError; }
int Player::VoicesInUse() const { return Open() ? static_cast<int>(kMaxVoices - state_->free.size()) : 0; }
uint64_t Player::SamplesWritten() const { return state_->samples; }

// May be called repeatedly: the first call closes the file and later ones only report the result.
// Frames rendered afterwards still play but are not written.
bool Player::Finish() {
  if (state_->file) {
    if (!state_->file->Finish() && state_->fileError.empty()) {
      state_->fileError = "cannot write " + state_->options.outFile;
      eng::Log::Error("--audio-out: " + state_->fileError);
    }
    state_->file.reset();
  }
  return state_->fileError.empty();
}

void Player::Render(const eng::FrameView& view) {
  if (state_->context) {
    // OpenAL calls act on the current context, so this player's is selected before each frame.
    alcMakeContextCurrent(state_->context);
    state_->Frame(view);
  } else if (state_->file) {
    // No mixer: the file still gets each frame's samples, silent.
    state_->time += view.delta;
    state_->Write();
  }
}

}  // namespace audio
