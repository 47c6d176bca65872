/*
 * Renders a recipe of layered oscillators into one run of float samples at kFrequency. Render
 * sizes the buffer, lets AddLayer mix each layer into it, folds a loop's extra tail into its head
 * and finally lowers the level if the peak is too high. Within a layer each sample goes from
 * oscillator to filter to envelope to tremolo. MakeClip wraps the recipe in a callback, so the
 * samples are computed when that callback runs.
 */
#include "engine/modules/synth.h"

#include <algorithm>
#include <cmath>

namespace eng::synth {
namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr int kFilterBlock = 32;  // samples between coefficient updates of a sweeping filter

// Xorshift: fast, and the same noise on every machine for the same seed.
struct Noise {
  // Must not be zero: the shifts would then yield zero for ever. AddLayer sets the lowest bit of
  // the seed for this reason.
  uint32_t state;
  float Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) * (2.0f / 4294967295.0f) - 1.0f;
  }
};

// A second-order filter (the audio EQ cookbook's forms), direct form I.
struct Biquad {
  float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  // Replaces the coefficients but keeps the sample history, so a sweep can retune the filter while
  // it runs without restarting it.
  void Set(Filter kind, float cutoff, float q) {
    // The cutoff stays below half the sample rate, where the formulas stop being usable.
    float w = kTwoPi * std::clamp(cutoff, 10.0f, kFrequency * 0.45f) / kFrequency;
    float cw = std::cos(w), alpha = std::sin(w) / (2 * std::max(q, 0.1f));
    float a0 = 1 + alpha;
    switch (kind) {
      case Filter::Lowpass: b0 = (1 - cw) / 2, b1 = 1 - cw, b2 = (1 - cw) / 2; break;
      case Filter::Highpass: b0 = (1 + cw) / 2, b1 = -(1 + cw), b2 = (1 + cw) / 2; break;
      case Filter::Bandpass: b0 = alpha, b1 = 0, b2 = -alpha; break;
      case Filter::None: b0 = a0, b1 = 0, b2 = 0; break;
    }
    b0 /= a0, b1 /= a0, b2 /= a0;
    a1 = -2 * cw / a0;
    a2 = (1 - alpha) / a0;
  }
  float Run(float x) {
    float y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    return y;
  }
};

float Oscillator(Wave wave, float phase, Noise& noise) {
  switch (wave) {
    case Wave::Sine: return std::sin(kTwoPi * phase);
    // Expects phase in 0..1: it falls from 1 at phase 0 to -1 at 0.5 and rises again.
    case Wave::Triangle: return 4 * std::abs(phase - 0.5f) - 1;
    case Wave::Square: return phase < 0.5f ? 1.0f : -1.0f;
    case Wave::Saw: return 2 * phase - 1;
    case Wave::Noise: return noise.Next();
  }
  return 0;
}

// Adds one layer into out (which is long enough for it).
void AddLayer(const Layer& l, std::vector<float>& out, uint32_t seed) {
  int first = static_cast<int>(std::lround(std::max(0.0f, l.start) * kFrequency));
  // The layer is trimmed to the buffer. One that starts past the end gets a count of zero or less
  // and adds nothing.
  int count = std::min(static_cast<int>(std::lround(std::max(0.0f, l.duration) * kFrequency)),
                       static_cast<int>(out.size()) - first);
  if (count <= 0) return;
  Noise noise{seed | 1u};
  Biquad filter;
  // Logarithms make the glide move by equal ratios: from 200 to 800 the midpoint is 400, not 500.
  // Without a positive end frequency the pitch stays constant.
  float glide = l.frequencyEnd > 0 && l.frequency > 0 ? std::log(l.frequencyEnd / l.frequency) : 0;
  float sweep = l.cutoffEnd > 0 ? std::log(l.cutoffEnd / l.cutoff) : 0;
  float duration = static_cast<float>(count) / kFrequency;
  float phase = 0;
  for (int i = 0; i < count; ++i) {
    float t = static_cast<float>(i) / kFrequency;
    float along = t / duration;
    if (l.filter != Filter::None && (i % kFilterBlock == 0) && (i == 0 || sweep != 0))
      filter.Set(l.filter, l.cutoff * std::exp(sweep * along), l.resonance);
    float v = Oscillator(l.wave, phase, noise);
    phase += l.frequency * std::exp(glide * along) / kFrequency;
    // Keeps phase in the 0..1 range Oscillator expects and stops it losing precision as it grows.
    phase -= std::floor(phase);
    if (l.filter != Filter::None) v = filter.Run(v);
    float level = l.gain;
    if (t < l.attack) level *= t / l.attack;
    else if (l.decay > 0) level *= std::exp(-(t - l.attack) / l.decay);
    float left = duration - t;
    // Counted back from the layer's end and multiplied onto the attack or decay, so the stages may
    // overlap.
    if (left < l.release) level *= left / l.release;
    // Swings the gain between 1 and 1 - tremoloDepth, starting at 1.
    if (l.tremoloDepth > 0) level *= 1 - l.tremoloDepth * 0.5f * (1 - std::cos(kTwoPi * l.tremoloRate * t));
    out[first + i] += v * level;
  }
}

}  // namespace

std::vector<float> Render(const Recipe& recipe) {
  int length = static_cast<int>(std::lround(std::max(0.0f, recipe.length) * kFrequency));
  // A loop is made longer by its blend, whose tail then fades into its head.
  int blend = recipe.loop ? std::min(length / 4, kFrequency / 20) : 0;
  std::vector<float> out(length + blend, 0.0f);
  uint32_t seed = recipe.seed;
  for (const Layer& layer : recipe.layers) {
    Layer l = layer;
    // Layers that reach the loop's end are stretched through the extra tail and lose their
    // release; otherwise the blend would have silence to fade from.
    if (recipe.loop && l.start + l.duration >= recipe.length) {
      l.duration = recipe.length + static_cast<float>(blend) / kFrequency - l.start;
      l.release = 0;
    }
    AddLayer(l, out, seed);
    seed = seed * 1664525u + 1013904223u;
  }
  for (int i = 0; i < blend; ++i) {
    // At i = 0 the weight is 0, so out[0] becomes out[length], the sample that naturally follows
    // out[length - 1]. That makes the jump back to the start continuous.
    float w = static_cast<float>(i) / blend;
    out[i] = out[i] * w + out[length + i] * (1 - w);
  }
  out.resize(length);
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::abs(v));
  // Done after the blend, on the samples actually returned. Quieter results are not raised.
  if (peak > 0.98f)
    for (float& v : out) v *= 0.98f / peak;
  return out;
}

ClipRef MakeClip(std::string name, Recipe recipe) {
  // Read before the recipe is moved into the callback.
  float length = recipe.length;
  return std::make_shared<AudioClip>(std::move(name), kFrequency, length,
                                     [recipe = std::move(recipe)] { return Render(recipe); });
}

}  // namespace eng::synth
