#pragma once
// The armory's turntable: spins the displayed model while no finger is down, lets a finger
// turn it once a reset has run, and brings it upright over a second after each lifted finger.
#include <cstdint>

#include "engine/object.h"
#include "engine/routine.h"

class RotateObjectDisplay : public eng::Component {
 public:
  eng::ObjectRef weaponObject;  // the model on display, set by the armory screen
  float rotationSpeed = 0.2f;   // degrees per pixel of finger movement
  bool rotateEnd = false;       // a reset has completed: finger turning allowed

  void OnUpdate() override;
  // Puts attachment `id` (an EquipType value) on the displayed model.
  void ShowBujian(int id);

  static constexpr float kIdleDegreesPerSecond = 6;
  static constexpr float kResetSeconds = 1;

 private:
  eng::Routine ResetRotation();
};
