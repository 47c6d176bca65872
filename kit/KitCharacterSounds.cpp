/*
 * Turns a character's motion into one-shots and loops. Each update Read takes a snapshot from the
 * player's or the AI's motor, and OnUpdate compares it with the flags kept from the update before,
 * so a jump, landing or canopy sounds once, on the change. Hits come through the damage event
 * instead, subscribed in OnStart and dropped in OnDestroy.
 */
#include "KitCharacterSounds.h"

#include <algorithm>
#include <cmath>

#include "KitAIMotor.h"
#include "KitBodyLook.h"
#include "KitMotor.h"
#include "engine/engine.h"

namespace kit {

float KitCharacterSounds::Stride(float speed) { return GaitFor(speed).cycleLength / 2; }

void KitCharacterSounds::OnStart() {
  auto* character = GetComponent<KitCharacter>();
  if (!character) return;
  character->onReceiveDamage.Subscribe({this, "Hit"}, [self = eng::Ref<KitCharacterSounds>(this)](const KitDamage&) {
    if (auto* s = self.Get(); s && s->body) s->body->PlayOneShot(s->hitSound);
  });
  wasGrounded_ = Read().grounded;
}

void KitCharacterSounds::OnDestroy() {
  if (auto* character = GetComponent<KitCharacter>()) character->onReceiveDamage.UnsubscribeOwner(this);
}

KitCharacterSounds::Motion KitCharacterSounds::Read() const {
  // A Motion starts out dead, so an object with neither motor gets no steps or loops.
  Motion m;
  if (auto* motor = GetComponent<KitMotor>()) {
    eng::Vec3 v = motor->Body().Velocity();
    m = {motor->isDead, motor->isGrounded, motor->isJumping, motor->isFreefall, motor->isParachute,
         motor->HorizontalSpeed(), std::max(0.0f, -v.y)};
  } else if (auto* ai = GetComponent<KitAIMotor>()) {
    // An AI walks the ground as a kinematic body and never leaves it.
    eng::Vec3 v = ai->Velocity();
    m.dead = ai->isDead;
    m.speed = std::hypot(v.x, v.z);
  }
  return m;
}

void KitCharacterSounds::OnUpdate() {
  if (!eng::AudioSystem::Of(GetEngine()).heard) return;
  Motion m = Read();
  if (m.dead) {
    eng::DriveLoop(wind.Get(), false, 0, 1);
    eng::DriveLoop(flap.Get(), false, 0, 1);
    return;
  }
  float dt = GetEngine().DeltaTime();
  eng::AudioSource* shots = body.Get();

  // Footsteps: one a stride of ground covered.
  if (m.grounded && m.speed > 0.3f) {
    walked_ += m.speed * dt;
    if (walked_ >= Stride(m.speed)) {
      // The remainder is dropped, so one update plays at most one step. Volume at speed 2 is 0.4 +
      // 0.25 = 0.65 of stepVolume, and full from 4.8.
      walked_ = 0;
      if (shots && stepSound)
        shots->PlayOneShot(stepSound(GetTransform().Position()), stepVolume * std::clamp(0.4f + m.speed / 8, 0.4f, 1.0f));
    }
  } else if (!m.grounded) {
    walked_ = 0;
  }
  if (m.jumping && !wasJumping_ && shots) shots->PlayOneShot(jumpSound);
  // Landing: after a moment in the air, as loud as the fall was fast.
  if (!m.grounded) {
    airTime_ += dt;
    // The peak is kept because the fall speed may already be gone in the update that finds the
    // ground. A peak of 4 lands at 0.3 + 0.4 = 0.7.
    fallSpeed_ = std::max(fallSpeed_, m.fall);
  } else {
    if (!wasGrounded_ && airTime_ > 0.25f && shots) shots->PlayOneShot(landSound, std::clamp(0.3f + fallSpeed_ / 10, 0.3f, 1.0f));
    airTime_ = 0;
    fallSpeed_ = 0;
  }
  if (m.parachute && !wasCanopy_ && shots) shots->PlayOneShot(canopyOpenSound);

  float rush = std::clamp(m.fall / windFullSpeed, 0.0f, 1.0f);
  eng::DriveLoop(wind.Get(), m.freefall || m.parachute, 0.15f + 0.85f * rush, 0.7f + 0.6f * rush);
  eng::DriveLoop(flap.Get(), m.parachute, std::clamp(0.3f + m.speed / 20, 0.3f, 0.8f), 1);

  // Saved last, since the tests above need the earlier values.
  wasGrounded_ = m.grounded;
  wasJumping_ = m.jumping;
  wasCanopy_ = m.parachute;
}

}  // namespace kit
