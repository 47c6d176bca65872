/*
 * Holds the id of one equipped item and stores it before raising the matching event, so a handler
 * that reads the manager sees the new state.
 */
#include "KitItemManager.h"

#include "engine/engine.h"

namespace kit {

void KitItemManager::OnStart() {
  if (startWeaponId != kNoWeapon) EquipWeapon(startWeaponId);
}

bool KitItemManager::EquipWeapon(int itemId) {
  if (!IsActiveAndEnabled()) {
    eng::Log::Warning("KitItemManager: cannot equip item " + std::to_string(itemId) + " while disabled");
    return false;
  }
  if (itemId == kNoWeapon) {
    UnequipWeapon();
    return true;
  }
  current_ = itemId;
  // Equipping the id already held raises this too, and a subscribed KitWeapon then refills.
  onEquipWeapon.Raise(itemId);
  return true;
}

void KitItemManager::UnequipWeapon() {
  if (current_ == kNoWeapon) return;
  current_ = kNoWeapon;
  onUnequipWeapon.Raise();
}

}  // namespace kit
