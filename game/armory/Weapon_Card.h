#pragma once
// A weapon card of the armory, or an attachment item (then weapon_id is an EquipType value).
#include <cstdint>
#include <string>

#include "engine/object.h"

class Weapon_Card : public eng::Component {
 public:
  std::string weapon_image;   // sprite shown on the card's "Image" child
  int32_t weapon_id = 0;
  eng::ObjectRef weapon_object;  // the weapon's model (weapon cards only)

  void OnCreate() override;
  void ShowWeapon();
};
