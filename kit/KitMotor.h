#pragma once
// The player's locomotion on a capsule body. The body is dynamic with its rotation frozen:
// the motor turns the object itself. Each physics step (driven by the character's KitInput):
//  1. the ground distance is measured by a long downward cast through the capsule's foot
//     (from inside the capsule, so a foot sunk into the ground reads 0), also while the
//     ground check is off (a miss reads kNoGround, never 0);
//  2. unless the ground check is off: grounded and slope;
//  3. unless in free fall or under a canopy: walking, running, sprinting (stamina), crouching,
//     turning towards the movement; no steering in the air;
//  4. the fall speed is capped at terminalFallSpeed; a dynamic body whose foot is inside the
//     ground is put back on top of it, and a fall that would carry the foot into the ground
//     within the step is cut to end on it; below killHeight the character dies;
//  5. animator parameters, unless animations are disabled;
//  6. the zone rule (KitCharacter), last.
// Death makes the character a ragdoll: the body turns kinematic and input is ignored.
#include <string>

#include "KitCharacter.h"
#include "engine/modules/animator.h"
#include "engine/modules/physics.h"

namespace kit {

class KitMotor : public KitCharacter {
 public:
  // The ground distance read when the downward cast hits nothing.
  static constexpr float kNoGround = 9999;

  // --- state the game reads and writes ---
  bool isFreefall = false;
  bool isParachute = false;
  bool isGrounded = false;
  bool isRolling = false;  // this kit has no roll; the flag stays false
  bool isCrouching = false;
  bool isSprinting = false;
  bool isJumping = false;
  bool ragdolled = false;
  float groundDistance = kNoGround;
  float groundAngle = 0;  // degrees between world up and the ground's normal under the foot
  float slopeLimit = 45;
  float heightReached = 0;
  float verticalVelocity = 0;
  float moveSpeed = 0;  // the locomotion's target speed, units per second
  bool lockMovement = false;
  bool lockRotation = false;
  bool lockSpeed = false;  // moveSpeed keeps what others write
  bool disableAnimations = false;
  bool disableCheckGround = false;

  struct FreeSpeed {
    float walkSpeed = 2;
    float runningSpeed = 4;
    float sprintSpeed = 6;
    float crouchSpeed = 1.5f;
    float rotationSpeed = 16;  // turning rate: the share of the turn done per second
  } freeSpeed;
  bool walkByDefault = false;

  float maxStamina = 100;
  float currentStamina = 100;
  float sprintStaminaCost = 15;  // per second of sprinting
  float staminaRecovery = 10;    // per second otherwise
  float jumpStamina = 10;
  float jumpHeight = 1.2f;

  float groundMinDistance = 0.15f;  // closer than this the character lands
  float groundMaxDistance = 0.4f;   // a grounded character stays grounded up to this
  // At least the plane's altitude, so the descent reads real distances from its first step.
  float groundCastLength = 2000;
  eng::LayerMask groundLayers = 0;  // 0: the kit's ground layers
  float terminalFallSpeed = 50;
  float killHeight = -100;
  std::string animatorAsset = "KitCharacterAnimator";

  // --- movement input, set by the kit input each frame ---
  // The stick (h, v) and the world direction it means (flat, unit length or zero).
  void SetMoveInput(eng::Vec2 stick, eng::Vec3 worldDirection);
  eng::Vec2 MoveInput() const { return input_; }

  eng::Rigidbody& Body() const;
  eng::CapsuleCollider& Capsule() const;
  eng::Animator* Anim() const { return animator_.Get(); }
  // The body's horizontal speed.
  float HorizontalSpeed() const;

  // One physics step of the motor.
  void UpdateMotor(float dt);
  // Measures the ground distance now.
  void MeasureGround();
  bool JumpConditions() const;
  // True when the jump was taken.
  bool Jump();
  void CrouchToggle();
  void SprintToggle();

  void OnCreate() override;
  void OnStart() override;
  void Publish(eng::PublishedValues& out) const override;

 protected:
  void OnDeath() override;

 private:
  void CheckGround();
  void Locomotion(float dt);
  void UpdateStamina(float dt);
  void UpdateAnimator(float dt);
  float TargetSpeed() const;
  float CastLift() const;
  void KeepAboveGround(float dt);

  eng::Ref<eng::Rigidbody> body_;
  eng::Ref<eng::CapsuleCollider> capsule_;
  eng::Ref<eng::Animator> animator_;
  eng::Vec2 input_{0};
  eng::Vec3 direction_{0};
  float groundGap_ = kNoGround;  // the foot's height over the ground; negative when sunk into it
};

}  // namespace kit
