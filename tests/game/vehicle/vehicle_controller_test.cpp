// The car controller on the shipped rig, driven by injected keys and axes, one physics step
// a frame.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "car_fixture.h"
#include "input/Joystick.h"

using namespace eng;

namespace {

class VehicleTest : public lc::test::CarTest {
 protected:
  VehicleTest() { Island(); }

  // The torque numbers of a car with a 400 torque motor and 100 a second of friction.
  VehicleController& ModestCar() {
    VehicleController& car = Car();
    car.maxMotorTorque = 400;
    car.frictionDeceleration = 100;
    car.maxSpeed = 1000;
    return car;
  }
  static WheelCollider& Rear(VehicleController& car, bool left = true) {
    return left ? *car.axleInfos[1].leftWheel : *car.axleInfos[1].rightWheel;
  }
  static WheelCollider& Front(VehicleController& car) { return *car.axleInfos[0].leftWheel; }
  int Trails(VehicleController& car, bool emittingOnly) {
    int n = 0;
    for (auto* t : car.Object().GetComponentsInChildren<TrailRenderer>(true)) n += !emittingOnly || t->emitting;
    return n;
  }
};

TEST_F(VehicleTest, FullThrottleRaisesTheTorqueEachStepUpToTheMotorsLimit) {
  VehicleController& car = ModestCar();
  Throttle(1);
  for (int step = 1; step <= 80; ++step) {
    RunFrames(1);
    float expected = std::min(300 * 0.02f * step, 400.0f);
    ASSERT_NEAR(car.currentMotorTorque, expected, 1e-3f) << "step " << step;
    // Only the driven axle gets it, without a brake.
    EXPECT_EQ(Rear(car).motorTorque, car.currentMotorTorque);
    EXPECT_EQ(Rear(car, false).motorTorque, car.currentMotorTorque);
    EXPECT_EQ(Rear(car).brakeTorque, 0);
    EXPECT_EQ(Front(car).motorTorque, 0);
  }
  EXPECT_GT(Body(car).Velocity().z, 1);  // forward is the car's +z
  EXPECT_NEAR(car.displaySpeed, car.currentSpeed * 5, 1e-4f);
}

TEST_F(VehicleTest, ReleasedTheTorqueRunsDownThroughZeroUntilTheCarIsStoppedDead) {
  VehicleController& car = ModestCar();
  Throttle(1);
  RunSeconds(3);
  Throttle(0);
  RunFrames(1);
  float before = car.currentMotorTorque;
  RunFrames(1);
  EXPECT_NEAR(car.currentMotorTorque, before - 100 * 0.02f, 1e-3f);  // friction a step

  float lowest = car.currentMotorTorque;
  ASSERT_TRUE(RunUntil(
      [&] {
        lowest = std::min(lowest, car.currentMotorTorque);
        // Stopped dead at the step's start: what is left is the step's own settling.
        return car.currentMotorTorque == 0 && Speed(car) < 1e-3f;
      },
      3000));
  EXPECT_LT(lowest, -100);  // it went well past zero: engine braking
  EXPECT_GE(lowest, -400);
  // It stays stopped: no creeping backwards on the reverse torque.
  Vec3 at = car.GetTransform().Position();
  RunSeconds(2);
  EXPECT_EQ(car.currentMotorTorque, 0);
  EXPECT_LT(glm::length(car.GetTransform().Position() - at), 0.01f);
}

TEST_F(VehicleTest, AtTheTopSpeedTheMotorGivesNothingThatStep) {
  VehicleController& car = ModestCar();
  car.maxSpeed = 20;  // 4 units a second
  Throttle(1);
  int capped = 0;
  for (int i = 0; i < 400; ++i) {
    RunFrames(1);
    if (car.displaySpeed >= car.maxSpeed) {
      ++capped;
      ASSERT_EQ(car.currentMotorTorque, 0) << "frame " << i;
      EXPECT_EQ(Rear(car).motorTorque, 0);
    }
    EXPECT_LT(car.displaySpeed, 21);
  }
  EXPECT_GT(capped, 0);
}

TEST_F(VehicleTest, TheBoostFiresOnceAboveDisplaySpeedTenAndHoldsTheSteeringUntilItEnds) {
  VehicleController& car = Car();
  car.nitroBoostForce = 6000;  // 5 units a second on 1200 kg
  Key("LeftShift", true);
  RunFrames(30);
  EXPECT_FALSE(car.isNitroActive);  // standing: display speed 0

  Throttle(1);
  ASSERT_TRUE(RunUntil([&] { return car.isNitroActive; }, 500));
  EXPECT_GT(car.displaySpeed, 10);
  EXPECT_LT(car.displaySpeed, 11);  // started on the first step above 10
  EXPECT_GT(Speed(car) - car.currentSpeed, 4.5f);  // the impulse
  EXPECT_NEAR(car.nitroEndTime, engine().Time() + 2, 0.03);

  Steer(1);
  float fastest = 0;
  int starts = 0;
  bool was = true;
  for (int i = 0; i < 99; ++i) {  // just under the two seconds
    float v = Speed(car);
    RunFrames(1);
    fastest = std::max(fastest, Speed(car) - v);
    starts += car.isNitroActive && !was;
    was = car.isNitroActive;
    EXPECT_LE(std::abs(car.currentSteeringAngle), 15.0f + 1e-4f);
  }
  EXPECT_TRUE(car.isNitroActive);
  EXPECT_EQ(starts, 0);
  EXPECT_LT(fastest, 1);  // no second impulse while it runs
  // Held, the next boost starts on the step after the running one ends.
  ASSERT_TRUE(RunUntil([&] { return !car.isNitroActive; }, 10));
  RunFrames(1);
  EXPECT_TRUE(car.isNitroActive);
}

TEST_F(VehicleTest, WithoutNitroTheBoostKeyDoesNothing) {
  VehicleController& car = Car();
  car.enableNitro = false;
  Throttle(1);
  Key("LeftShift", true);
  RunSeconds(3);
  EXPECT_FALSE(car.isNitroActive);
  EXPECT_GT(car.displaySpeed, 10);
}

TEST_F(VehicleTest, TrailsEmitOnlyAboveDisplaySpeedEighty) {
  VehicleController& car = Car();
  ASSERT_EQ(Trails(car, false), 4);
  EXPECT_EQ(car.axleInfos[1].leftWheel->Object().GetTransform().Find("TireTrack")->GetSiblingIndex(), 1);
  EXPECT_EQ(Trails(car, true), 0);
  Throttle(1);
  bool seen = false;
  for (int i = 0; i < 600 && !seen; ++i) {
    RunFrames(1);
    ASSERT_EQ(Trails(car, true), car.displaySpeed > 80 ? 4 : 0) << car.displaySpeed;
    seen = car.displaySpeed > 80;
  }
  ASSERT_TRUE(seen);
  Throttle(0);
  Key("Space", true);
  ASSERT_TRUE(RunUntil([&] { return car.displaySpeed <= 80; }, 300));
  EXPECT_EQ(Trails(car, true), 0);
}

TEST_F(VehicleTest, TrailsAndRearGripComeOnlyWithTyreTracksAtTheFirstActivation) {
  auto& plain = content::BuildCar(engine(), "Plain", {20, 1.2f, 0});
  plain.enableTireTrack = false;
  auto& tracked = content::BuildCar(engine(), "Tracked", {-20, 1.2f, 0});
  float grip = tracked.axleInfos[1].leftWheel->sidewaysFriction.stiffness;
  RunFrames(1);
  plain.enableTireTrack = true;  // too late
  RunFrames(1);
  EXPECT_EQ(Trails(plain, false), 0);
  EXPECT_EQ(plain.axleInfos[1].rightWheel->sidewaysFriction.stiffness, grip);
  EXPECT_EQ(Trails(tracked, false), 4);
  for (bool left : {true, false}) {
    EXPECT_FLOAT_EQ(Rear(tracked, left).sidewaysFriction.stiffness, grip * 1.5f);
    EXPECT_FLOAT_EQ(Rear(tracked, left).forwardFriction.stiffness, 1.5f);
  }
  EXPECT_EQ(Front(tracked).sidewaysFriction.stiffness, grip);  // the steered axle keeps its grip
}

TEST_F(VehicleTest, BrakingHoldsTheDrivenWheelsOnlyAndStopsTheCar) {
  VehicleController& car = Car();
  Throttle(1);
  RunSeconds(3);
  Key("Space", true);
  RunFrames(1);
  EXPECT_EQ(Rear(car).brakeTorque, car.brakeTorque);
  EXPECT_EQ(Rear(car).motorTorque, 0);
  EXPECT_EQ(Front(car).brakeTorque, 0);
  RunSeconds(3);
  EXPECT_LT(Speed(car), 0.05f);
}

TEST_F(VehicleTest, TheWheelModelsTakeTheWheelsPoses) {
  VehicleController& car = Car();
  Throttle(1);
  Steer(-1);
  RunSeconds(1);
  for (const AxleInfo& axle : car.axleInfos)
    for (WheelCollider* w : {axle.leftWheel.Get(), axle.rightWheel.Get()}) {
      Vec3 p;
      Quat q;
      w->GetWorldPose(p, q);
      Transform& model = *w->GetTransform().GetChild(0);
      EXPECT_LT(glm::length(model.Position() - p), 0.05f);  // one step behind at most
    }
  EXPECT_LT(car.currentSteeringAngle, -20);
}

TEST_F(VehicleTest, InJoystickModeTheStickDrivesWithNeitherBrakeNorBoost) {
  VehicleController& car = Car();
  auto& stickObject = engine().CreateObject("CarStick");
  auto* stick = stickObject.AddComponent<Joystick>();
  stick->SetEnabled(false);  // its values are set here directly
  car.joystick = stick;
  App().inputMode = InputMode::Joystick;
  Throttle(-1);  // the keyboard's axes are not read
  Key("Space", true);
  Key("LeftShift", true);
  stick->m_VerticalVirtualAxis = 1;
  stick->m_HorizontalVirtualAxis = 0.5f;
  RunSeconds(3);
  EXPECT_GT(car.currentMotorTorque, 0);
  EXPECT_GT(Body(car).Velocity().z, 3);
  EXPECT_EQ(Rear(car).brakeTorque, 0);
  EXPECT_FALSE(car.isNitroActive);
  EXPECT_GT(car.currentSteeringAngle, 4);

  // Another scheme gives no input at all.
  App().inputMode = static_cast<InputMode>(7);
  RunFrames(1);
  float t = car.currentMotorTorque;
  RunFrames(1);
  EXPECT_LT(car.currentMotorTorque, t);  // only friction pulls
}

TEST_F(VehicleTest, FastTheSteeringIsHeldToTheHighSpeedLimit) {
  VehicleController& car = Car();
  car.steeringSmoothness = 50;  // settles within a step
  Throttle(1);
  ASSERT_TRUE(RunUntil([&] { return car.displaySpeed > 60; }, 600));
  Steer(1);
  RunFrames(2);
  EXPECT_NEAR(car.currentSteeringAngle, 10, 1e-3f);
  EXPECT_EQ(Front(car).steerAngle, car.currentSteeringAngle);
}

TEST_F(VehicleTest, ACollisionPutsTheBrakesOnUntilTheNextStep) {
  VehicleController& car = Car();
  auto& wall = engine().CreateObject("Wall");
  wall.GetTransform().SetPosition({0, 1, 12});
  wall.AddComponent<BoxCollider>()->SetSize({10, 2, 1});
  Throttle(1);
  ASSERT_TRUE(RunUntil([&] { return Rear(car).brakeTorque > 0; }, 400));
  EXPECT_EQ(Rear(car).motorTorque, 0);
  EXPECT_GT(car.GetTransform().Position().z, 7);  // at the wall
  RunFrames(1);
  EXPECT_EQ(Rear(car).brakeTorque, 0);  // the wheel update set them again
}

TEST_F(VehicleTest, ParkingLeavesNoMotorTorqueOnAnyWheel) {
  VehicleController& car = Car();
  Throttle(1);
  RunSeconds(2);
  ASSERT_GT(Rear(car).motorTorque, 0);
  car.Park();
  car.SetEnabled(false);
  RunSeconds(4);  // the throttle is still held
  for (const AxleInfo& axle : car.axleInfos) {
    EXPECT_EQ(axle.leftWheel->motorTorque, 0);
    EXPECT_EQ(axle.rightWheel->motorTorque, 0);
  }
  EXPECT_LT(Speed(car), 0.05f);
}

TEST_F(VehicleTest, AMissingWheelFailsTheStepWithAnErrorAndNothingElse) {
  VehicleController& car = Car();
  size_t mark = Mark();
  car.axleInfos[0].rightWheel.Reset();
  RunFrames(2);
  EXPECT_TRUE(HasLog("reference not set", mark));
}

// The shipped tuning on the island's kind of ground.
class ShippedCarTest : public lc::test::CarTest {};

TEST_F(ShippedCarTest, ClimbsAGentleHillUpright) {
  // A ridge rising 8 units over 60 along +z, then level.
  Island([](float, float z) { return 8 * std::clamp(z / 60, 0.0f, 1.0f); });
  VehicleController& car = Car(0, -20);
  Throttle(1);
  float lowestUp = 1;
  for (int i = 0; i < 600; ++i) {
    RunFrames(1);
    lowestUp = std::min(lowestUp, car.GetTransform().Up().y);
  }
  EXPECT_GT(car.GetTransform().Position().z, 70);
  EXPECT_GT(car.GetTransform().Position().y, 8);
  EXPECT_GT(lowestUp, 0.9f);
}

TEST_F(ShippedCarTest, RunsAStraightRoadFlatOutWithoutTippingAndStopsWhenReleased) {
  Island();
  VehicleController& car = Car(0, -240);
  Throttle(1);
  Key("LeftShift", true);
  float lowestUp = 1, topSpeed = 0;
  for (int i = 0; i < 400; ++i) {
    RunFrames(1);
    lowestUp = std::min(lowestUp, car.GetTransform().Up().y);
    topSpeed = std::max(topSpeed, car.displaySpeed);
  }
  EXPECT_GT(lowestUp, 0.95f);
  EXPECT_GT(topSpeed, 80);
  EXPECT_LT(std::abs(car.GetTransform().Position().x), 2);  // straight
  Throttle(0);
  Key("LeftShift", false);
  ASSERT_TRUE(RunUntil([&] { return car.currentMotorTorque == 0 && Speed(car) < 1e-3f; }, 1000));  // within 20 s
  EXPECT_GT(car.GetTransform().Up().y, 0.95f);
  EXPECT_LT(car.GetTransform().Position().z, 200);  // still on the island
}

TEST_F(ShippedCarTest, TurnsAtSpeedWithoutRollingOver) {
  Island();
  VehicleController& car = Car(0, -150);
  Throttle(1);
  ASSERT_TRUE(RunUntil([&] { return car.displaySpeed > 45; }, 600));
  Steer(1);
  float lowestUp = 1;
  for (int i = 0; i < 300; ++i) {
    RunFrames(1);
    lowestUp = std::min(lowestUp, car.GetTransform().Up().y);
  }
  EXPECT_GT(lowestUp, 0.85f);
  float heading = car.GetTransform().EulerAngles().y;
  EXPECT_GT(heading, 45);  // it did turn
}

}  // namespace
