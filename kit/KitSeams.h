#pragma once
// The places where a game plugs its own parts into the kit without the kit knowing them:
// a component of the game implements one of these interfaces and the kit finds it by type.
#include <string>

#include "engine/math.h"

namespace kit {

// A stick or a look area: two plain values a frame.
class AxisSource {
 public:
  virtual ~AxisSource() = default;
  virtual float GetHorizontal() const = 0;
  virtual float GetVertical() const = 0;
};

// Named on-screen buttons ("Jump", "Sprint", ...): true on every frame the button counts
// as pressed.
class ButtonSource {
 public:
  virtual ~ButtonSource() = default;
  virtual bool ButtonPressed(const std::string& name) const = 0;
};

// The area outside which characters take damage.
class DamageZone {
 public:
  virtual ~DamageZone() = default;
  virtual bool Hurts(eng::Vec3 worldPosition) const = 0;
};

}  // namespace kit
