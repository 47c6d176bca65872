/*
 * Reads the controller once a frame and turns its state into loop levels and pitches; the door
 * sounds when its enabled flag differs from the last one seen.
 */
#include "VehicleSounds.h"

#include <algorithm>
#include <cmath>

#include "VehicleController.h"
#include "engine/modules/physics.h"

void VehicleSounds::OnStart() {
  // Takes the starting state, so a car already driven makes no door sound.
  if (auto* car = GetComponent<VehicleController>()) wasDriven_ = car->Enabled();
}

void VehicleSounds::OnUpdate() {
  if (!eng::AudioSystem::Of(GetEngine()).heard) return;
  auto* car = GetComponent<VehicleController>();
  if (!car) return;
  bool driven = car->Enabled();
  if (driven != wasDriven_ && body) body->PlayOneShot(doorSound);
  wasDriven_ = driven;
  float top = car->maxSpeed > 0 ? car->maxSpeed : 100;
  float pace = std::clamp(car->displaySpeed / top, 0.0f, 1.0f);
  float load = car->maxMotorTorque > 0 ? std::clamp(std::abs(car->currentMotorTorque) / car->maxMotorTorque, 0.0f, 1.0f) : 0;
  // Half torque at half speed gives level 0.675 and pitch 1.3.
  eng::DriveLoop(engine.Get(), driven, 0.35f + 0.65f * load, 0.6f + 1.4f * pace);
  float turn = car->maxSteeringAngle > 0 ? std::abs(car->currentSteeringAngle) / car->maxSteeringAngle : 0;
  bool skidding = driven && turn > 0.6f && car->displaySpeed > 0.4f * top;
  eng::DriveLoop(skid.Get(), skidding, std::clamp(turn * pace, 0.2f, 1.0f), 1);
}
