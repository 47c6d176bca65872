/*
 * Clips rays against upright capped cylinders and manages a grid of terrain heights. A flat grid
 * is built with at least two samples a side, since interpolation needs a cell to work in. Sampling
 * checks validity first, which keeps its indexing within the heights.
 */
#include "engine/modules/geometry.h"

#include <algorithm>
#include <cmath>

namespace eng {

// Narrows one interval of ray parameters, first by the height slab, then by the round side. A ray
// from (-5, 0, 0) along +x at a unit cylinder around the origin gives b = -5, cc = 24, disc = 1,
// so enter = 4 and exit = 6.
bool RayCylinderSpan(const Ray& ray, Vec3 centre, float radius, float halfHeight, float& enter, float& exit) {
  const Vec3 origin = ray.origin, dir = ray.direction;
  enter = -1e30f;
  exit = 1e30f;
  // The slab of heights.
  if (std::abs(dir.y) < 1e-6f) {
    if (std::abs(origin.y - centre.y) > halfHeight) return false;
  } else {
    float a = (centre.y - halfHeight - origin.y) / dir.y, b = (centre.y + halfHeight - origin.y) / dir.y;
    enter = std::max(enter, std::min(a, b));
    exit = std::min(exit, std::max(a, b));
  }
  // The infinite vertical cylinder.
  Vec2 o(origin.x - centre.x, origin.z - centre.z), d(dir.x, dir.z);
  float dd = glm::dot(d, d);
  if (dd < 1e-12f) {
    if (glm::dot(o, o) > radius * radius) return false;
  } else {
    float b = glm::dot(o, d), cc = glm::dot(o, o) - radius * radius;
    float disc = b * b - dd * cc;
    if (disc < 0) return false;
    float root = std::sqrt(disc);
    enter = std::max(enter, (-b - root) / dd);
    exit = std::min(exit, (-b + root) / dd);
  }
  // A grazing touch (enter equal to exit) and a cylinder wholly behind the origin both miss; enter
  // is negative when the ray starts inside.
  return enter < exit && exit > 0;
}

std::shared_ptr<HeightField> HeightField::Flat(int resolutionX, int resolutionZ, Vec3 size, float height) {
  auto f = std::make_shared<HeightField>();
  f->resolutionX = std::max(2, resolutionX);
  f->resolutionZ = std::max(2, resolutionZ);
  f->size = size;
  f->heights.assign(static_cast<size_t>(f->resolutionX) * f->resolutionZ, height);
  return f;
}

bool HeightField::IsValid() const {
  if (resolutionX < 2 || resolutionZ < 2) return false;
  if (!(size.x > 0) || !(size.z > 0) || !std::isfinite(size.x) || !std::isfinite(size.z)) return false;
  if (heights.size() != static_cast<size_t>(resolutionX) * resolutionZ) return false;
  return std::all_of(heights.begin(), heights.end(), [](float h) { return std::isfinite(h); });
}

float HeightField::MinHeight() const { return heights.empty() ? 0 : *std::min_element(heights.begin(), heights.end()); }
float HeightField::MaxHeight() const { return heights.empty() ? 0 : *std::max_element(heights.begin(), heights.end()); }

float HeightField::SampleHeight(float x, float z) const {
  if (!IsValid()) return 0;
  float gx = std::clamp(x / size.x, 0.0f, 1.0f) * (resolutionX - 1);
  float gz = std::clamp(z / size.z, 0.0f, 1.0f) * (resolutionZ - 1);
  // Capped so that x0 + 1 stays a valid column: with 5 columns the far edge has gx = 4, x0 = 3 and
  // fx = 1.
  int x0 = std::min(static_cast<int>(gx), resolutionX - 2);
  int z0 = std::min(static_cast<int>(gz), resolutionZ - 2);
  float fx = gx - x0, fz = gz - z0;
  float a = At(x0, z0) + (At(x0 + 1, z0) - At(x0, z0)) * fx;
  float b = At(x0, z0 + 1) + (At(x0 + 1, z0 + 1) - At(x0, z0 + 1)) * fx;
  return a + (b - a) * fz;
}

}  // namespace eng
