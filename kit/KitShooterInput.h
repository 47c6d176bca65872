#pragma once
// The character's input with the shooter's polls: "Shoot" held fires, "Aim" held aims,
// "Scope" held looks through the scope (a narrower view than aiming), "Reload" reloads; the left and right mouse buttons shoot and aim, R reloads. Weapons
// act only while the item manager is enabled and holds one.
#include "KitInput.h"
#include "KitItemManager.h"

namespace kit {

class KitShooterInput : public KitInput {
 public:
  eng::Ref<KitItemManager> itemManager;  // unset: the first one below the character
  KitInputBinding reloadInput{"R", "B", "B"};

  bool shootHeld = false, aimHeld = false, scopeHeld = false;
  int shotsFired = 0;  // fire-now calls that had a weapon to fire

  // Fires the current weapon once, now; nothing without an enabled manager holding a weapon.
  virtual void Shoot();
  // Reloads the current weapon.
  virtual void Reload();

  void OnCreate() override;

 protected:
  void ShooterInput() override;

 private:
  bool CanUseWeapon() const;
  bool aiming_ = false;
  // The camera state the aim asked for: "Aiming", "Scope", or "" for none.
  std::string view_;
};

}  // namespace kit
