#pragma once
// Shared arithmetic of the two on-screen sticks.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/math.h"
#include "engine/object.h"

namespace stick {

// A pointer offset in pixels, truncated toward zero; a value that is not a finite number
// counts as no offset, and a huge one is held to a range an int can carry.
inline int32_t TruncateOffset(float pixels) {
  if (!std::isfinite(pixels)) return 0;
  constexpr float kLimit = 1.0e9f;
  return static_cast<int32_t>(std::clamp(pixels, -kLimit, kLimit));
}

// The offset, a point in world (screen) space, in the space of the handle's parent.
inline eng::Vec3 LocalOffset(const eng::Transform& handle, eng::Vec3 offset) {
  return handle.Parent() ? handle.Parent()->InverseTransformPoint(offset) : offset;
}

// The vector, shortened to `range` when it is longer.
inline eng::Vec3 ClampToRange(eng::Vec3 v, int32_t range) {
  float r = static_cast<float>(range);
  float lengthSquared = glm::dot(v, v);
  if (lengthSquared > r * r) v = v / std::sqrt(lengthSquared) * r;
  return v;
}

}  // namespace stick
