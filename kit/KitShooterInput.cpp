/*
 * Turns polled buttons into camera views and weapon use. ShooterInput reads the held flags, picks
 * the view, then reloads and fires last, so a shot in the same poll already uses the new aim and
 * is held back by a reload just begun. Shoot needs an enabled manager that holds a weapon, while
 * Reload only needs a KitWeapon on the manager's object.
 */
#include "KitShooterInput.h"

#include "KitCamera.h"
#include "KitMotor.h"
#include "KitWeapon.h"
#include "engine/modules/camera.h"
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
  KitWeapon* weapon = itemManager->GetComponent<KitWeapon>();
  KitMotor* motor = cc.Get();
  if (!weapon || !motor || motor->isDead) return;
  // From the screen centre through the camera; without a camera, straight ahead.
  eng::Ray ray{GetTransform().Position() + eng::Vec3(0, 1.4f, 0), GetTransform().Forward()};
  if (eng::Camera* cam = eng::Camera::Main(GetEngine()))
    ray = cam->ScreenPointToRay({cam->PixelWidth() * 0.5f, cam->PixelHeight() * 0.5f, 0});
  // Aiming or scoping passes 0, which sends the shot exactly along the ray.
  weapon->Fire(*motor, ray.origin, ray.direction, aiming_ ? 0 : weapon->Data().spread);
}

void KitShooterInput::Reload() {
  if (auto* items = itemManager.Get())
    if (auto* weapon = items->GetComponent<KitWeapon>()) weapon->Reload();
}

void KitShooterInput::ShooterInput() {
  auto& in = GetEngine().GetInput();
  shootHeld = ButtonPressed("Shoot") || in.GetMouseButton(0);
  aimHeld = ButtonPressed("Aim") || in.GetMouseButton(1);
  scopeHeld = ButtonPressed("Scope");
  // Sprinting ends aiming.
  if (ButtonPressed("Sprint")) aimHeld = false;
  // The scope wins over plain aiming: its camera state narrows the field of view further.
  const bool armed = CanUseWeapon();
  const char* view = !armed ? "" : scopeHeld ? "Scope" : aimHeld ? "Aiming" : "";
  // A button held over many polls asks the camera for its state once, because only a change of
  // view gets through.
  if (view != view_ && tpCamera) {
    if (*view) ChangeCameraState(view, true);
    else ResetCameraState();
  }
  view_ = view;
  aiming_ = *view != '\0';
  if (ButtonPressed("Reload") || reloadInput.GetButtonDown()) Reload();
  // This runs on each poll while held; the weapon's own fire interval sets the rate.
  if (shootHeld) Shoot();
}

}  // namespace kit
