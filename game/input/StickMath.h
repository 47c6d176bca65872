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

// The offset, a point in world (screen) space, in the handle's parent's space, held
// within `range` of the origin.
inline eng::Vec3 ClampedLocalOffset(const eng::Transform& handle, eng::Vec3 offset, int32_t range) {
  eng::Vec3 local = handle.Parent() ? handle.Parent()->InverseTransformPoint(offset) : offset;
  float r = static_cast<float>(range);
  float lengthSquared = glm::dot(local, local);
  if (lengthSquared > r * r) local = local / std::sqrt(lengthSquared) * r;
  return local;
}

}  // namespace stick
