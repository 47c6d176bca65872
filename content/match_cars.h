#pragma once
// The match's cars: the shipped car rig and its tuning, the drive hand-over around it, and
// the cars of the match scene.
#include <string>

#include "engine/engine.h"
#include "hud.h"

class VehicleController;
class TriggerDrive;
class ThirdCamera;
class InputSimulation;
class MatchPlayerInput;
class Joystick;

namespace content {

// A car standing at `position` facing `headingDegrees` about world up: a 1200 kg body on four
// wheel colliders, each with its wheel model as first child, front axle steered, rear axle
// driven, and the controller with the shipped tuning. The controller starts enabled.
VehicleController& BuildCar(eng::Engine& engine, const std::string& name, eng::Vec3 position,
                            float headingDegrees = 0, eng::Transform* parent = nullptr);

// What the cars hand over to and from.
struct DriveWiring {
  eng::SceneObject* player = nullptr;       // the character root, tag "Player"
  eng::SceneObject* tpCamera = nullptr;     // the kit's follow camera
  eng::SceneObject* driveButton = nullptr;  // shown while the player may get in
  hud::HudArt art;                          // the cars' controls' pictures
};

struct DrivableCar {
  VehicleController* car = nullptr;
  TriggerDrive* drive = nullptr;
  ThirdCamera* camera = nullptr;
  eng::SceneObject* canvas = nullptr;
  Joystick* stick = nullptr;
};

// A car with its drive volume ("DriveVolume", a box trigger around it), its chase camera
// ("CarCamera", tagged "MainCamera") and its driving controls ("CarCanvas": the car's stick,
// the look area and "exit_btn", which ends the drive).
DrivableCar BuildDrivableCar(eng::Engine& engine, const std::string& name, eng::Vec3 position, float headingDegrees,
                             const DriveWiring& wiring);

// The drive button every car shares: "DriveCanvas/drive_btn", inactive, a long "Action" press.
eng::SceneObject& BuildDriveButton(eng::Engine& engine, InputSimulation& buttons,
                                   const hud::ButtonArt& art = hud::MakeButtonArt());

// The match's cars on the "Island" ground: two standing on the landing flat and the
// summonable car, inactive, as the player's `carObject`.
void BuildMatchCars(eng::Engine& engine, eng::SceneObject& player, eng::SceneObject& tpCamera, InputSimulation& buttons,
                    const hud::HudArt& art);

}  // namespace content
