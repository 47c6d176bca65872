#pragma once
// The character's input: it reads the stick, the buttons and the look input and drives the
// character's motor, camera and heads-up display.
//
// Every frame, in this order:
//  1. onUpdate is raised (the game's behaviours run here, so a lock they set counts at once);
//  2. unless input is locked or the character is a ragdoll: movement (the stick source, else
//     the engine's "Horizontal"/"Vertical" axes, relative to the camera's yaw), then the
//     button polls "Sprint" (toggles), "Crouch" (toggles), "Jump" (jumps when it can), each on
//     every frame its button counts as pressed, then ExtraInputAfterJump and ShooterInput;
// After all per-frame hooks:
//  3. the camera step: the look source's per-frame deltas (else the mouse axes) turn the
//     camera, also while input is locked. It runs here because the touch look area works
//     out its delta in its own per-frame hook, after the character's, and its drag handler
//     clears it again after the late hooks;
//  4. the heads-up display, with the motor.
// Every physics step: the motor's step, then onFixedUpdate.
//
// The stick and look sources and the button source are components of the game that
// implement AxisSource and ButtonSource (KitSeams.h); without a button source only the
// keyboard bindings count.
#include <string>

#include "KitBehaviour.h"
#include "KitInputBinding.h"
#include "engine/modules/animator.h"
#include "engine/event.h"
#include "engine/handle.h"

namespace kit {

class KitMotor;
class KitCamera;
class KitHUD;

class KitInput : public KitBehaviour {
 public:
  eng::Event<> onUpdate;
  eng::Event<> onFixedUpdate;

  eng::Ref<KitMotor> cc;
  eng::Ref<KitCamera> tpCamera;  // unset: the scene's KitCamera, found at start
  eng::Ref<KitHUD> hud;          // unset: the first KitHUD below the character
  eng::Ref<eng::Animator> animator;
  eng::Ref<eng::Component> moveStick;     // an AxisSource
  eng::Ref<eng::Component> lookArea;      // an AxisSource
  eng::Ref<eng::Component> buttonSource;  // a ButtonSource; unset: the scene's, found at start

  std::string horizontalAxis = "Horizontal", verticalAxis = "Vertical";
  std::string lookXAxis = "Mouse X", lookYAxis = "Mouse Y";
  KitInputBinding jumpInput{"Space", "X", "X"};
  KitInputBinding sprintInput{"LeftShift", "LB", "LB"};
  KitInputBinding crouchInput{"C", "Y", "Y"};

  float horizontalRotate_value = 0, verticalRotate_value = 0;
  bool invertCameraX = false, invertCameraY = false;
  bool lockInput = false;
  bool lockCameraInput = false;  // this kit has no zoom, which is all the lock holds back

  void SetLockAllInput(bool lock);
  void ChangeCameraState(const std::string& name, bool smooth = true);
  void ResetCameraState();

  // The movement and look values as the sources give them now (also while locked).
  float MoveH() const;
  float MoveV() const;
  float LookX() const;
  float LookY() const;
  // The button source's flag for the name; false without a source.
  bool ButtonPressed(const std::string& name) const;

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnLateUpdate() override;
  void OnPhysicsStep() override;
  void Publish(eng::PublishedValues& out) const override;

 protected:
  // The game's own input step, after the jump input.
  virtual void ExtraInputAfterJump() {}
  // The shooter's polls.
  virtual void ShooterInput() {}

 private:
  void MoveInput(KitMotor& motor);
  void ButtonInput(KitMotor& motor);
  void CameraInput();
};

}  // namespace kit
