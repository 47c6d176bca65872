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

// Four floats, ints or bit patterns in one register: the compiler's vector types (GCC and
// Clang both have them), so a lane's arithmetic is the same IEEE operation a plain float's is.
typedef float F4 __attribute__((vector_size(16)));
typedef int32_t I4 __attribute__((vector_size(16)));
typedef uint32_t U4 __attribute__((vector_size(16)));

F4 Load(const Lanes& a) {
  F4 v;
  std::memcpy(&v, a.data(), sizeof v);
  return v;
}
Lanes Store(F4 v) {
  Lanes a;
  std::memcpy(a.data(), &v, sizeof v);
  return a;
}
F4 Broadcast(float v) { return F4{v, v, v, v}; }
U4 Bits(F4 v) {
  U4 u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}
F4 Floats(U4 u) {
  F4 v;
  std::memcpy(&v, &u, sizeof v);
  return v;
}

// The gradient at a corner: eight directions round the circle, x + y, x - y, -x + y,
// -x - y, then x, -x, y, -y. Worked out without branches (the hashes are random, so
// branches mispredict): signs flipped and values picked by bit masks, each exactly what
// the plain sum would give.
F4 Grad(U4 hash, F4 x, F4 y) {
  const U4 bx = Bits(x), by = Bits(y);
  const U4 flipX = (hash & 2u) << 30, flipY = (hash & 1u) << 31;
  const U4 pair = Bits(Floats(bx ^ flipX) + Floats(by ^ flipY));
  const U4 pickY = 0u - ((hash >> 1) & 1u);
  const U4 single = ((bx & ~pickY) | (by & pickY)) ^ flipY;
  const U4 pickSingle = 0u - ((hash >> 2) & 1u);
  return Floats((pair & ~pickSingle) | (single & pickSingle));
}

// std::floor for the noise's arguments (well within int's range): truncated, then one
// down where that rounded up.
F4 Floor(F4 x) {
  F4 t = __builtin_convertvector(__builtin_convertvector(x, I4), F4);
  return t + __builtin_convertvector(t > x, F4);
}

F4 Fade(F4 t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }

}  // namespace

Lanes Noise2::At(const Lanes& px, const Lanes& py) const {
  const F4 x = Load(px), y = Load(py);
  const F4 fx = Floor(x), fy = Floor(y);
  const I4 xi = __builtin_convertvector(fx, I4) & 255, yi = __builtin_convertvector(fy, I4) & 255;
  const F4 dx = x - fx, dy = y - fy;
  const F4 u = Fade(dx), v = Fade(dy);
  // The corners' hashes: table look-ups, one lane at a time.
  U4 aa, ab, ba, bb;
  for (int k = 0; k < 4; ++k) {
    const int a = perm_[static_cast<size_t>(xi[k])] + yi[k], b = perm_[static_cast<size_t>(xi[k] + 1)] + yi[k];
    aa[k] = perm_[static_cast<size_t>(a)];
    ab[k] = perm_[static_cast<size_t>(a + 1)];
    ba[k] = perm_[static_cast<size_t>(b)];
    bb[k] = perm_[static_cast<size_t>(b + 1)];
  }
  const F4 gaa = Grad(aa, dx, dy), gab = Grad(ab, dx, dy - 1.0f);
  const F4 x1 = gaa + u * (Grad(ba, dx - 1.0f, dy) - gaa);
  const F4 x2 = gab + u * (Grad(bb, dx - 1.0f, dy - 1.0f) - gab);
  return Store((x1 + v * (x2 - x1)) * 0.7f);
}

float Noise2::At(float x, float y) const { return At(Lanes{x, x, x, x}, Lanes{y, y, y, y})[0]; }

Lanes Noise2::Fbm(const Lanes& px, const Lanes& py, int octaves) const {
  F4 x = Load(px), y = Load(py);
  F4 sum = Broadcast(0);
  float weight = 1, total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += Load(At(Store(x), Store(y))) * weight;
    total += weight;
    weight *= 0.5f;
    // Each octave turned a little, so their grids never line up.
    F4 nx = x * 1.6f - y * 1.2f + 17.3f, ny = x * 1.2f + y * 1.6f - 4.1f;
    x = nx;
    y = ny;
  }
  return Store(sum / total);
}

float Noise2::Fbm(float x, float y, int octaves) const {
  return Fbm(Lanes{x, x, x, x}, Lanes{y, y, y, y}, octaves)[0];
}

Lanes Noise2::Ridge(const Lanes& x, const Lanes& y, int octaves) const {
  Lanes r = Fbm(x, y, octaves);
  for (float& v : r) {
    v = std::max(0.0f, 1 - std::abs(v) * 1.6f);
    v = v * v;
  }
  return r;
}

float Noise2::Ridge(float x, float y, int octaves) const {
  return Ridge(Lanes{x, x, x, x}, Lanes{y, y, y, y}, octaves)[0];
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
