/*
 * Steers the character's camera and movement while engaged. OnUpdate picks the nearest enemy
 * afresh each frame, turns the camera's yaw and pitch onto its chest, then writes move input to
 * the motor. It sets neither while the character is dead or no live enemy exists.
 */
#include "match/AimAssist.h"

#include <cmath>

#include "KitCamera.h"
#include "KitInput.h"
#include "KitMotor.h"
#include "engine/engine.h"
#include "engine/published.h"

void AimAssist::Disengage() {
  engaged = false;
  target.Reset();
}

// Scans the AI motors for the shortest distance; on a tie the first one found stays, since the
// comparison is strict.
kit::KitAIMotor* NearestLiveEnemy(const eng::Engine& engine, eng::Vec3 at) {
  kit::KitAIMotor* best = nullptr;
  float bestDistance = 1e30f;
  for (kit::KitAIMotor* ai : engine.FindObjectsOfType<kit::KitAIMotor>()) {
    if (ai->isDead || ai->faction != kit::KitFaction::Enemy) continue;
    float d = glm::length(ai->GetTransform().Position() - at);
    if (d < bestDistance) {
      best = ai;
      bestDistance = d;
    }
  }
  return best;
}

kit::KitAIMotor* AimAssist::NearestEnemy() const { return NearestLiveEnemy(GetEngine(), GetTransform().Position()); }

void AimAssist::OnUpdate() {
  if (!engaged) return;
  kit::KitInput& input = *GetComponent<kit::KitInput>();
  kit::KitMotor& motor = input.cc.Checked();
  if (motor.isDead) return;
  kit::KitAIMotor* enemy = NearestEnemy();
  target = enemy;
  if (!enemy) return;
  eng::Vec3 chest = enemy->GetTransform().Position() + eng::Vec3(0, 1.2f, 0);
  kit::KitCamera& camera = input.tpCamera.Checked();
  // The camera's centre line runs through its pivot (above the target, off to the right),
  // which moves with the yaw: a few rounds settle it.
  const kit::KitCameraState& state = camera.Current();
  for (int i = 0; i < 3; ++i) {
    eng::Quat orbit = eng::math::Euler(camera.lerpPitch, camera.lerpYaw, 0);
    eng::Vec3 pivot = GetTransform().Position() + eng::Vec3(0, state.height, 0) + orbit * eng::Vec3(state.right, 0, 0);
    eng::Vec3 d = eng::math::Normalized(chest - pivot);
    // atan2(x, z) measures yaw from +z, so a chest straight along +x gives 90; Repeat brings
    // negative angles into 0 to 360.
    camera.lerpYaw = eng::math::Repeat(std::atan2(d.x, d.z) * eng::math::kRad2Deg, 360);
    // Looking up is a negative pitch: d.y of 0.5 gives -30. The clamp keeps asin defined if
    // rounding pushes d.y past 1.
    camera.lerpPitch = -std::asin(eng::math::Clamp(d.y, -1, 1)) * eng::math::kRad2Deg;
  }
  eng::Vec3 to = chest - GetTransform().Position();
  // Height is dropped so that distance and direction are measured along the ground.
  to.y = 0;
  if (glm::length(to) > closeIn) motor.SetMoveInput({0, 1}, eng::math::Normalized(to));
  else motor.SetMoveInput({0, 0}, {0, 0, 0});
}

const eng::OperationTable* AimAssist::Operations() const {
  static const eng::OperationTable table{eng::Op("Engage", &AimAssist::Engage),
                                         eng::Op("Disengage", &AimAssist::Disengage)};
  return &table;
}

void AimAssist::Publish(eng::PublishedValues& out) const {
  out.Flag("engaged", engaged);
  if (auto* t = target.Get()) out.Number("targetHealth", t->currentHealth);
}
