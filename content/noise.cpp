#include "noise.h"

#include <cmath>
#include <cstring>
#include <numeric>

#include "engine/random.h"

namespace content {

Noise2::Noise2(uint32_t seed) {
  std::array<uint8_t, 256> p{};
  std::iota(p.begin(), p.end(), 0);
  eng::Random rng(seed);
  for (int i = 255; i > 0; --i) std::swap(p[i], p[rng.Range(0, i + 1)]);
  for (int i = 0; i < 512; ++i) perm_[i] = p[i & 255];
}

namespace {

// A float's bits and back (the web build's library has no std::bit_cast).
uint32_t BitsOf(float v) {
  uint32_t u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}
float FloatOf(uint32_t u) {
  float v;
  std::memcpy(&v, &u, sizeof v);
  return v;
}

}  // namespace

float Noise2::Grad(int hash, float x, float y) const {
  // Eight directions round the circle: x + y, x - y, -x + y, -x - y, then x, -x, y, -y.
  // Worked out without branches (the hashes are random, so branches mispredict): signs
  // flipped and values picked by bit masks, each exactly what the plain sum would give.
  const uint32_t flipX = static_cast<uint32_t>(hash & 2) << 30, flipY = static_cast<uint32_t>(hash & 1) << 31;
  float pair = FloatOf(BitsOf(x) ^ flipX) + FloatOf(BitsOf(y) ^ flipY);
  const uint32_t pickY = 0u - static_cast<uint32_t>((hash >> 1) & 1);
  float single = FloatOf(((BitsOf(x) & ~pickY) | (BitsOf(y) & pickY)) ^ flipY);
  const uint32_t pickSingle = 0u - static_cast<uint32_t>((hash >> 2) & 1);
  return FloatOf((BitsOf(pair) & ~pickSingle) | (BitsOf(single) & pickSingle));
}

float Noise2::At(float x, float y) const {
  float fx = std::floor(x), fy = std::floor(y);
  int xi = static_cast<int>(fx) & 255, yi = static_cast<int>(fy) & 255;
  float dx = x - fx, dy = y - fy;
  auto fade = [](float t) { return t * t * t * (t * (t * 6 - 15) + 10); };
  float u = fade(dx), v = fade(dy);
  int aa = perm_[perm_[xi] + yi], ab = perm_[perm_[xi] + yi + 1];
  int ba = perm_[perm_[xi + 1] + yi], bb = perm_[perm_[xi + 1] + yi + 1];
  float x1 = Grad(aa, dx, dy) + u * (Grad(ba, dx - 1, dy) - Grad(aa, dx, dy));
  float x2 = Grad(ab, dx, dy - 1) + u * (Grad(bb, dx - 1, dy - 1) - Grad(ab, dx, dy - 1));
  return (x1 + v * (x2 - x1)) * 0.7f;
}

float Noise2::Fbm(float x, float y, int octaves) const {
  float sum = 0, weight = 1, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += At(x, y) * weight;
    total += weight;
    weight *= 0.5f;
    // Each octave turned a little, so their grids never line up.
    float nx = x * 1.6f - y * 1.2f + 17.3f, ny = x * 1.2f + y * 1.6f - 4.1f;
    x = nx;
    y = ny;
  }
  return sum / total;
}

float Noise2::Ridge(float x, float y, int octaves) const {
  float r = 1 - std::abs(Fbm(x, y, octaves)) * 1.6f;
  r = std::max(0.0f, r);
  return r * r;
}

uint32_t Hash2(int x, int y, uint32_t seed) {
  uint32_t h = seed ^ 0x9E3779B9u;
  h ^= static_cast<uint32_t>(x) * 0x85EBCA6Bu;
  h = (h << 13) | (h >> 19);
  h ^= static_cast<uint32_t>(y) * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

}  // namespace content
