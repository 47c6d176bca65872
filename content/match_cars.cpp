/*
 * Builds the match's drivable cars from primitive shapes and wires each one to its own chase
 * camera, touch controls and entry trigger. BuildMatchCars is the way in: it makes the one drive
 * button that all the cars share, finds the ground height for each spot and has BuildDrivableCar
 * make each car. That in turn takes the physical car from BuildCar and hands its camera, canvas
 * and controller to a TriggerDrive on a volume around it. Cameras and car canvases are left
 * switched off at the end, so the player's own view stays in use until a drive starts.
 */
#include "match_cars.h"

#include <functional>
#include <string>

#include "KitLayers.h"
#include "canvas_layers.h"
#include "hud.h"
#include "match_parts.h"
#include "engine/modules/camera.h"
#include "engine/modules/physics.h"
#include "engine/modules/render.h"
#include "engine/ui.h"
#include "input/InputSimulation.h"
#include "input/Joystick.h"
#include "shell_templates.h"
#include "vehicle/MatchPlayerInput.h"
#include "vehicle/MoveCamera.h"
#include "vehicle/CarLook.h"
#include "vehicle/ThirdCamera.h"
#include "vehicle/TriggerDrive.h"
#include "vehicle/VehicleController.h"
#include "engine/modules/audio.h"
#include "sounds.h"

namespace content {

namespace {

// Shared by the wheel colliders and the drawn tyres, so what is seen matches what rolls.
constexpr float kWheelRadius = 0.4f;

// Body, cabin, windows, bumpers and lights under a pivot that leans in turns.
eng::Transform& CarBody(eng::Engine& engine, eng::SceneObject& car, eng::Color paint) {
  using Shape = eng::PrimitiveShape;
  // The shell is a child of its own, so tilting it moves neither the car's box collider nor the
  // wheels, which hang from the car itself.
  auto& shell = engine.CreateObject("Shell", &car.GetTransform());
  eng::Transform& s = shell.GetTransform();
  // Pulls the paint towards a pale tone and cannot pass 0.95 for channels up to 1: 0.24 becomes
  // 0.304, while 0.78 drops slightly to 0.763.
  eng::Color roof{paint.r * 0.85f + 0.1f, paint.g * 0.85f + 0.1f, paint.b * 0.85f + 0.1f, 1};
  const eng::Color glass{0.16f, 0.24f, 0.32f, 1}, trim{0.16f, 0.16f, 0.17f, 1}, lamp{1, 0.96f, 0.78f, 1},
      tail{0.8f, 0.1f, 0.08f, 1};
  AddPiece(engine, s, "Body", Shape::Box, {0, -0.05f, 0}, {1.8f, 0.55f, 4}, paint);
  AddPiece(engine, s, "Hood", Shape::Box, {0, 0.29f, 1.3f}, {1.7f, 0.12f, 1.3f}, paint);
  AddPiece(engine, s, "Cabin", Shape::Box, {0, 0.56f, -0.35f}, {1.6f, 0.62f, 1.9f}, roof);
  // 2 cm wider than the cabin, so the glass stands 1 cm out on each side instead of lying in the
  // same plane as the cabin wall.
  AddPiece(engine, s, "SideWindows", Shape::Box, {0, 0.6f, -0.35f}, {1.62f, 0.36f, 1.6f}, glass);
  AddPiece(engine, s, "Windscreen", Shape::Box, {0, 0.56f, 0.62f}, {1.5f, 0.5f, 0.06f}, glass, {-22, 0, 0});
  AddPiece(engine, s, "RearWindow", Shape::Box, {0, 0.58f, -1.31f}, {1.5f, 0.44f, 0.06f}, glass, {15, 0, 0});
  AddPiece(engine, s, "FrontBumper", Shape::Box, {0, -0.26f, 2.04f}, {1.86f, 0.2f, 0.18f}, trim);
  AddPiece(engine, s, "RearBumper", Shape::Box, {0, -0.26f, -2.04f}, {1.86f, 0.2f, 0.18f}, trim);
  // The body ends at z = 2 and a lamp reaches 2.025, so its face shows in front of the paint.
  for (float x : {-0.62f, 0.62f}) {
    AddPiece(engine, s, "Headlight", Shape::Box, {x, 0.02f, 2.005f}, {0.32f, 0.14f, 0.04f}, lamp);
    AddPiece(engine, s, "TailLight", Shape::Box, {x, 0.05f, -2.005f}, {0.3f, 0.12f, 0.04f}, tail);
  }
  return s;
}

// The colour follows from the name alone, so a car keeps it however many others are built; two
// names may share one. std::hash differs between standard libraries, so the choice may too.
eng::Color Paint(const std::string& name) {
  const eng::Color paints[3] = {{0.78f, 0.33f, 0.24f, 1}, {0.24f, 0.44f, 0.66f, 1}, {0.85f, 0.7f, 0.29f, 1}};
  size_t h = std::hash<std::string>{}(name);
  return paints[h % 3];
}
// Around the car, so that the exit spot (3 left, 2 forward of the car) lies outside it
// whatever the car's heading.
constexpr eng::Vec3 kDriveVolume{3.6f, 2.5f, 5.5f};

// `at` is in the car's frame. The collider's object stays the parent of the model, and the
// returned collider goes into an axle of the controller.
eng::WheelCollider& Wheel(eng::Engine& engine, eng::SceneObject& car, const std::string& name, eng::Vec3 at) {
  auto& object = engine.CreateObject(name, &car.GetTransform());
  object.GetTransform().SetLocalPosition(at);
  auto* wheel = object.AddComponent<eng::WheelCollider>();
  wheel->radius = kWheelRadius;
  wheel->suspensionDistance = 0.3f;
  // The controller sets the model's pose from the collider's; the tyre lies on its side in it.
  auto& model = engine.CreateObject(name + "Model", &object.GetTransform());
  eng::Transform& m = model.GetTransform();
  // The quarter turn about z lays the cylinder's axis along x, the axle. The hub below is slightly
  // thicker, 0.135 against 0.13, so its ends show outside the tyre.
  AddPiece(engine, m, "Tyre", eng::PrimitiveShape::Cylinder, {0, 0, 0}, {2 * kWheelRadius, 0.13f, 2 * kWheelRadius},
       {0.1f, 0.1f, 0.11f, 1}, {0, 0, 90});
  AddPiece(engine, m, "Hub", eng::PrimitiveShape::Cylinder, {0, 0, 0}, {1.1f * kWheelRadius, 0.135f, 1.1f * kWheelRadius},
       {0.7f, 0.7f, 0.72f, 1}, {0, 0, 90});
  // Tyre and hub look the same at every angle; this bar is what makes the wheel's turning visible.
  AddPiece(engine, m, "Spoke", eng::PrimitiveShape::Box, {0, 0, 0}, {0.28f, 0.1f, 1.3f * kWheelRadius}, {0.3f, 0.3f, 0.32f, 1});
  return *wheel;
}

}  // namespace

// The position is the centre of the 0.8 high collider box, not the foot of the car, so callers
// must add clearance above the ground.
VehicleController& BuildCar(eng::Engine& engine, const std::string& name, eng::Vec3 position, float headingDegrees,
                            eng::Transform* parent) {
  auto& car = engine.CreateObject(name, parent);
  car.SetLayer(kit::kLayerVehicle);
  car.GetTransform().SetPositionAndRotation(position, eng::math::Euler(0, headingDegrees, 0));
  car.AddComponent<eng::BoxCollider>()->SetSize({1.8f, 0.8f, 4});
  auto* body = car.AddComponent<eng::Rigidbody>();
  body->SetMass(1200);
  body->SetDrag(0.05f);
  body->SetAngularDrag(0.5f);
  // Low down between the axles, so the car leans into corners instead of rolling over.
  body->SetCenterOfMass({0, -0.45f, 0});
  car.AddComponent<CarLook>()->shell = &CarBody(engine, car, Paint(name));

  auto* controller = car.AddComponent<VehicleController>();
  GiveCarSounds(car);
  // Front wheels steer and rear wheels drive. Both axles are filled in before they go into
  // axleInfos, which takes copies: later changes to these locals would not reach the controller.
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
  controller->brakeTorque = 2500;
  controller->enableNitro = true;
  controller->nitroBoostForce = 4000;
  controller->enableTireTrack = true;
  return *controller;
}

DrivableCar BuildDrivableCar(eng::Engine& engine, const std::string& name, eng::Vec3 position, float headingDegrees,
                             const DriveWiring& wiring) {
  DrivableCar out;
  out.car = &BuildCar(engine, name, position, headingDegrees);
  eng::SceneObject& car = out.car->Object();

  // Made without the car as parent, like the canvas below, so switching the car off does not hide
  // them; each needs its own SetActive(false).
  auto& cameraObject = engine.CreateObject("CarCamera");
  cameraObject.SetTag("MainCamera");
  cameraObject.AddComponent<eng::Camera>()->farClipPlane = 1500;
  out.camera = cameraObject.AddComponent<ThirdCamera>();
  cameraObject.AddComponent<eng::AudioListener>();
  out.camera->currentTarget = &car.GetTransform();
  // A bit mask, not a layer number: only the ground's bit is set, so the vehicle layer is left
  // out.
  out.camera->cullingLayer = eng::LayerBit(kit::kLayerGround);
  out.camera->distance = out.camera->defaultDistance = 9;
  out.camera->height = 2.5f;
  // Behind the car as it stands, a little from above.
  out.camera->offsetMouse = {headingDegrees, 12};

  // The driving controls: the stick at the lower left, the look area over the right half.
  auto& canvas = engine.CreateUIObject("CarCanvas");
  canvas.AddComponent<eng::Canvas>()->sortingOrder = layer::kSceneInterface;
  out.canvas = &canvas;
  // Centred at 480 and 960 wide, it runs from the middle, 0, to 960.
  out.camera->moveCamera = &AddLookArea(canvas, {480, 0}, {960, 1080});
  auto& stickBase = Widget(canvas, "car_stick", hud::CentreOf(hud::kCarStick), hud::SizeOf(hud::kCarStick));
  auto* baseImage = stickBase.AddComponent<eng::Image>();
  auto& handle = Widget(stickBase, "Handle", {0, 0}, {80, 80});
  hud::PaintStick(*baseImage, *handle.AddComponent<eng::Image>(), wiring.art.sticks);
  out.stick = handle.AddComponent<Joystick>();
  // Full deflection is full throttle.
  out.stick->sensitivityX = out.stick->sensitivityY = 1;
  out.car->joystick = out.stick;

  // A child of the car, so it travels and turns with it. It reaches 0.9 m past each side of the
  // body and 0.75 m past each end; the exit spot, 3 m to the left, is beyond its 1.8 m half width.
  auto& volume = engine.CreateObject("DriveVolume", &car.GetTransform());
  auto* box = volume.AddComponent<eng::BoxCollider>();
  box->SetSize(kDriveVolume);
  box->SetTrigger(true);
  out.drive = volume.AddComponent<TriggerDrive>();
  // Button, player and player camera are the same for every car; the camera, canvas and controller
  // set below are this car's own.
  out.drive->drive_btn = wiring.driveButton;
  out.drive->tpCamera = wiring.tpCamera;
  out.drive->player = wiring.player;
  out.drive->carCamera = &cameraObject;
  out.drive->carCanvas = &canvas;
  out.drive->car = out.car;

  // It sits on this car's canvas and is bound to this car's trigger, so it shows with the canvas
  // and ends this drive only.
  auto& exit = hud::RoundButton(canvas, "exit_btn", hud::kExitCar, "下车", hud::icon::kExitCar, wiring.art.buttons);
  exit.GetComponent<eng::Button>()->onClick.AddPersistentListener(
      [drive = eng::Ref<TriggerDrive>(out.drive)] { drive->EndDrive(); });
  // Hidden until the drive starts, also for a car that is not active yet.
  cameraObject.SetActive(false);
  canvas.SetActive(false);
  return out;
}

// Called once per match, before any car, since each car's trigger is given the button it returns.
eng::SceneObject& BuildDriveButton(eng::Engine& engine, InputSimulation& buttons, const hud::ButtonArt& art) {
  auto& canvas = engine.CreateUIObject("DriveCanvas");
  // Over the player's own controls (whose look area covers the right half), which become
  // the newest root when the jump detaches the player.
  canvas.AddComponent<eng::Canvas>()->sortingOrder = layer::kSceneInterface + 1;
  auto& button = hud::RoundButton(canvas, "drive_btn", hud::kDrive, "驾驶", hud::icon::kDrive, art);
  // A long press: the volume reads it on physics steps, which a frame may not have.
  button.GetComponent<eng::Button>()->onClick.AddPersistentListener(
      [sim = eng::Ref<InputSimulation>(&buttons)] { sim->SetButtonDown_long("Action"); });
  // Only the button is hidden; its canvas stays active, so activating the button is enough to show
  // it.
  button.SetActive(false);
  return button;
}

// The island must be built first: the cars are placed by its terrain collider.
void BuildMatchCars(eng::Engine& engine, eng::SceneObject& player, eng::SceneObject& tpCamera, InputSimulation& buttons,
                    const hud::HudArt& art) {
  DriveWiring wiring{&player, &tpCamera, &BuildDriveButton(engine, buttons, art.buttons), art};
  eng::SceneObject* island = engine.FindAnyByName("Island");
  const eng::TerrainCollider* ground = island ? island->GetComponent<eng::TerrainCollider>() : nullptr;
  // Height samples are taken relative to the terrain's origin, then raised back to world height.
  // With no island, collider or height data the ground counts as 0.
  auto groundAt = [&](float x, float z) {
    if (!ground || !ground->HeightData()) return 0.0f;
    eng::Vec3 origin = ground->GetTransform().Position();
    return origin.y + ground->HeightData()->SampleHeight(x - origin.x, z - origin.z);
  };
  // The wheels reach at most 1.0 below the car's centre: 0.3 mount, 0.3 suspension and 0.4 radius.
  // Starting 1.2 up leaves 0.2 to settle, so no wheel begins inside the ground.
  auto standing = [&](const std::string& name, float x, float z, float heading) {
    return BuildDrivableCar(engine, name, {x, groundAt(x, z) + 1.2f, z}, heading, wiring);
  };
  // On the landing flat: one a short walk north of where the canopy comes down, one west.
  standing("Car_1", 500, 500, 90);
  // 30 and 40 m off the flat's centre at (500, 520), so 50 m away and well inside its 120 m
  // radius.
  standing("Car_2", 470, 480, 0);
  // Built complete like the others and then switched off, so the player's input receives a car
  // that only needs placing and activating. If the player has no MatchPlayerInput, nothing here
  // hands it on and it stays inactive.
  DrivableCar summoned = standing("SummonCar", 530, 470, 0);
  summoned.car->Object().SetActive(false);
  if (auto* input = player.GetComponent<MatchPlayerInput>()) input->carObject = &summoned.car->Object();
}

}  // namespace content
