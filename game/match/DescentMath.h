#pragma once
// Small angle and rotation helpers the descent's controllers share.
#include "engine/math.h"

namespace descent {

// Normalised interpolation from a towards b (the shorter way), t clamped to 0..1.
inline eng::Quat NLerp(const eng::Quat& a, const eng::Quat& b, float t) {
  t = eng::math::Clamp01(t);
  eng::Quat to = glm::dot(a, b) < 0 ? -b : b;
  eng::Quat q(a.w + (to.w - a.w) * t, a.x + (to.x - a.x) * t, a.y + (to.y - a.y) * t, a.z + (to.z - a.z) * t);
  return glm::normalize(q);
}

// An angle in degrees brought into -180..180: above 180 loses 360, below -180 gains 360.
inline float Wrap180(float degrees) {
  if (degrees > 180) return degrees - 360;
  if (degrees < -180) return degrees + 360;
  return degrees;
}

// a + d x clamp(t, 0, 1), where d is b - a brought into -180..180; a difference that comes
// out at exactly -180 is taken as +180.
inline float LerpAngle(float a, float b, float t) {
  float d = eng::math::Repeat(b - a, 360);
  if (d > 180) d -= 360;
  return a + d * eng::math::Clamp01(t);
}

inline const char* TrueFalse(bool v) { return v ? "True" : "False"; }

}  // namespace descent
