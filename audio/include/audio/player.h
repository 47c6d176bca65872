#pragma once
// The sound player: each frame, in the render step, it plays the engine's audio sources
// (engine/modules/audio.h) on OpenAL Soft, as heard by the scene's listener: 3D sources with
// distance attenuation, stereo panning and Doppler from their motion; a limited number of
// voices, the nearest and loudest winning; the master volume over an effects volume and an
// interface volume.
//
// Two outputs: the default device (the window plays through the speakers), or OpenAL Soft's
// loopback device writing a 16-bit stereo WAV file, exactly the samples of each frame's
// duration, so the same run writes the same file. A device that cannot be opened leaves the
// player silent with one warning; the game runs on.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/engine.h"

namespace audio {

struct PlayerOptions {
  std::string outFile;  // non-empty: the loopback device, writing this file; no speakers
  bool mute = false;    // everything at volume 0
};

inline constexpr int kOutputFrequency = 48000;
inline constexpr int kMaxVoices = 32;

class Player : public eng::EngineModule {
 public:
  Player(eng::Engine& engine, PlayerOptions options);
  ~Player() override;
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Playing (a device or the loopback opened); false when silent.
  bool Open() const;
  // Why the output file could not be written (empty while it can).
  const std::string& FileError() const;
  // Completes the file's header (the destructor does it too); false when the file could not
  // be written (FileError says why).
  bool Finish();
  int VoicesInUse() const;
  uint64_t SamplesWritten() const;

  void Render(const eng::FrameView& view) override;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace audio
