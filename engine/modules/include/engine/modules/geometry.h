#pragma once
// Geometry shared by the physics and rendering modules: rays and terrain height fields.
#include <memory>
#include <vector>

#include "engine/math.h"

namespace eng {

struct Ray {
  Vec3 origin{0};
  Vec3 direction{0, 0, 1};  // unit length when made by a camera
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// Where a ray runs inside an upright cylinder (its axis along y through `centre`, from
// centre.y - halfHeight to centre.y + halfHeight): [enter, exit] in distances along
// `direction` (unit length), either of which may be behind the origin. False when the ray
// misses it or it lies wholly behind the origin.
bool RayCylinderSpan(const Ray& ray, Vec3 centre, float radius, float halfHeight, float& enter, float& exit);

// A terrain's heights on a regular grid. The grid lies in the object's x-z plane from the
// object's origin to (size.x, size.z); heights are world units above the origin, row by
// row: heights[z * resolutionX + x]. Shared, read-only, by the terrain's collider and
// renderer, so build it once and hand it over as a shared pointer.
struct HeightField {
  int resolutionX = 2, resolutionZ = 2;  // samples per row and rows; at least 2 each
  Vec3 size{1, 0, 1};                    // extent in x and z (y unused)
  std::vector<float> heights;            // resolutionX * resolutionZ values

  // A flat field of the given extent.
  static std::shared_ptr<HeightField> Flat(int resolutionX, int resolutionZ, Vec3 size, float height = 0);
  // Whether the sample count matches and every value is finite.
  bool IsValid() const;
  float At(int x, int z) const { return heights[static_cast<size_t>(z) * resolutionX + x]; }
  float MinHeight() const;
  float MaxHeight() const;
  // Bilinear height at a point of the grid's plane (local x, z); clamped at the edges.
  float SampleHeight(float x, float z) const;
};

}  // namespace eng
