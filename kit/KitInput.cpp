/*
 * Carries the player's controls to the motor, camera and display. OnStart fills the references
 * still unset and ties the camera and display to this character. OnUpdate then hands movement and
 * buttons to the motor, OnPhysicsStep advances the motor, and OnLateUpdate turns the camera and
 * refreshes the display. Each axis comes from a game component when one offers it, otherwise from
 * the engine's input.
 */
#include "KitInput.h"

#include <cmath>

#include "KitCamera.h"
#include "KitHUD.h"
#include "KitMotor.h"
#include "KitSeams.h"
#include "engine/engine.h"
#include "engine/published.h"

namespace kit {

namespace {

// A cast across to the interface: null for an unset reference or a component that is no
// AxisSource, and the callers then fall back to the engine's axis.
const AxisSource* Axes(const eng::Ref<eng::Component>& c) { return dynamic_cast<const AxisSource*>(c.Get()); }

}  // namespace

void KitInput::OnCreate() {
  if (!cc) cc = GetComponent<KitMotor>();
  if (!animator) animator = GetComponent<eng::Animator>();
}

void KitInput::OnStart() {
  // Asked again because a component added after this one was created would have been missed in
  // OnCreate.
  if (!cc) cc = GetComponent<KitMotor>();
  if (!animator) animator = GetComponent<eng::Animator>();
  if (!tpCamera) tpCamera = GetEngine().FindObjectOfType<KitCamera>();
  if (!hud) hud = GetComponentInChildren<KitHUD>(true);
  if (!buttonSource.IsSet())
    if (auto* source = GetEngine().FindObjectOfType<ButtonSource>(true)) buttonSource = dynamic_cast<eng::Component*>(source);
  // The camera follows the character from the moment it comes into play.
  if (auto* cam = tpCamera.Get()) cam->SetTarget(&GetTransform());
  if (auto* h = hud.Get())
    if (auto* m = cc.Get()) h->Bind(*m);
}

void KitInput::SetLockAllInput(bool lock) {
  lockInput = lock;
  // Movement input is cleared at once, without waiting for the next OnUpdate.
  if (lock)
    if (auto* m = cc.Get()) m->SetMoveInput({0, 0}, {0, 0, 0});
}

void KitInput::ChangeCameraState(const std::string& name, bool smooth) { tpCamera->ChangeState(name, smooth); }
void KitInput::ResetCameraState() { tpCamera->ResetState(); }

float KitInput::MoveH() const {
  if (auto* s = Axes(moveStick)) return s->GetHorizontal();
  return GetEngine().GetInput().GetAxis(horizontalAxis);
}
float KitInput::MoveV() const {
  if (auto* s = Axes(moveStick)) return s->GetVertical();
  return GetEngine().GetInput().GetAxis(verticalAxis);
}
float KitInput::LookX() const {
  if (auto* s = Axes(lookArea)) return s->GetHorizontal();
  return GetEngine().GetInput().GetAxis(lookXAxis);
}
float KitInput::LookY() const {
  if (auto* s = Axes(lookArea)) return s->GetVertical();
  return GetEngine().GetInput().GetAxis(lookYAxis);
}

bool KitInput::ButtonPressed(const std::string& name) const {
  auto* source = dynamic_cast<const ButtonSource*>(buttonSource.Get());
  return source && source->ButtonPressed(name);
}

void KitInput::OnUpdate() {
  onUpdate.Raise();
  KitMotor& motor = cc.Checked();
  if (!lockInput && !motor.ragdolled) {
    MoveInput(motor);
    ButtonInput(motor);
  } else {
    // Zero is sent on every blocked frame, so the last stick value is not left standing.
    motor.SetMoveInput({0, 0}, {0, 0, 0});
  }
}

void KitInput::OnLateUpdate() {
  KitMotor& motor = cc.Checked();
  if (!motor.ragdolled) CameraInput();
  if (auto* h = hud.Get()) h->UpdateHUD(motor);
}

void KitInput::OnPhysicsStep() {
  cc.Checked().UpdateMotor(GetEngine().DeltaTime());
  onFixedUpdate.Raise();
}

void KitInput::MoveInput(KitMotor& motor) {
  eng::Vec2 stick{MoveH(), MoveV()};
  // One bad axis drops both, since a NaN would spread through the rotation into the direction.
  if (!std::isfinite(stick.x) || !std::isfinite(stick.y)) stick = {0, 0};
  float yaw = tpCamera ? tpCamera->lerpYaw : GetTransform().EulerAngles().y;
  eng::Vec3 dir = eng::math::Euler(0, yaw, 0) * eng::Vec3(stick.x, 0, stick.y);
  // The direction is normalised, so how far the stick is pushed reaches the motor through stick
  // alone.
  motor.SetMoveInput(stick, eng::math::Normalized(dir));
}

void KitInput::ButtonInput(KitMotor& motor) {
  // The || makes a button and its key pressed together toggle once, not twice.
  if (ButtonPressed("Sprint") || sprintInput.GetButtonDown()) motor.SprintToggle();
  if (ButtonPressed("Crouch") || crouchInput.GetButtonDown()) motor.CrouchToggle();
  if ((ButtonPressed("Jump") || jumpInput.GetButtonDown()) && motor.JumpConditions()) {
    eng::Log::Info("跳跃");
    motor.Jump();
  }
  ExtraInputAfterJump();
  ShooterInput();
}

void KitInput::CameraInput() {
  float x = LookX(), y = LookY();
  if (!std::isfinite(x)) x = 0;
  if (!std::isfinite(y)) y = 0;
  // Kept in members so that Publish reports the turn last applied; moveH and moveV are read afresh
  // there.
  horizontalRotate_value = invertCameraX ? -x : x;
  verticalRotate_value = invertCameraY ? -y : y;
  if (auto* cam = tpCamera.Get()) cam->RotateCamera(horizontalRotate_value, verticalRotate_value);
}

void KitInput::Publish(eng::PublishedValues& out) const {
  out.Number("moveH", MoveH());
  out.Number("moveV", MoveV());
  out.Number("horizontalRotate_value", horizontalRotate_value);
  out.Number("verticalRotate_value", verticalRotate_value);
  out.Flag("lockInput", lockInput);
}

}  // namespace kit
