#pragma once
// The inventory strip under the view, as the character's inventory and weapon hold it: the
// weapon in hand (its slot, with its picture and name) and the spare rounds it carries beyond
// its clip (a cartridge and their number; "∞" for a supply without end). A slot with nothing
// to show is hidden, so an empty inventory draws nothing at all.
#include <string>

#include "KitItemManager.h"
#include "KitWeapon.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui.h"

class InventoryStrip : public eng::Component {
 public:
  eng::Ref<kit::KitItemManager> items;
  eng::Ref<kit::KitWeapon> weapon;
  eng::ObjectRef weaponSlot;       // shown while a weapon is in hand
  eng::ObjectRef ammoSlot;         // shown while that weapon carries spare rounds
  eng::Ref<eng::Text> ammoCount;   // their number

  // The spare rounds as the slot writes them.
  static std::string CountText(int reserve) { return reserve < 0 ? "∞" : std::to_string(reserve); }

  void OnUpdate() override;

 private:
  int shownReserve_ = 0;
  bool counted_ = false;
};
