#include "match_cars.h"

#include "engine/physics.h"
#include "engine/render.h"
#include "vehicle/VehicleController.h"

namespace content {

namespace {

constexpr float kWheelRadius = 0.4f;

eng::WheelCollider& Wheel(eng::Engine& engine, eng::SceneObject& car, const std::string& name, eng::Vec3 at) {
  auto& object = engine.CreateObject(name, &car.GetTransform());
  object.GetTransform().SetLocalPosition(at);
  auto* wheel = object.AddComponent<eng::WheelCollider>();
  wheel->radius = kWheelRadius;
  wheel->suspensionDistance = 0.3f;
  auto& model = engine.CreateObject(name + "Model", &object.GetTransform());
  model.GetTransform().SetLocalScale({2 * kWheelRadius, 0.25f, 2 * kWheelRadius});
  model.GetTransform().SetLocalEulerAngles({0, 0, 90});
  model.AddComponent<eng::MeshRenderer>()->shape = eng::PrimitiveShape::Cylinder;
  return *wheel;
}

}  // namespace

VehicleController& BuildCar(eng::Engine& engine, const std::string& name, eng::Vec3 position, float headingDegrees,
                            eng::Transform* parent) {
  auto& car = engine.CreateObject(name, parent);
  car.GetTransform().SetPositionAndRotation(position, eng::math::Euler(0, headingDegrees, 0));
  car.AddComponent<eng::BoxCollider>()->SetSize({1.8f, 0.8f, 4});
  auto* body = car.AddComponent<eng::Rigidbody>();
  body->SetMass(1200);
  body->SetDrag(0.05f);
  body->SetAngularDrag(0.5f);
  // Low down between the axles, so the car leans into corners instead of rolling over.
  body->SetCenterOfMass({0, -0.45f, 0});
  auto& shell = engine.CreateObject("Body", &car.GetTransform());
  shell.GetTransform().SetLocalScale({1.8f, 0.8f, 4});
  shell.AddComponent<eng::MeshRenderer>()->shape = eng::PrimitiveShape::Box;

  auto* controller = car.AddComponent<VehicleController>();
  AxleInfo front, rear;
  front.steering = true;
  front.leftWheel = &Wheel(engine, car, "WheelFL", {-0.9f, -0.3f, 1.4f});
  front.rightWheel = &Wheel(engine, car, "WheelFR", {0.9f, -0.3f, 1.4f});
  rear.motor = true;
  rear.leftWheel = &Wheel(engine, car, "WheelRL", {-0.9f, -0.3f, -1.4f});
  rear.rightWheel = &Wheel(engine, car, "WheelRR", {0.9f, -0.3f, -1.4f});
  controller->axleInfos = {front, rear};
  controller->maxSpeed = 120;
  controller->maxMotorTorque = 800;
  controller->frictionDeceleration = 300;
  controller->maxSteeringAngle = 30;
  controller->steeringSmoothness = 5;
  controller->brakeTorque = 3000;
  controller->enableNitro = true;
  controller->nitroBoostForce = 4000;
  controller->enableTireTrack = true;
  return *controller;
}

}  // namespace content
