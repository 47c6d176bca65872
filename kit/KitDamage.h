#pragma once
// One hit on a character.
#include <string>

#include "engine/object.h"

namespace kit {

struct KitDamage {
  float damageValue = 0;
  eng::ObjectRef sender;     // unset for the zone
  bool hitReaction = true;   // false: no flinch (the zone)
  std::string damageType;    // "Zone", "Bullet", "Fall", ...
};

}  // namespace kit
