#pragma once
// The character's inventory. The match keeps it disabled until the match starts, so nothing
// can be used in the air. Equipping raises onEquipWeapon (content shows the shoot button on
// it), unequipping onUnequipWeapon.
#include "engine/event.h"
#include "engine/object.h"

namespace kit {

class KitItemManager : public eng::Component {
 public:
  static constexpr int kNoWeapon = -1;
  int startWeaponId = kNoWeapon;  // equipped when the manager first runs (its first enabled frame)

  eng::Event<int> onEquipWeapon;  // the weapon's item id
  eng::Event<> onUnequipWeapon;

  int CurrentWeaponId() const { return current_; }
  bool HasWeapon() const { return current_ != kNoWeapon; }
  // Refused (with a warning) while the manager is disabled.
  bool EquipWeapon(int itemId);
  void UnequipWeapon();

  void OnStart() override;

 private:
  int current_ = kNoWeapon;
};

}  // namespace kit
