#include "KitMotor.h"

#include <cmath>

#include "KitAnimatorStates.h"
#include "KitLayers.h"
#include "engine/engine.h"
#include "engine/published.h"

namespace kit {

namespace {
// The ground cast starts at least this far above the foot, inside the capsule.
constexpr float kCastLift = 0.5f;
// The foot is never left deeper than this inside the ground; a resting body's contact sinks
// it a few hundredths at most.
constexpr float kSinkTolerance = 0.05f;
}  // namespace

void KitMotor::OnCreate() {
  auto& o = Object();
  if (o.Layer() == kLayerDefault) o.SetLayer(kLayerCharacter);
  auto* body = o.GetComponent<eng::Rigidbody>();
  if (!body) {
    body = o.AddComponent<eng::Rigidbody>();
    body->SetMass(70);
  }
  body->SetFreezeRotation(true);
  body_ = body;
  capsule_ = &EnsureCapsule();
  if (auto* anim = o.GetComponent<eng::Animator>()) {
    animator_ = anim;
    if (!anim->HasState("Locomotion") && !anim->GetCurrentAnimatorStateInfo().valid)
      LoadAnimatorStates(*anim, animatorAsset);
  }
}

void KitMotor::OnStart() {
  KitCharacter::OnStart();
  // The descent reads the distance from the character's first frame on.
  MeasureGround();
  heightReached = GetTransform().Position().y;
}

eng::Rigidbody& KitMotor::Body() const { return body_.Checked(); }
eng::CapsuleCollider& KitMotor::Capsule() const { return capsule_.Checked(); }

float KitMotor::HorizontalSpeed() const {
  eng::Vec3 v = Body().Velocity();
  return std::sqrt(v.x * v.x + v.z * v.z);
}

void KitMotor::SetMoveInput(eng::Vec2 stick, eng::Vec3 worldDirection) {
  input_ = stick;
  direction_ = worldDirection;
}

float KitMotor::CastLift() const {
  const eng::CapsuleCollider* capsule = capsule_.Get();
  if (!capsule) return kCastLift;
  // The centre of the capsule's upper cap: a foot sunk up to there still finds the ground above it.
  return std::max(kCastLift, capsule->Center().y + capsule->Height() / 2 - capsule->Radius());
}

void KitMotor::MeasureGround() {
  eng::Vec3 foot = GetTransform().Position();
  eng::RaycastHit hit;
  auto& world = eng::PhysicsWorld::Of(GetEngine());
  eng::LayerMask mask = groundLayers ? groundLayers : kGroundLayers;
  float lift = CastLift();
  if (world.Raycast(foot + eng::Vec3(0, lift, 0), {0, -1, 0}, hit, groundCastLength + lift, mask)) {
    groundGap_ = hit.distance - lift;
    groundDistance = std::max(0.0f, groundGap_);
    groundAngle = eng::math::Angle(eng::Vec3(0, 1, 0), hit.normal);
  } else {
    groundGap_ = kNoGround;
    groundDistance = kNoGround;
    groundAngle = 0;
  }
}

void KitMotor::KeepAboveGround(float dt) {
  auto& body = Body();
  if (body.IsKinematic() || groundGap_ == kNoGround || !(dt > 0)) return;
  eng::Vec3 v = body.Velocity();
  if (groundGap_ < -kSinkTolerance) {
    // The foot is inside the ground, as a kinematic move that ended in it leaves the body
    // when it turns dynamic: the contact alone would push it further through.
    eng::Transform& t = GetTransform();
    t.SetPosition(t.Position() + eng::Vec3(0, -groundGap_, 0));
    if (v.y < 0) body.SetVelocity({v.x, 0, v.z});
    groundGap_ = groundDistance = 0;
    return;
  }
  // A fall that would carry the foot into the ground within this step (a fast body against
  // the thin height field goes through it) ends on the ground instead: the step's fall is
  // cut to the gap, counting the gravity the step adds.
  float g = body.UseGravity() ? eng::PhysicsWorld::Of(GetEngine()).Gravity().y : 0.0f;
  float drop = -(v.y + g * dt) * dt;
  if (drop - groundGap_ > kSinkTolerance) body.SetVelocity({v.x, -groundGap_ / dt - g * dt, v.z});
}

void KitMotor::CheckGround() {
  bool rising = isJumping && Body().Velocity().y > 0.1f;
  float reach = isGrounded ? groundMaxDistance : groundMinDistance;
  bool was = isGrounded;
  isGrounded = !rising && groundDistance <= reach && groundAngle <= slopeLimit;
  if (isGrounded && !was) isJumping = false;
}

float KitMotor::TargetSpeed() const {
  if (isCrouching) return freeSpeed.crouchSpeed;
  if (isSprinting && currentStamina > 0) return freeSpeed.sprintSpeed;
  return walkByDefault ? freeSpeed.walkSpeed : freeSpeed.runningSpeed;
}

void KitMotor::Locomotion(float dt) {
  auto& body = Body();
  if (body.IsKinematic()) return;
  float magnitude = std::min(1.0f, std::sqrt(input_.x * input_.x + input_.y * input_.y));
  if (!lockSpeed) moveSpeed = magnitude > 0.01f ? TargetSpeed() : 0;
  if (isGrounded && !lockMovement) {
    eng::Vec3 v = body.Velocity();
    eng::Vec3 flat = direction_ * (magnitude * moveSpeed);
    // On the ground the body never bounces up; a jump's rise is kept.
    float vy = isJumping ? v.y : std::min(v.y, 0.0f);
    body.SetVelocity({flat.x, vy, flat.z});
  }
  if (!lockRotation && magnitude > 0.01f && glm::length(direction_) > 0.01f) {
    eng::Transform& t = GetTransform();
    eng::Quat want = eng::math::LookRotation(direction_);
    t.SetRotation(eng::math::Slerp(t.Rotation(), want, eng::math::Clamp01(freeSpeed.rotationSpeed * dt)));
  }
}

void KitMotor::UpdateStamina(float dt) {
  bool moving = std::abs(input_.x) + std::abs(input_.y) > 0.01f;
  if (isSprinting && moving && isGrounded && !isFreefall && !isParachute) {
    currentStamina = std::max(0.0f, currentStamina - sprintStaminaCost * dt);
    if (currentStamina <= 0) isSprinting = false;
  } else {
    currentStamina = std::min(maxStamina, currentStamina + staminaRecovery * dt);
  }
}

void KitMotor::UpdateAnimator(float dt) {
  eng::Animator* anim = animator_.Get();
  if (!anim || disableAnimations) return;
  anim->SetFloat("InputHorizontal", input_.x, 0.1f, dt);
  anim->SetFloat("InputVertical", input_.y, 0.1f, dt);
  anim->SetFloat("InputMagnitude", std::min(1.0f, glm::length(input_)) * moveSpeed, 0.1f, dt);
  anim->SetBool("IsGrounded", isGrounded);
  anim->SetBool("IsCrouching", isCrouching);
  anim->SetBool("IsSprinting", isSprinting);
  anim->SetFloat("GroundDistance", groundDistance);
  anim->SetFloat("VerticalVelocity", Body().Velocity().y);
}

void KitMotor::UpdateMotor(float dt) {
  MeasureGround();
  if (ragdolled) return;
  if (!disableCheckGround) CheckGround();
  auto& body = Body();
  if (!isFreefall && !isParachute) Locomotion(dt);
  if (!body.IsKinematic()) {
    eng::Vec3 v = body.Velocity();
    if (v.y < -terminalFallSpeed) body.SetVelocity({v.x, -terminalFallSpeed, v.z});
    KeepAboveGround(dt);
  }
  UpdateStamina(dt);
  UpdateAnimator(dt);
  if (GetTransform().Position().y < killHeight) {
    KitDamage fall;
    fall.damageValue = currentHealth;
    fall.hitReaction = false;
    fall.damageType = "Fall";
    eng::Log::Warning(Object().Name() + " fell below the kill height " + std::to_string(static_cast<int>(killHeight)));
    TakeDamage(fall);
    return;
  }
  ApplyZoneDamage();
}

bool KitMotor::JumpConditions() const {
  return isGrounded && !isJumping && !isCrouching && !isRolling && !ragdolled && !isFreefall && !isParachute &&
         !lockMovement && currentStamina >= jumpStamina;
}

bool KitMotor::Jump() {
  if (!JumpConditions()) return false;
  auto& body = Body();
  float g = std::abs(eng::PhysicsWorld::Of(GetEngine()).Gravity().y);
  eng::Vec3 v = body.Velocity();
  body.SetVelocity({v.x, std::sqrt(2 * g * jumpHeight), v.z});
  isJumping = true;
  isGrounded = false;
  currentStamina -= jumpStamina;
  if (auto* anim = animator_.Get(); anim && !disableAnimations && anim->HasState("Jump"))
    anim->CrossFadeInFixedTime("Jump", 0.1f);
  return true;
}

void KitMotor::CrouchToggle() {
  if (!isGrounded || isFreefall || isParachute) return;
  isCrouching = !isCrouching;
  if (isCrouching) isSprinting = false;
}

void KitMotor::SprintToggle() {
  isSprinting = !isSprinting;
  if (isSprinting) isCrouching = false;
}

void KitMotor::OnDeath() {
  ragdolled = true;
  isSprinting = false;
  input_ = {0, 0};
  if (auto* body = body_.Get()) body->SetKinematic(true);
  if (auto* anim = animator_.Get(); anim && anim->HasState("Dead")) anim->CrossFadeInFixedTime("Dead", 0.2f);
}

void KitMotor::Publish(eng::PublishedValues& out) const {
  KitCharacter::Publish(out);
  out.Number("groundDistance", groundDistance);
  out.Flag("isGrounded", isGrounded);
  out.Flag("isFreefall", isFreefall);
  out.Flag("isParachute", isParachute);
  out.Flag("ragdolled", ragdolled);
  out.Number("currentStamina", currentStamina);
  out.Number("moveSpeed", moveSpeed);
  if (auto* body = body_.Get()) {
    eng::Vec3 v = body->Velocity();
    out.Number("speed", std::sqrt(v.x * v.x + v.z * v.z));
    out.Number("fallSpeed", -v.y);
  }
}

}  // namespace kit
