/*
 * Provides rotation, angle and smoothing helpers on top of glm, taking and returning angles in
 * degrees. Euler and ToEuler use the same YXZ order, so they must change together. Many helpers
 * guard against degenerate input, such as a zero axis or equal ends, where the formula would
 * divide by zero.
 */
#include "engine/math.h"

#include <algorithm>
#include <cmath>
#include <glm/gtx/euler_angles.hpp>

namespace eng::math {

static float Wrap360(float degrees) {
  // fmod keeps the sign of its input: -90 stays -90 and becomes 270 below.
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360.0f;
  if (d >= 360.0f - 1e-4f) d = 0;  // 359.99998 from rounding reads as 0
  return d;
}

Quat Euler(Vec3 d) {
  // Applied to a vector, this turns about z first, then x, then y.
  Mat4 m = glm::eulerAngleYXZ(d.y * kDeg2Rad, d.x * kDeg2Rad, d.z * kDeg2Rad);
  return glm::normalize(glm::quat_cast(m));
}
Quat Euler(float x, float y, float z) { return Euler(Vec3(x, y, z)); }

Vec3 ToEuler(const Quat& q) {
  float y = 0, x = 0, z = 0;
  glm::extractEulerAngleYXZ(glm::mat4_cast(glm::normalize(q)), y, x, z);
  return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat AngleAxis(float degrees, Vec3 axis) {
  Vec3 n = Normalized(axis);
  if (n == Vec3(0)) return Identity();
  return glm::angleAxis(degrees * kDeg2Rad, n);
}

Quat LookRotation(Vec3 forward, Vec3 up) {
  float len = glm::length(forward);
  if (len < kEpsilon || !std::isfinite(len)) return Identity();
  Vec3 z = forward / len;
  // With up (0, 1, 0) and z (0, 0, 1) this gives (1, 0, 0), the right axis.
  Vec3 x = glm::cross(up, z);
  if (glm::length(x) < kEpsilon) {
    // Looking along `up`: pick any perpendicular right.
    x = glm::cross(std::abs(z.y) < 0.99f ? Vec3(0, 1, 0) : Vec3(1, 0, 0), z);
  }
  x = glm::normalize(x);
  // Computed anew because `up` need not be perpendicular to forward; the matrix needs three
  // perpendicular unit axes.
  Vec3 y = glm::cross(z, x);
  glm::mat3 m(x, y, z);
  return glm::normalize(glm::quat_cast(m));
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, Clamp01(t)); }

float Angle(const Quat& a, const Quat& b) {
  // q and -q are the same rotation, hence abs. Rounding can push the dot product above 1, where
  // acos gives NaN, hence min.
  float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * kRad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  float angle = Angle(from, to);
  // Also avoids dividing by zero below. With 30 degrees to go and maxDegrees 10, t is 1/3.
  if (angle == 0) return to;
  return Slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

float Angle(Vec3 a, Vec3 b) {
  float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-15f || lb < 1e-15f) return 0;
  float c = Clamp(glm::dot(a, b) / (la * lb), -1, 1);
  return std::acos(c) * kRad2Deg;
}

float SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
  float a = Angle(from, to);
  // From +x to +y about +z is +90. An axis perpendicular to the cross product leaves the angle
  // positive.
  float s = glm::dot(axis, glm::cross(from, to));
  return s < 0 ? -a : a;
}

Vec3 Normalized(Vec3 v) {
  float l = glm::length(v);
  return l > kEpsilon ? v / l : Vec3(0);
}

float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
float Clamp01(float v) { return Clamp(v, 0, 1); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
float InverseLerp(float a, float b, float v) { return a == b ? 0 : Clamp01((v - a) / (b - a)); }
float MoveTowards(float c, float t, float d) { return std::abs(t - c) <= d ? t : c + (t > c ? d : -d); }
// floor makes negatives wrap upwards: Repeat(-30, 360) is -30 + 360 = 330.
float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0, length); }
// Takes the short way round: 350 to 10 gives 20, and 10 to 350 gives 340 - 360 = -20.
float DeltaAngle(float current, float target) {
  float d = Repeat(target - current, 360);
  return d > 180 ? d - 360 : d;
}
float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }

// Moves like a damped spring. The caller must keep velocity between calls, as it is both read and
// updated here.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed) {
  smoothTime = std::max(0.0001f, smoothTime);
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  // Approximates exp(-x) without calling it.
  float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float original = target;
  float maxChange = maxSpeed * smoothTime;
  change = Clamp(change, -maxChange, maxChange);
  target = current - change;
  float temp = (velocity + omega * change) * dt;
  velocity = (velocity - omega * temp) * e;
  float out = target + (change + temp) * e;
  // True when the step has reached or passed the target from either side; it then lands exactly
  // there instead of swinging back.
  if ((original - current > 0) == (out > original)) {
    out = original;
    velocity = dt > 0 ? (out - original) / dt : 0;
  }
  return out;
}

Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * Clamp01(t); }
Vec3 MoveTowards(Vec3 c, Vec3 t, float d) {
  Vec3 delta = t - c;
  float l = glm::length(delta);
  return (l <= d || l == 0) ? t : c + delta / l * d;
}
Vec3 ProjectOnPlane(Vec3 v, Vec3 n) {
  float l2 = glm::dot(n, n);
  // Dividing by the squared length means n need not be a unit vector.
  return l2 < 1e-12f ? v : v - n * (glm::dot(v, n) / l2);
}

}  // namespace eng::math
