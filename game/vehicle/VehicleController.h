#pragma once
// A car: a rigid body on wheel colliders. Each physics step it reads the driver's throttle,
// steering, brake and boost, eases them into a motor torque and a steering angle for the
// axles, fires the nitro impulse, puts the wheel models where the wheels are and lets the
// tyre trails draw above a speed. It runs only while somebody drives: the drive hand-over
// enables it on entry and disables it on exit.
//
// Speeds the rules compare are display speeds: the body's speed times 5.
#include <memory>
#include <vector>

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/modules/physics.h"
#include "engine/modules/render.h"

class Joystick;

struct AxleInfo {
  eng::Ref<eng::WheelCollider> leftWheel;
  eng::Ref<eng::WheelCollider> rightWheel;
  bool motor = false;     // driven: receives motor and brake torque
  bool steering = false;  // steered
};

class VehicleController : public eng::Component {
 public:
  std::vector<AxleInfo> axleInfos;
  float maxSpeed = 0;  // display speed at or above which the motor gives nothing
  float maxMotorTorque = 0;
  float maxSteeringAngle = 0;  // degrees
  float brakeTorque = 0;
  float frictionDeceleration = 0;  // torque per second pulled against the travel
  float displaySpeed = 0;
  float currentSpeed = 0;
  float steeringSmoothness = 0;
  float rearWheelFrictionMultiplier = 1.5f;
  float maxSteeringAngleHighSpeed = 10;
  float highSpeedThreshold = 50;
  bool enableTireTrack = false;
  std::shared_ptr<eng::Material> tireTrackMaterial;
  float tireTrackWidth = 0.2f;
  float tireTrackTime = 5;
  float tireTrackSpeed = 80;
  bool enableNitro = false;
  float nitroBoostForce = 1000;
  float nitroDuration = 2;
  bool isNitroActive = false;
  float nitroEndTime = 0;
  float currentMotorTorque = 0;
  float currentSteeringAngle = 0;
  eng::Ref<Joystick> joystick;

  struct DriverInput {
    float throttle = 0;
    float steer = 0;
    bool brake = false;
    bool nitro = false;
  };
  // By the control scheme: the engine's axes and keys, or the on-screen stick (no brake,
  // no boost there).
  DriverInput GetInput() const;
  // The rate the motor torque moves at this step; at or above the top speed it cuts the
  // torque to zero and gives nothing.
  float CalculateAcceleration(float targetMotorTorque, eng::Vec3 velocity);
  void HandleNitro(eng::Rigidbody& body, bool isNitro);
  void UpdateWheels(bool isBraking);
  void ApplyBrakes();
  void AdjustRearWheelFriction();
  void AddTrailRenderer(eng::WheelCollider& wheel);
  void EnableOrDisableTrailRenderer(eng::WheelCollider& wheel, bool enable);
  void ApplyLocalPositionToVisuals(eng::WheelCollider& wheel);
  // Leaving the car: no wheel keeps a motor torque and every wheel holds the brake, so an
  // abandoned car neither drives off on the last throttle nor rolls away. Enabling the
  // controller releases that brake.
  void Park();

  void OnEnable() override;
  void OnStart() override;
  void OnPhysicsStep() override;
  void OnCollisionEnter(const eng::Collision& c) override;
  void Publish(eng::PublishedValues& out) const override;

 private:
  // Each wheel of each axle, left then right, in axle order; unset wheels fail the step.
  template <class F>
  void ForEachWheel(F&& f) const {
    for (const AxleInfo& axle : axleInfos) {
      f(axle, *axle.leftWheel);
      f(axle, *axle.rightWheel);
    }
  }
};
