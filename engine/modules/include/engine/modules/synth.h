#pragma once
// A small synthesiser that makes clips from parameters: each clip is a sum of layers, each
// layer an oscillator or a noise source with a pitch glide, an envelope, a tremolo and a
// filter sweep. The same parameters and seed make the same samples.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/modules/audio.h"

namespace eng::synth {

enum class Wave { Sine, Triangle, Square, Saw, Noise };
enum class Filter { None, Lowpass, Highpass, Bandpass };

struct Layer {
  Wave wave = Wave::Sine;
  float start = 0;            // seconds into the clip
  float duration = 0.1f;      // seconds, release included
  float gain = 1;
  float frequency = 440;      // Hz at the start (noise: unused)
  float frequencyEnd = 0;     // Hz at the end, glided exponentially; 0: no glide
  float attack = 0.002f;      // seconds to full level
  float decay = 0;            // seconds for the level to fall to 1/e past the attack; 0: holds
  float release = 0.01f;      // seconds of fade at the end
  float tremoloRate = 0;      // Hz of a level wobble (flapping, engine firing)
  float tremoloDepth = 0;     // 0..1
  Filter filter = Filter::None;
  float cutoff = 1000;        // Hz at the start
  float cutoffEnd = 0;        // Hz at the end; 0: fixed
  float resonance = 0.707f;   // the filter's Q
};

struct Recipe {
  float length = 0.5f;  // seconds
  std::vector<Layer> layers;
  bool loop = false;    // the end is blended into the start so the clip repeats without a click
  uint32_t seed = 1;
};

inline constexpr int kFrequency = 48000;

// The recipe's samples at kFrequency, peak-limited to -1..1.
std::vector<float> Render(const Recipe& recipe);
// A clip that makes its samples from the recipe when first read.
ClipRef MakeClip(std::string name, Recipe recipe);

}  // namespace eng::synth
