#include "KitCharacterSounds.h"

#include <algorithm>
#include <cmath>

#include "KitMotor.h"
#include "engine/engine.h"

namespace kit {

void KitCharacterSounds::OnStart() {
  auto* motor = GetComponent<KitMotor>();
  if (!motor) return;
  motor->onReceiveDamage.Subscribe({this, "Hit"}, [self = eng::Ref<KitCharacterSounds>(this)](const KitDamage&) {
    if (auto* s = self.Get(); s && s->body) s->body->PlayOneShot(s->hitSound);
  });
  wasGrounded_ = motor->isGrounded;
}

void KitCharacterSounds::OnDestroy() {
  if (auto* motor = GetComponent<KitMotor>()) motor->onReceiveDamage.UnsubscribeOwner(this);
}

void KitCharacterSounds::OnUpdate() {
  auto* motor = GetComponent<KitMotor>();
  if (!motor || motor->isDead) {
    eng::DriveLoop(wind.Get(), false, 0, 1);
    eng::DriveLoop(flap.Get(), false, 0, 1);
    return;
  }
  float dt = GetEngine().DeltaTime();
  eng::Vec3 velocity = motor->Body().Velocity();
  float fall = std::max(0.0f, -velocity.y);
  float speed = motor->HorizontalSpeed();
  eng::AudioSource* shots = body.Get();

  // Footsteps: one a stride of ground covered.
  if (motor->isGrounded && speed > 0.3f) {
    walked_ += speed * dt;
    if (walked_ >= Stride(speed)) {
      walked_ = 0;
      if (shots && stepSound) shots->PlayOneShot(stepSound(GetTransform().Position()), std::clamp(0.4f + speed / 8, 0.4f, 1.0f));
    }
  } else if (!motor->isGrounded) {
    walked_ = 0;
  }
  if (motor->isJumping && !wasJumping_ && shots) shots->PlayOneShot(jumpSound);
  // Landing: after a moment in the air, as loud as the fall was fast.
  if (!motor->isGrounded) {
    airTime_ += dt;
    fallSpeed_ = std::max(fallSpeed_, fall);
  } else {
    if (!wasGrounded_ && airTime_ > 0.25f && shots) shots->PlayOneShot(landSound, std::clamp(0.3f + fallSpeed_ / 10, 0.3f, 1.0f));
    airTime_ = 0;
    fallSpeed_ = 0;
  }
  if (motor->isParachute && !wasCanopy_ && shots) shots->PlayOneShot(canopyOpenSound);

  float rush = std::clamp(fall / windFullSpeed, 0.0f, 1.0f);
  bool falling = motor->isFreefall || motor->isParachute;
  eng::DriveLoop(wind.Get(), falling, 0.15f + 0.85f * rush, 0.7f + 0.6f * rush);
  eng::DriveLoop(flap.Get(), motor->isParachute, std::clamp(0.3f + speed / 20, 0.3f, 0.8f), 1);

  wasGrounded_ = motor->isGrounded;
  wasJumping_ = motor->isJumping;
  wasCanopy_ = motor->isParachute;
}

}  // namespace kit
