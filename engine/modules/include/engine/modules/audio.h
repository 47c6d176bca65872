#pragma once
// Sound as data: clips of PCM samples, sources that play them on scene objects, and the
// listener on the active camera. Headless runs hold all of it as data and mix nothing; a
// player (audio/, which the engine never links) reads it in the render step of every frame.
//
// A source's Play and PlayOneShot are events: the player starts them in the next render
// step, so a sound asked for by a frame's hooks is heard from the first sample of that frame
// (one asked for between frames, from the next frame's).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/math.h"
#include "engine/object.h"

namespace eng {

// A mono clip of float samples in -1..1 at its frequency (samples a second). A clip made
// from a recipe knows its length at once and makes its samples the first time they are read,
// so runs that mix nothing never pay for them.
class AudioClip {
 public:
  using Recipe = std::function<std::vector<float>()>;
  AudioClip(std::string name, int frequency, std::vector<float> samples);
  AudioClip(std::string name, int frequency, float lengthSeconds, Recipe recipe);
  const std::string& Name() const { return name_; }
  int Frequency() const { return frequency_; }
  float Length() const;  // seconds
  bool Made() const { return made_; }
  const std::vector<float>& Samples() const;  // made on first use

 private:
  std::string name_;
  int frequency_;
  float length_;
  Recipe recipe_;
  mutable bool made_ = false;
  mutable std::vector<float> samples_;
};

using ClipRef = std::shared_ptr<const AudioClip>;

// Which volume a source follows: the effects of the world, or the interface's clicks.
enum class AudioGroup { Effects, Interface };

class AudioSource : public Component {
 public:
  ClipRef clip;
  float volume = 1;  // 0..1
  float pitch = 1;   // playback rate; the player keeps it within 0.25..4
  bool loop = false;
  bool spatial = true;       // placed at the object and fading with distance; else flat and central
  float minDistance = 1;     // full volume up to here
  float maxDistance = 500;   // no quieter beyond here
  AudioGroup group = AudioGroup::Effects;
  bool playOnEnable = false;

  // Starts the clip from its beginning (again, when it plays).
  void Play();
  void Stop();
  // Playing its clip: looping, or within the clip's length (at its pitch) since Play.
  bool IsPlaying() const;
  // Plays a clip once at this source's place, beside whatever else it plays.
  void PlayOneShot(ClipRef oneShot, float volumeScale = 1);

  // --- what the player reads ---
  // Goes up with every Play and every Stop: the player restarts or stops its voice when it changes.
  uint64_t PlaySerial() const { return serial_; }
  bool Playing() const { return playing_; }
  struct OneShot {
    ClipRef clip;
    float volume;
    uint64_t frame;  // the frame count when it was asked for
  };
  // The one-shots asked for since the last call; the player takes them in each render step.
  // Without a player only those of the last two frames are kept. A source switched off or
  // destroyed hands its waiting one-shots to the module, so they are still heard where it was.
  std::vector<OneShot> TakeOneShots() { return std::exchange(oneShots_, {}); }

  void OnEnable() override;
  void OnDisable() override;

 private:
  uint64_t serial_ = 0;
  bool playing_ = false;
  double startTime_ = 0;
  std::vector<OneShot> oneShots_;
};

// Plays the clip once on the AudioSource of the component's object; nothing without a clip or
// a source.
void PlayOneShotOn(const Component& on, const ClipRef& clip, float volumeScale = 1);

// Keeps a source's clip looping while `on`, at that volume and pitch, and stops it when not
// (engines, wind): nothing without a source.
void DriveLoop(AudioSource* source, bool on, float volume, float pitch);

// The ears of the scene: the cameras carry one. Of the active and enabled listeners, the
// one enabled last hears (a camera switched on takes over, and gives back when switched off).
class AudioListener : public Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
};

// The sound module of an engine: its clips by name, and its live sources and listeners.
class AudioSystem : public EngineModule {
 public:
  explicit AudioSystem(Engine& engine) : engine_(engine) {}
  static AudioSystem& Of(Engine& engine);

  void AddClip(ClipRef clip);
  // The clip of that name; null and one error when none has it.
  ClipRef Clip(std::string_view name) const;
  ClipRef Find(std::string_view name) const;  // null, quietly, when none has it
  const std::map<std::string, ClipRef, std::less<>>& Clips() const { return clips_; }
  // Makes every clip's samples now (a player does this at start).
  void MakeAllClips() const;

  // Enabled sources on active objects, in the order they became so.
  const std::vector<AudioSource*>& Sources() const { return sources_; }
  AudioListener* Listener() const { return listeners_.empty() ? nullptr : listeners_.back(); }

  // The master volume 0..1 the player applies over both groups; the game sets where it comes from.
  std::function<float()> volumeSource;
  float MasterVolume() const;
  float effectsVolume = 1;    // sources of the Effects group, 0..1
  // A player mixes these sounds (it sets this when it opens). Without one, components may skip
  // work whose only outcome is a sound (footsteps, engine pitch), so headless runs pay nothing.
  bool heard = false;
  float interfaceVolume = 1;  // sources of the Interface group, 0..1

  // A clip played once at a place of the world, from no source (an impact).
  struct PointShot {
    ClipRef clip;
    Vec3 position;
    float volume, minDistance, maxDistance;
    uint64_t frame;
    bool spatial = true;
    AudioGroup group = AudioGroup::Effects;
  };
  void PlayClipAtPoint(ClipRef clip, Vec3 position, float volume = 1, float minDistance = 2, float maxDistance = 300);
  void HandOver(PointShot shot);
  // Taken by the player in each render step, like a source's one-shots.
  std::vector<PointShot> TakePointShots() { return std::exchange(pointShots_, {}); }

  void Add(AudioSource& s);
  void Remove(AudioSource& s);
  void Add(AudioListener& l);
  void Remove(AudioListener& l);

 private:
  Engine& engine_;
  std::map<std::string, ClipRef, std::less<>> clips_;
  std::vector<AudioSource*> sources_;
  std::vector<AudioListener*> listeners_;
  std::vector<PointShot> pointShots_;
};

}  // namespace eng
