#pragma once
// Smooth 2D gradient noise on a seeded permutation, for shaping and colouring the island.
#include <array>
#include <cmath>
#include <cstdint>

namespace content {

// Four points worked out side by side; each lane holds exactly what the one-point call
// gives for that point. The island's generation samples whole rows of points this way.
using Lanes = std::array<float, 4>;

class Noise2 {
 public:
  explicit Noise2(uint32_t seed);
  // About -1..1, smooth, one feature per unit.
  float At(float x, float y) const;
  Lanes At(const Lanes& x, const Lanes& y) const;
  // Octaves of At, each twice the frequency and half the weight; about -1..1.
  float Fbm(float x, float y, int octaves) const;
  Lanes Fbm(const Lanes& x, const Lanes& y, int octaves) const;
  // Sharp crests where At crosses zero: 0 (valleys) .. 1 (crests).
  float Ridge(float x, float y, int octaves) const;
  Lanes Ridge(const Lanes& x, const Lanes& y, int octaves) const;

 private:
  std::array<uint8_t, 512> perm_{};
};

// A well-mixed 32-bit hash of two integers and a seed: per-cell jitter without a generator.
uint32_t Hash2(int x, int y, uint32_t seed);
// std::hypot's value for finite arguments (glibc's hypotf works in double the same way)
// without the library call; the island's generation makes millions of them.
inline float Hypot(float a, float b) {
  return static_cast<float>(std::sqrt(static_cast<double>(a) * a + static_cast<double>(b) * b));
}
inline float Hash01(int x, int y, uint32_t seed) { return static_cast<float>(Hash2(x, y, seed) >> 8) / 16777215.0f; }

}  // namespace content
