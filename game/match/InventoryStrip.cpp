/*
 * Each frame shows or hides the two slots from the inventory and weapon, and rewrites the count
 * only when it changes.
 */
#include "match/InventoryStrip.h"

namespace {

void Show(eng::ObjectRef& o, bool shown) {
  if (eng::SceneObject* p = o.Get(); p && p->ActiveSelf() != shown) p->SetActive(shown);
}

}  // namespace

void InventoryStrip::OnUpdate() {
  kit::KitItemManager* held = items.Get();
  kit::KitWeapon* w = weapon.Get();
  const bool inHand = held && held->HasWeapon() && w && w->Ready();
  // Not "> 0": a negative reserve means an endless supply and must show too.
  const bool spare = inHand && w->reserve != 0;
  Show(weaponSlot, inHand);
  Show(ammoSlot, spare);
  if (!spare) return;
  if (counted_ && w->reserve == shownReserve_) return;
  counted_ = true;
  shownReserve_ = w->reserve;
  if (eng::Text* t = ammoCount.Get()) t->text = CountText(shownReserve_);
}
