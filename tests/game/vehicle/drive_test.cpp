// Getting in and out of the shipped car rig, the zone while driving, and the car summon
// through the prompt and a rewarded video answered by the stub host.
#include <gtest/gtest.h>

#include "KitCharacter.h"
#include "car_fixture.h"
#include "input/InputSimulation.h"
#include "input/Joystick.h"
#include "match/CircleManager.h"
#include "match/DetectionRotate.h"
#include "match/MapCamera.h"
#include "shell/DataItem.h"
#include "vehicle/MatchPlayerInput.h"
#include "vehicle/ThirdCamera.h"
#include "vehicle/TriggerDrive.h"

using namespace eng;

namespace {

// Drives the whole change between walking and driving on flat ground: the player is moved into a
// car's trigger volume, the Action button starts the drive, and EndDrive, the exit button or death
// ends it. The constructor builds the player, its camera, the drive button and the zone, and hands
// them to the car through one wiring struct. Tests then step frames, one physics step each, and
// check that player and car have swapped their active state, cameras, controls and the targets
// followed by map and zone. Damage from the zone is tested at the wheel too.
class DriveTest : public lc::test::CarTest {
 protected:
  DriveTest() {
    Island();
    auto& root = engine().CreateObject("InputRoot");
    buttons = root.AddComponent<InputSimulation>();
    auto& state = engine().CreateObject("DataItem");
    data = state.AddComponent<DataItem>();
    auto& zoneObject = engine().CreateObject("CircleManager");
    zone = zoneObject.AddComponent<CircleManager>();
    zone->SetEnabled(false);  // only its circle and its followed transform are used here
    // Wide enough to hold the whole 512-unit island, so the zone does no harm until a test moves
    // or shrinks the circle.
    zone->m_circleData.bigR = 1000;

    tpCamera = &engine().CreateObject("KitCamera");
    tpCamera->GetTransform().SetPosition({-20, 5, -20});
    player = &engine().CreateObject("Player");
    player->SetTag("Player");
    // Ten units from the car and outside its drive volume, so each test starts on foot with the
    // drive button hidden.
    player->GetTransform().SetPosition({-10, 0.05f, 0});
    auto* capsule = player->AddComponent<CapsuleCollider>();
    capsule->SetRadius(0.35f);
    capsule->SetHeight(1.8f);
    capsule->SetCenter({0, 0.9f, 0});
    auto* body = player->AddComponent<Rigidbody>();
    body->SetKinematic(true);  // moved by the test
    character = player->AddComponent<kit::KitCharacter>();
    character->poisonCircleDamage = 0.02f;
    zone->SetPlayer(&player->GetTransform());

    driveButton = &content::BuildDriveButton(engine(), *buttons);
    // Must be filled before the car is built, as BuildDrivableCar takes it. It is kept as a member
    // so that a second car can share the same player, camera and button.
    wiring = {player, tpCamera, driveButton, {}};
    rig = content::BuildDrivableCar(engine(), "Car", {0, 1.2f, 0}, 0, wiring);
    // The car is created at height 1.2 and needs this second to come to rest on its wheels.
    RunSeconds(1);
  }

  void WalkTo(Vec3 p) {
    // A kinematic body takes up MovePosition in a physics step, and the volume's enter or exit
    // follows from that, hence three frames rather than a direct look at the result.
    player->GetComponent<Rigidbody>()->MovePosition(p);
    RunFrames(3);
  }
  void PressAction() { buttons->SetButtonDown_long("Action"); }
  // Hides the base fixture's Car(x, z, heading), which would build another car; here the name
  // means the one from the constructor.
  VehicleController& Car() { return *rig.car; }

  InputSimulation* buttons = nullptr;
  DataItem* data = nullptr;
  CircleManager* zone = nullptr;
  SceneObject* tpCamera = nullptr;
  SceneObject* player = nullptr;
  kit::KitCharacter* character = nullptr;
  SceneObject* driveButton = nullptr;
  content::DriveWiring wiring;
  content::DrivableCar rig;
};

TEST_F(DriveTest, OnFootTheCarWaitsDisabledWithItsCameraAndControlsHidden) {
  EXPECT_FALSE(Car().Enabled());
  EXPECT_FALSE(rig.camera->Object().ActiveSelf());
  EXPECT_FALSE(rig.canvas->ActiveSelf());
  EXPECT_FALSE(driveButton->ActiveSelf());
  // Parked: every wheel holds the brake, until the drive starts.
  for (const AxleInfo& axle : Car().axleInfos) EXPECT_EQ(axle.rightWheel->brakeTorque, Car().brakeTorque);
}

TEST_F(DriveTest, WalkingInShowsTheDriveButtonAndWalkingOutHidesIt) {
  WalkTo({-1.5f, 0.05f, 0});
  EXPECT_TRUE(driveButton->ActiveSelf());
  EXPECT_TRUE(rig.drive->canDrive);
  WalkTo({-10, 0.05f, 0});
  EXPECT_FALSE(driveButton->ActiveSelf());
  EXPECT_FALSE(rig.drive->canDrive);
}

TEST_F(DriveTest, ABodyNotTaggedPlayerShowsNothing) {
  auto& companion = engine().CreateObject("Companion");
  // The mirror image of the spot at x = -1.5 where the player does get the button, so the missing
  // tag is what makes the difference.
  companion.GetTransform().SetPosition({1.5f, 0.05f, 0});
  companion.AddComponent<SphereCollider>();
  companion.AddComponent<Rigidbody>()->SetKinematic(true);
  PressAction();
  RunFrames(5);
  EXPECT_FALSE(driveButton->ActiveSelf());
  EXPECT_FALSE(rig.drive->canDrive);
  EXPECT_FALSE(rig.drive->Driving());
}

TEST_F(DriveTest, ActionOutsideTheVolumeDoesNothing) {
  PressAction();
  RunFrames(10);
  EXPECT_FALSE(rig.drive->Driving());
  EXPECT_TRUE(player->ActiveSelf());
}

TEST_F(DriveTest, ActionInsideSwapsThePlayerForTheCarAndTheExitPutsThePlayerBeside) {
  WalkTo({-1.5f, 0.05f, 0});
  // Read before the drive starts, to be compared below with the start position the drive stores.
  Vec3 kitCameraAt = tpCamera->GetTransform().Position();
  PressAction();
  RunFrames(1);  // one physics step a frame: the stay sees the flag
  ASSERT_TRUE(rig.drive->Driving());
  EXPECT_TRUE(Car().Enabled());
  for (const AxleInfo& axle : Car().axleInfos) EXPECT_EQ(axle.leftWheel->brakeTorque, 0);
  EXPECT_FALSE(player->ActiveSelf());
  EXPECT_FALSE(tpCamera->ActiveSelf());
  EXPECT_TRUE(rig.camera->Object().ActiveSelf());
  EXPECT_TRUE(rig.canvas->ActiveSelf());
  EXPECT_FALSE(driveButton->ActiveSelf());
  // The volume is off for the length of the drive and has to come back on at the exit, or nobody
  // could get in again.
  EXPECT_FALSE(rig.drive->GetComponent<BoxCollider>()->Enabled());
  EXPECT_EQ(DetectionRotate::player.Get(), &rig.camera->Object());
  EXPECT_EQ(MapCamera::targetObject.Get(), &Car().GetTransform());
  EXPECT_EQ(zone->m_player.Get(), &Car().GetTransform());
  EXPECT_EQ(rig.drive->tpCameraStartPos, kitCameraAt);

  // Drive off, turn, and leave with the throttle still held.
  Throttle(1);
  // The car has to turn, not just roll: the exit offset below is then tested with a heading other
  // than zero.
  Steer(0.6f);
  RunSeconds(4);
  Vec3 carAt = Car().GetTransform().Position();
  EXPECT_GT(glm::length(carAt - Vec3(0, 1, 0)), 8);
  EXPECT_GT(Car().GetTransform().EulerAngles().y, 20);
  rig.drive->EndDrive();
  carAt = Car().GetTransform().Position();
  EXPECT_FALSE(rig.drive->Driving());
  EXPECT_FALSE(Car().Enabled());
  EXPECT_TRUE(player->ActiveSelf());
  // The offset is added along world axes, whatever the car's heading: a car at (10, 1, 30) puts
  // the player at (7, 2, 32). Nothing steps between EndDrive and this check, so the tolerance can
  // be tiny.
  EXPECT_LT(glm::length(player->GetTransform().Position() - (carAt + Vec3(-3, 1, 2))), 1e-4f);
  EXPECT_TRUE(tpCamera->ActiveSelf());
  EXPECT_FALSE(rig.camera->Object().ActiveSelf());
  EXPECT_FALSE(rig.canvas->ActiveSelf());
  EXPECT_TRUE(rig.drive->GetComponent<BoxCollider>()->Enabled());
  EXPECT_EQ(DetectionRotate::player.Get(), tpCamera);
  EXPECT_EQ(MapCamera::targetObject.Get(), &player->GetTransform());
  EXPECT_EQ(zone->m_player.Get(), &player->GetTransform());
  // The Vertical axis is still at 1 here, so the zero torque comes from ending the drive and not
  // from a released key.
  for (const AxleInfo& axle : Car().axleInfos) EXPECT_EQ(axle.leftWheel->motorTorque, 0);
  RunSeconds(2);
  EXPECT_LT(Speed(Car()), 0.1f);  // the abandoned car does not drive off
  // The exit spot lies outside the volume: no drive button.
  EXPECT_FALSE(driveButton->ActiveSelf());
}

TEST_F(DriveTest, TheChaseCameraFollowsTheCarWhileDriving) {
  WalkTo({-1.5f, 0.05f, 0});
  PressAction();
  RunFrames(1);
  Throttle(1);
  RunSeconds(4);
  Vec3 car = Car().GetTransform().Position();
  Vec3 cam = rig.camera->GetTransform().Position();
  EXPECT_LT(glm::length(cam - car), 15);
  // A dot product of 0.95 allows the view to be about 18 degrees off the direction to the car.
  EXPECT_GT(glm::dot(rig.camera->GetTransform().Forward(), glm::normalize(car - cam)), 0.95f);
}

TEST_F(DriveTest, TwoOverlappingVolumesAndOneActionStartOneDrive) {
  // With the cars at x = 0 and x = -3.2, a player at -1.6 stands midway, 1.6 from each centre.
  content::DrivableCar other = content::BuildDrivableCar(engine(), "Other", {-3.2f, 1.2f, 0}, 0, wiring);
  RunSeconds(1);
  WalkTo({-1.6f, 0.05f, 0});  // inside both volumes
  ASSERT_TRUE(rig.drive->canDrive);
  ASSERT_TRUE(other.drive->canDrive);
  PressAction();
  RunFrames(20);  // the long press lasts many steps
  // Comparing two flags for inequality demands that exactly one drive is running; neither or both
  // would fail.
  EXPECT_NE(rig.drive->Driving(), other.drive->Driving());
  int cameras = rig.camera->Object().ActiveSelf() + other.camera->Object().ActiveSelf();
  EXPECT_EQ(cameras, 1);
  EXPECT_NE(Car().Enabled(), other.car->Enabled());
}

TEST_F(DriveTest, AfterLeavingTheSamePressCannotTakeThePlayerStraightBackIn) {
  WalkTo({-1.5f, 0.05f, 0});
  PressAction();
  RunFrames(1);
  ASSERT_TRUE(rig.drive->Driving());
  RunSeconds(1);  // the press is over
  rig.drive->EndDrive();
  RunFrames(10);
  EXPECT_FALSE(rig.drive->Driving());
  EXPECT_TRUE(player->ActiveSelf());
}

TEST_F(DriveTest, LeavingLetsGoOfTheCarsStickSoTheNextDriveStartsWithoutThrottle) {
  App().inputMode = InputMode::Joystick;
  // The touch is never lifted in this test, so a stick at zero after the exit can't be put down to
  // a released finger.
  engine().GetInput().TouchDown(3, {5, 5});  // a thumb on the screen: the stick does not let go by itself
  WalkTo({-1.5f, 0.05f, 0});
  PressAction();
  RunFrames(1);
  ASSERT_TRUE(rig.drive->Driving());
  rig.stick->m_VerticalVirtualAxis = 1;  // held full ahead
  rig.stick->GetTransform().SetLocalPosition({0, 100, 0});
  RunFrames(30);
  // Proves that the stick really was driving the car; without it the zero readings below would say
  // little.
  ASSERT_GT(Car().currentMotorTorque, 0);
  rig.drive->EndDrive();
  // Checked before another frame runs, so EndDrive itself must reset the stick. The 30 frames
  // further down show that the value is not filled in again.
  EXPECT_EQ(rig.stick->GetVertical(), 0);
  EXPECT_EQ(rig.stick->GetTransform().LocalPosition(), rig.stick->m_StartPos);
  RunFrames(30);
  EXPECT_EQ(rig.stick->GetVertical(), 0);
}

TEST_F(DriveTest, TheExitButtonEndsTheDrive) {
  WalkTo({-1.5f, 0.05f, 0});
  PressAction();
  RunFrames(1);
  ASSERT_TRUE(rig.drive->Driving());
  RunSeconds(1);
  ASSERT_TRUE(Tap("CarCanvas/exit_btn"));
  EXPECT_FALSE(rig.drive->Driving());
  EXPECT_TRUE(player->ActiveSelf());
}

TEST_F(DriveTest, TheZoneHurtsTheDriverAtTheCarsPosition) {
  WalkTo({-1.5f, 0.05f, 0});
  PressAction();
  RunFrames(1);
  ASSERT_TRUE(rig.drive->Driving());
  data->isGameStart = true;
  zone->m_circleData.bigPos = {0, 0};
  zone->m_circleData.bigR = 100;  // the car is inside
  RunSeconds(1);
  EXPECT_EQ(character->currentHealth, 100);
  // Some 700 units from the car near the origin, against a radius of 100.
  zone->m_circleData.bigPos = {500, 500};  // now far outside
  RunSeconds(1);
  // One second is 50 steps of 0.02 s, and 50 x 0.02 takes 1 off the 100. The tolerance of 0.05
  // leaves room for about two steps. The player's object is inactive meanwhile, yet its health
  // must fall.
  EXPECT_NEAR(character->currentHealth, 99, 0.05f);  // 0.02 a step, as on foot
  // Dying at the wheel puts the player out of the car.
  character->currentHealth = 0.01f;
  // A single step is enough: 0.02 of damage is more than the 0.01 of health left.
  RunFrames(1);
  EXPECT_TRUE(character->isDead);
  EXPECT_FALSE(rig.drive->Driving());
  EXPECT_TRUE(player->ActiveSelf());
}

TEST_F(DriveTest, WithoutTheZoneTheDriveStillWorks) {
  engine().Destroy(zone->Object());
  RunFrames(1);
  WalkTo({-1.5f, 0.05f, 0});
  // Taken just before the press, so the log search covers only messages from the start of the
  // drive onwards.
  size_t mark = Mark();
  PressAction();
  RunFrames(1);
  EXPECT_TRUE(rig.drive->Driving());
  EXPECT_TRUE(HasLog("no CircleManager", mark));
  RunSeconds(1);
  EXPECT_TRUE(rig.drive->Driving());
}

}  // namespace
