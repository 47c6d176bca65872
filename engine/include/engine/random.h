#pragma once
// The engine's random numbers: one generator per engine, seeded from EngineConfig::seed
// (lastcircle --seed), so the same seed and the same inputs give the same run. Game code
// draws from GetEngine().GetRandom() and never from an unseeded source.
//
// The generator is the 64-bit Mersenne Twister, whose sequence the C++ standard fixes; the
// ranges below are mapped by this class itself, so a seed gives the same numbers with every
// standard library.
#include <cstdint>
#include <random>

namespace eng {

class Random {
 public:
  static constexpr uint64_t kDefaultSeed = 1;

  explicit Random(uint64_t seed = kDefaultSeed) { Seed(seed); }
  void Seed(uint64_t seed) {
    seed_ = seed;
    engine_.seed(seed);
  }
  uint64_t SeedValue() const { return seed_; }

  // 64 random bits.
  uint64_t Next() { return engine_(); }
  // A whole number in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int Range(int minInclusive, int maxExclusive);
  // A number in [min, max] (either order).
  float Range(float min, float max) { return min + (max - min) * Value(); }
  // A number in [0, 1].
  float Value() { return static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1); }

 private:
  std::mt19937_64 engine_;
  uint64_t seed_ = kDefaultSeed;
};

}  // namespace eng
