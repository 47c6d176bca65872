#pragma once
// The drive hand-over, on a car's trigger volume. While the player stands in the volume the
// drive button shows; "Action" pressed there swaps the player for the car: character and kit
// camera off, the car's controller, chase camera and driving controls on, and the minimap,
// the compass and the zone follow the car. EndDrive (the exit button) swaps back and puts
// the player down 3 units left, 2 forward and 1 up of the car in world axes.
//
// While driving the zone still hurts the driver, at the car's position, as it hurts a
// character on foot every physics step: a car is no shelter.
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/modules/physics.h"

class VehicleController;

class TriggerDrive : public eng::Component {
 public:
  static constexpr eng::Vec3 kExitOffset{-3, 1, 2};

  eng::ObjectRef drive_btn;
  eng::ObjectRef tpCamera;
  eng::ObjectRef player;
  eng::ObjectRef carCamera;
  eng::ObjectRef carCanvas;
  eng::Ref<VehicleController> car;
  eng::Vec3 tpCameraStartPos{0};
  bool canDrive = false;  // the player is inside the volume

  void StartDrive();
  void EndDrive();
  bool Driving() const { return driving_; }

  void OnStart() override;
  void OnPhysicsStep() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerStay(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
  void Publish(eng::PublishedValues& out) const override;

 private:
  static bool IsPlayer(const eng::Collider& other);
  void HurtDriverOutsideZone();
  void FollowInZone(eng::Transform& followed);
  bool driving_ = false;
};
