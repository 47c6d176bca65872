#include "KitShooterInput.h"

#include "KitCamera.h"
#include "engine/engine.h"

namespace kit {

void KitShooterInput::OnCreate() {
  KitInput::OnCreate();
  if (!itemManager.IsSet()) itemManager = GetComponentInChildren<KitItemManager>(true);
}

bool KitShooterInput::CanUseWeapon() const {
  auto* items = itemManager.Get();
  return items && items->IsActiveAndEnabled() && items->HasWeapon();
}

void KitShooterInput::Shoot() {
  if (!CanUseWeapon()) return;
  ++shotsFired;
}

void KitShooterInput::ShooterInput() {
  auto& in = GetEngine().GetInput();
  shootHeld = ButtonPressed("Shoot") || in.GetMouseButton(0);
  aimHeld = ButtonPressed("Aim") || in.GetMouseButton(1);
  scopeHeld = ButtonPressed("Scope");
  // Sprinting ends aiming.
  if (ButtonPressed("Sprint")) aimHeld = false;
  bool aim = (aimHeld || scopeHeld) && CanUseWeapon();
  if (aim != aiming_ && tpCamera) {
    if (aim) ChangeCameraState("Aiming", true);
    else ResetCameraState();
  }
  aiming_ = aim;
  if (ButtonPressed("Reload") || reloadInput.GetButtonDown()) Reload();
  if (shootHeld) Shoot();
}

}  // namespace kit
