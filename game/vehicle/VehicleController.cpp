/*
 * Turns driver input into wheel torque, steering and brakes once a physics step.
 * currentMotorTorque and currentSteeringAngle carry over between steps, so input changes them
 * gradually. The step writes displaySpeed first, because the acceleration, nitro and trail rules
 * read it, then updates the two carried values, and hands them to the wheel colliders after that.
 * Parking and collisions write the colliders directly, outside that path.
 */
#include "vehicle/VehicleController.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/published.h"
#include "input/Joystick.h"
#include "shell/GameApp.h"

namespace {
constexpr float kDisplayScale = 5;
constexpr float kNitroMinDisplaySpeed = 10;
constexpr float kNitroSteerLimit = 15;
// Tested against both the requested torque and the raw speed, so 0.1 means 0.5 in display speed.
constexpr float kStopBelow = 0.1f;
}  // namespace

VehicleController::DriverInput VehicleController::GetInput() const {
  const auto& input = GetEngine().GetInput();
  switch (GameApp::Instance->inputMode) {
    case InputMode::Keyboard:
      return {input.GetAxis("Vertical"), input.GetAxis("Horizontal"), input.GetKey("Space"), input.GetKey("LeftShift")};
    case InputMode::Joystick:
      return {joystick->GetVertical(), joystick->GetHorizontal(), false, false};
    default:
      return {};
  }
}

void VehicleController::OnStart() {
  if (!enableTireTrack) return;
  ForEachWheel([this](const AxleInfo&, eng::WheelCollider& wheel) { AddTrailRenderer(wheel); });
  AdjustRearWheelFriction();
}

void VehicleController::OnPhysicsStep() {
  auto& body = eng::Require<eng::Rigidbody>(GetTransform());
  const float dt = GetEngine().DeltaTime();
  eng::Vec3 v = body.Velocity();
  currentSpeed = glm::length(v);
  displaySpeed = currentSpeed * kDisplayScale;

  DriverInput in = GetInput();
  float goalTorque = maxMotorTorque * in.throttle;
  float goalSteer = maxSteeringAngle * in.steer;
  // Fast, the wheels turn no further than the high-speed limit.
  if (displaySpeed > highSpeedThreshold)
    goalSteer = eng::math::Clamp(goalSteer, -maxSteeringAngleHighSpeed, maxSteeringAngleHighSpeed);
  // Covers a share of the remaining angle each step. With dt 0.02 and smoothness 5 the share is
  // 0.1, so a goal of 30 gives 3, then 5.7. The clamp keeps a large product from overshooting the
  // goal.
  currentSteeringAngle += (goalSteer - currentSteeringAngle) * eng::math::Clamp01(dt * steeringSmoothness);

  // Must run before the torque is integrated, since at top speed it also zeroes
  // currentMotorTorque. goalTorque acts as a rate: 1000 less a friction of 100 adds 18 in a step
  // of 0.02.
  float rate = CalculateAcceleration(goalTorque, v);
  HandleNitro(body, in.nitro);
  currentMotorTorque = eng::math::Clamp(currentMotorTorque + rate * dt, -maxMotorTorque, maxMotorTorque);
  // At rest without throttle the rate is still -frictionDeceleration, which would build up reverse
  // torque; clearing torque and velocity holds the car still.
  if (std::abs(goalTorque) < kStopBelow && std::abs(currentSpeed) < kStopBelow) {
    currentMotorTorque = 0;
    body.SetVelocity(eng::Vec3(0));
  }
  UpdateWheels(in.brake);
  bool trails = displaySpeed > tireTrackSpeed;
  ForEachWheel([&](const AxleInfo&, eng::WheelCollider& wheel) { EnableOrDisableTrailRenderer(wheel, trails); });
}

// Friction follows the direction of travel along the car's forward axis, not the throttle: rolling
// backwards with no throttle and a friction of 100 gives +100. Reads displaySpeed, so that must be
// current.
float VehicleController::CalculateAcceleration(float targetMotorTorque, eng::Vec3 velocity) {
  if (displaySpeed < maxSpeed) {
    float along = glm::dot(velocity, GetTransform().Forward());
    return along >= 0 ? targetMotorTorque - frictionDeceleration : targetMotorTorque + frictionDeceleration;
  }
  currentMotorTorque = 0;
  return 0;
}

void VehicleController::HandleNitro(eng::Rigidbody& body, bool isNitro) {
  if (!enableNitro) return;
  const double now = GetEngine().Time();
  // One impulse a boost. A key still held after the boost expires starts another on the next step,
  // if the car is above the minimum speed.
  if (isNitro && !isNitroActive && displaySpeed > kNitroMinDisplaySpeed) {
    isNitroActive = true;
    nitroEndTime = static_cast<float>(now + nitroDuration);
    body.AddForce(GetTransform().Forward() * nitroBoostForce, eng::ForceMode::Impulse);
  }
  if (isNitroActive) {
    if (now > nitroEndTime)
      isNitroActive = false;
    else
      currentSteeringAngle = eng::math::Clamp(currentSteeringAngle, -kNitroSteerLimit, kNitroSteerLimit);
  }
}

void VehicleController::UpdateWheels(bool isBraking) {
  for (const AxleInfo& axle : axleInfos) {
    eng::WheelCollider& left = *axle.leftWheel;
    eng::WheelCollider& right = *axle.rightWheel;
    if (axle.steering) left.steerAngle = right.steerAngle = currentSteeringAngle;
    if (axle.motor) {
      // Braking leaves currentMotorTorque alone, so the accumulated torque comes back on the first
      // step without it. ApplyBrakes covers every driven axle, not just this one.
      if (isBraking) {
        ApplyBrakes();
      } else {
        // Also ends the brake set by OnCollisionEnter, which lasts only until the next step
        // without braking.
        left.brakeTorque = right.brakeTorque = 0;
        left.motorTorque = right.motorTorque = currentMotorTorque;
      }
    }
    ApplyLocalPositionToVisuals(left);
    ApplyLocalPositionToVisuals(right);
  }
}

void VehicleController::ApplyBrakes() {
  ForEachWheel([this](const AxleInfo& axle, eng::WheelCollider& wheel) {
    if (!axle.motor) return;
    wheel.brakeTorque = brakeTorque;
    wheel.motorTorque = 0;
  });
}

void VehicleController::Park() {
  ForEachWheel([this](const AxleInfo&, eng::WheelCollider& wheel) {
    wheel.motorTorque = 0;
    wheel.brakeTorque = brakeTorque;
  });
}

void VehicleController::OnEnable() {
  // Taking the wheel releases the parking brake; the driven wheels' brakes are the driver's
  // from the first step on.
  ForEachWheel([](const AxleInfo&, eng::WheelCollider& wheel) { wheel.brakeTorque = 0; });
}

// Treats driven, unsteered axles as rear. Both wheels take the left wheel's scaled curves,
// replacing the right's own. Scaling builds on the current stiffness, so a second call would
// compound: 1, 1.5, 2.25.
void VehicleController::AdjustRearWheelFriction() {
  for (const AxleInfo& axle : axleInfos) {
    if (!axle.motor || axle.steering) continue;
    eng::WheelCollider& left = *axle.leftWheel;
    eng::WheelCollider& right = *axle.rightWheel;
    eng::WheelFrictionCurve forward = left.forwardFriction;
    forward.stiffness *= rearWheelFrictionMultiplier;
    left.forwardFriction = right.forwardFriction = forward;
    eng::WheelFrictionCurve sideways = left.sidewaysFriction;
    sideways.stiffness *= rearWheelFrictionMultiplier;
    left.sidewaysFriction = right.sidewaysFriction = sideways;
  }
}

void VehicleController::AddTrailRenderer(eng::WheelCollider& wheel) {
  auto& track = GetEngine().CreateObject("TireTrack", &wheel.GetTransform());
  track.GetTransform().SetLocalPosition(eng::Vec3(0));
  auto* trail = track.AddComponent<eng::TrailRenderer>();
  trail->SetMaterial(tireTrackMaterial);
  trail->startWidth = trail->endWidth = tireTrackWidth;
  trail->time = tireTrackTime;
  trail->alignment = eng::LineAlignment::View;
  trail->emitting = false;
}

void VehicleController::EnableOrDisableTrailRenderer(eng::WheelCollider& wheel, bool enable) {
  for (eng::Transform* child : wheel.GetTransform().Children())
    if (auto* trail = child->Object().GetComponentInChildren<eng::TrailRenderer>(true)) {
      trail->emitting = enable;
      return;
    }
}

void VehicleController::ApplyLocalPositionToVisuals(eng::WheelCollider& wheel) {
  eng::Transform& t = wheel.GetTransform();
  if (t.ChildCount() == 0) return;
  eng::Vec3 position;
  eng::Quat rotation;
  wheel.GetWorldPose(position, rotation);
  // The first child is taken as the wheel's model, so it must stay ahead of the trail object added
  // under the same wheel.
  t.GetChild(0)->SetPositionAndRotation(position, rotation);
}

void VehicleController::OnCollisionEnter(const eng::Collision&) { ApplyBrakes(); }

void VehicleController::Publish(eng::PublishedValues& out) const {
  out.Flag("enabled", Enabled());
  // The body's speed now, also while parked (displaySpeed is written only while driven).
  if (auto* body = GetComponent<eng::Rigidbody>()) out.Number("speed", glm::length(body->Velocity()));
  out.Number("displaySpeed", displaySpeed);
  out.Number("currentMotorTorque", currentMotorTorque);
  out.Number("currentSteeringAngle", currentSteeringAngle);
  out.Flag("isNitroActive", isNitroActive);
}
