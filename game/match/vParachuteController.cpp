/*
 * Opens, flies and closes the canopy. StartUp finds the character's input, hooks the two update
 * methods to it and records the resting values that a close puts back. OpenParachuteRoutine locks
 * the motor, waits for the animation and hands the character over to the pivot body; only then
 * does canMove let FixedUpdateParachute steer. ExitParachute and ExitParachuteImmedite set
 * actionStateToExit and pass to CloseParachute, which undoes the opening. usingParachute holds
 * from the start of the opening, canMove only from the moment the canopy flies.
 */
#include "match/vParachuteController.h"

#include "KitCamera.h"
#include "KitMotor.h"
#include "engine/modules/animator.h"
#include "engine/engine.h"
#include "engine/published.h"
#include "input/InputSimulation.h"
#include "match/DescentMath.h"
#include "match/vFreefallController.h"
#include "shell/DataItem.h"

using eng::math::Lerp;

void vParachuteController::OnStart() { StartRoutine(StartUp()); }

const eng::OperationTable* vParachuteController::Operations() const {
  static const eng::OperationTable table{
      eng::Op("OpenParachute", &vParachuteController::OpenParachute),
      eng::Op("ExitParachute", &vParachuteController::ExitParachute),
      eng::Op("ExitParachuteImmedite", &vParachuteController::ExitParachuteImmedite),
  };
  return &table;
}

eng::Routine vParachuteController::StartUp() {
  co_await eng::EndOfFrame();
  tpInput = FindInput();
  if (auto* input = tpInput.Get()) {
    JoinInputEvents(*input, "UpdateParachute", [this] { UpdateParachute(); }, "FixedUpdateParachute",
                    [this] { FixedUpdateParachute(); });
    originalFreeSpeedRotation = input->cc->freeSpeed.rotationSpeed;
    eng::Rigidbody& pivotBody = parachutePivot.Checked();
    eng::Transform& pivot = pivotBody.GetTransform();
    // The pivot's resting pose under the character, which CloseParachute needs when it attaches
    // the pivot again after a flight.
    startPivotPosition = pivot.LocalPosition();
    startPivotEuler = pivot.LocalEulerAngles();
    eng::Transform& tilt = parachuteTilt->GetTransform();
    tilt.SetLocalPosition({0, 0, 0});
    tilt.SetLocalEulerAngles({0, 0, 0});
    parachuteTilt->SetActive(false);
    // The pivot body balances about the character's position, converted here to the pivot's local
    // space, and not about its own origin.
    pivotBody.SetCenterOfMass(pivot.InverseTransformPoint(input->GetTransform().Position()));
  }
  _startAnimationHash = eng::Animator::StringToHash(anim_OpenParachute);
  if (_canUseParachute) onCanUseParachuteEnable.Raise();
  else onCanUseParachuteDisable.Raise();
}

// Setting the same value again raises nothing. The events go out before the field changes, so a
// listener that reads canUseParachute() still gets the old value.
void vParachuteController::canUseParachute(bool value) {
  if (value == _canUseParachute) return;
  if (value) onCanUseParachuteEnable.Raise();
  else onCanUseParachuteDisable.Raise();
  _canUseParachute = value;
}

// Strictly after the re-open time, as the opening rule says: a request at exactly
// minTimeToReOpen seconds after a close is still refused, one a frame later succeeds.
bool vParachuteController::openParachuteConditions() const {
  const kit::KitMotor& motor = tpInput->cc.Checked();
  return _canUseParachute && !usingParachute && !motor.ragdolled && !motor.isRolling &&
         timerToReOpen < static_cast<float>(GetEngine().Time());
}

void vParachuteController::OpenParachute() {
  // The routine's id is kept so that CloseParachute can stop an opening that is still under way.
  if (openParachuteConditions()) opening_ = StartRoutine(OpenParachuteRoutine());
}

void vParachuteController::ExitParachuteImmedite() {
  if (!usingParachute) return;
  actionStateToExit = actState_exitImmediate;
  CloseParachute();
}

void vParachuteController::ExitParachute() {
  if (!usingParachute) return;
  actionStateToExit = actState_exitOnGround;
  CloseParachute();
}

void vParachuteController::UpdateParachute() { ParachuteInput(); }

void vParachuteController::ParachuteInput() {
  DataItem& item = DataItem::Instance.Checked();
  if ((openParachuteConditions() && InputSimulation::GetButtonState("Parachute")) || item.checkCanParachute) {
    OpenParachute();
    // The request is used up even when OpenParachute refuses it, so one made during the re-open
    // delay is dropped and not tried again.
    item.checkCanParachute = false;
  }
  // The button cuts the canopy only for a ragdolled character. Opening needs one that is not
  // ragdolled, so the same press cannot open and cut at once.
  if (usingParachute && tpInput->cc->ragdolled && InputSimulation::GetButtonState("Parachute")) ExitParachuteImmedite();
}

eng::Routine vParachuteController::OpenParachuteRoutine() {
  kit::KitInput& input = tpInput.Checked();
  kit::KitMotor& motor = input.cc.Checked();
  eng::Animator& animator = input.animator.Checked();
  // A canopy opened by the button during a free fall ends the fall first, so the fall's
  // pivot does not keep the character or take it off the canopy later.
  if (auto* fall = GetComponent<vFreefallController>(); fall && fall->usingFreefall) fall->CloseFreefall();
  onStartOpen.Raise();
  using M = kit::KitMotor;
  // What is set through motorOverride_ comes back with its Restore. Values written straight to the
  // motor or its body, such as the rotation speed and gravity, have to be put back by hand in
  // CloseParachute.
  motorOverride_.Set(motor, &M::isParachute, true);
  usingParachute = true;
  eng::Transform& tilt = parachuteTilt->GetTransform();
  tilt.SetLocalPosition({0, 0, 0});
  tilt.SetLocalEulerAngles({0, 0, 0});
  forwardBackTiltRotation = sidesTiltRotation = eng::math::Identity();
  motorOverride_.Set(motor, &M::disableCheckGround, true);
  input.SetLockAllInput(true);
  motor.isCrouching = false;
  motorOverride_.Set(motor, &M::lockMovement, true);
  motorOverride_.Set(motor, &M::lockRotation, true);
  animator.SetInteger("ActionState", 1);
  animator.CrossFadeInFixedTime(_startAnimationHash, 0.25f);
  eng::Vec3 vel = motor.Body().Velocity();
  // The rest of the opening depends on the animator reaching parachuteStateName, so that name must
  // match a state the opening animation leads to. Otherwise canMove stays false and the character
  // stays locked until something closes the canopy.
  co_await eng::WaitUntil([this, &animator] { return animator.GetCurrentAnimatorStateInfo().IsName(parachuteStateName); });
  // A close during the wait (a landing, an early exit) ends the opening here.
  if (!usingParachute) co_return;
  onOpen.Raise();
  vel.y = 0;
  currentDrag = 0;
  horizontalForce = vel;
  currentHorizontalSpeed = 0;
  // From here the pivot body does the flying. The character's own body turns kinematic so that the
  // two do not pull against each other.
  motor.Body().SetKinematic(true);
  eng::Rigidbody& pivotBody = parachutePivot.Checked();
  // The pivot rests as a child of the character, so it has to be detached before the character is
  // hung under the canopy.
  pivotBody.GetTransform().SetParent(nullptr);
  parachuteTilt->SetActive(true);
  eng::Transform& character = input.GetTransform();
  character.SetParent(&tilt);
  character.SetLocalEulerAngles({0, 0, 0});
  // Centres the character under the canopy but keeps its hanging height.
  character.SetLocalPosition({0, character.LocalPosition().y, 0});
  pivotBody.SetKinematic(false);
  motorOverride_.Set(motor, &M::disableAnimations, true);
  motorOverride_.Set(motor, &M::lockSpeed, true);
  motor.moveSpeed = speedPitchBack;
  motor.freeSpeed.rotationSpeed = rotationYSpeed;
  motor.Body().SetUseGravity(false);
  motor.Capsule().SetTrigger(false);
  // Set only after the hierarchy and both bodies are ready, because FixedUpdateParachute starts to
  // apply forces as soon as it sees this.
  canMove = true;
  co_await eng::EndOfFrame();
  if (auto* target = cameraTarget.Get()) input.tpCamera->SetTarget(target);
  if (!cameraState.empty()) input.ChangeCameraState(cameraState, true);
}

void vParachuteController::FixedUpdateParachute() {
  if (!canMove) return;
  kit::KitInput& input = tpInput.Checked();
  kit::KitMotor& motor = input.cc.Checked();
  eng::Rigidbody& pivotBody = parachutePivot.Checked();
  eng::Transform& pivot = pivotBody.GetTransform();
  eng::Transform& tilt = parachuteTilt->GetTransform();
  float dt = GetEngine().DeltaTime();
  float h = input.MoveH(), v = input.MoveV();
  float m = glm::length(eng::Vec3(h, 0, v));
  if (auto* anim = input.animator.Get()) {
    float damp = m > 0.1f ? 1.0f : 2.0f;
    anim->SetFloat("InputHorizontal", h, damp, dt);
    anim->SetFloat("InputVertical", v, damp, dt);
  }
  // A centred stick aims for speedPitchBack and full forward for speedPitchForward: with the
  // defaults 20 and 10, and 15 at half forward. The speed closes a part of the gap each step; from
  // 0 towards 20 with dt 0.02 that part is 0.04, a gain of 0.8.
  currentHorizontalSpeed = Lerp(currentHorizontalSpeed, Lerp(speedPitchBack, speedPitchForward, v), acceleration * dt);
  eng::Vec3 forward = pivot.Forward();
  // A forward vector of almost no length cannot be normalized without giving invalid numbers, so
  // it yields no movement.
  horizontalForce = glm::length(forward) > 1e-5f ? glm::normalize(forward) * currentHorizontalSpeed : eng::Vec3(0);
  float k = 1;
  // Pulling back scales the lift with the sinking speed. At v = -0.5 and a vertical speed of -3, k
  // is Lerp(1, 3, 0.5) = 2, which doubles the upward force.
  if (v < 0) k = Lerp(1, -pivotBody.Velocity().y, -v);
  currentDrag = Lerp(dragPitchBack, dragPitchForward, v) * k;
  pivotBody.AddForceAtPosition({0, currentDrag, 0}, GetTransform().Position(), eng::ForceMode::Force);
  // The reached height follows the present altitude, so the descent under the canopy does not add
  // up as a fall.
  motor.heightReached = input.GetTransform().Position().y;
  motor.verticalVelocity = pivotBody.Velocity().y;
  // With the default pitchAngle, v = 0.5 gives 0.5 * 60 = 30 degrees and v = -0.5 gives 0.5 * -20
  // = -10 degrees.
  float p = v > 0 ? v * pitchAngle.y : -v * pitchAngle.x;
  forwardBackTiltRotation = descent::NLerp(forwardBackTiltRotation, eng::math::AngleAxis(p, {1, 0, 0}), pitchSpeed * dt);
  sidesTiltRotation = descent::NLerp(sidesTiltRotation, eng::math::AngleAxis(-h * rollAngle, {0, 0, 1}), rollSpeed * dt);
  // Pitch and roll go to the tilt object and yaw to the pivot. The flight direction is read from
  // the pivot, so leaning does not change the course.
  tilt.SetLocalRotation(sidesTiltRotation * forwardBackTiltRotation);
  pivot.Rotate({0, 1, 0}, h * rotationYSpeed * dt, eng::Space::Self);
  if (autoAlignCamera) {
    kit::KitCamera* cam = input.tpCamera.Get();
    // The camera swings behind the canopy only while the player steers and leaves the look input
    // nearly still. The weight grows by autoAlignSpeed per second, 0.1 by default, so full
    // strength takes about ten seconds; looking around starts it again from 0.
    if (cam && m > 0.5f && std::abs(input.LookX()) < 0.5f && std::abs(input.LookY()) < 0.5f) {
      if (autoAlignWeight < 1) autoAlignWeight += dt * autoAlignSpeed;
      cam->lerpPitch = descent::LerpAngle(cam->lerpPitch, descent::Wrap180(tilt.EulerAngles().x), autoAlignWeight);
      cam->lerpYaw = descent::LerpAngle(cam->lerpYaw, descent::Wrap180(pivot.EulerAngles().y), autoAlignWeight);
    } else {
      autoAlignWeight = 0;
    }
  }
  // Against a wall the speed drops to 0 and the physics keeps its own velocity. Otherwise only the
  // horizontal part is overwritten, which leaves the sinking to gravity and lift.
  if (inForwardCollidion) {
    currentHorizontalSpeed = 0;
  } else {
    pivotBody.SetVelocity({horizontalForce.x, pivotBody.Velocity().y, horizontalForce.z});
  }
}

void vParachuteController::CloseParachute() {
  kit::KitInput& input = tpInput.Checked();
  kit::KitMotor& motor = input.cc.Checked();
  eng::Log::Info(std::string("tpInput.cc.isParachute:") + descent::TrueFalse(motor.isParachute));
  if (!usingParachute) return;
  // An opening still waiting for its animation ends with the close.
  if (opening_) StopRoutine(opening_);
  opening_ = {};
  // The motor's flags, locks and ground check as they were before the canopy opened.
  motorOverride_.Restore();
  motor.isFreefall = false;
  usingParachute = false;
  canMove = false;
  timerToReOpen = static_cast<float>(GetEngine().Time()) + minTimeToReOpen;
  eng::Transform& character = input.GetTransform();
  // The character must leave the tilt object before that is deactivated, or it would be
  // deactivated along with it.
  character.SetParent(nullptr);
  parachuteTilt->SetActive(false);
  eng::Rigidbody& pivotBody = parachutePivot.Checked();
  pivotBody.SetKinematic(true);
  eng::Transform& pivot = pivotBody.GetTransform();
  pivot.SetParent(&character);
  pivot.SetLocalPosition(startPivotPosition);
  pivot.SetLocalEulerAngles(startPivotEuler);
  eng::Transform& tilt = parachuteTilt->GetTransform();
  tilt.SetLocalPosition({0, 0, 0});
  tilt.SetLocalEulerAngles({0, 0, 0});
  eng::Vec3 forward = character.Forward();
  // Dropping the vertical part of the forward vector removes the canopy's lean and keeps the
  // heading, so the character stands upright.
  character.SetRotation(eng::math::LookRotation({forward.x, 0, forward.z}));
  eng::Animator* anim = input.animator.Get();
  if (actionStateToExit == actState_exitOnGround) {
    eng::Log::Info("降落伞落地");
    if (anim) anim->CrossFadeInFixedTime(anim_ExitParachute, 0.1f);
    motor.isGrounded = true;
  } else {
    eng::Log::Info("提前关伞");
    motor.isGrounded = false;
    if (anim) anim->SetBool("IsGrounded", false);
  }
  // Both ways out restore the ground check and the action state, so an early exit leaves
  // the character able to ground again.
  if (anim) anim->SetInteger("ActionState", 0);
  motor.Body().SetDrag(0);
  // A ragdolled character keeps its body settings as they are. Otherwise the kinematic and gravity
  // changes of the opening are undone here, since motorOverride_ does not cover them.
  if (!motor.ragdolled) {
    motor.verticalVelocity = 0;
    motor.Body().SetKinematic(false);
    motor.Body().SetUseGravity(true);
  }
  motor.freeSpeed.rotationSpeed = originalFreeSpeedRotation;
  input.ResetCameraState();
  input.SetLockAllInput(false);
  input.tpCamera->SetTarget(&character);
  onClose.Raise();
}

// Runs on first touch and on each further contact; the first contact point alone decides. With a
// slopeLimit of 45, ground tilted by 20 degrees counts as a landing, while a wall at 90 does not.
void vParachuteController::CheckCollision(const eng::Collision& collision) {
  if (!usingParachute) return;
  const eng::ContactPoint& contact = collision.GetContact(0);
  eng::Vec3 n = contact.normal;
  if (eng::math::Angle(eng::Vec3(0, 1, 0), n) < tpInput->cc->slopeLimit) ExitParachute();
  // True for a surface met within 45 degrees of head-on. A wall met at a flatter angle does not
  // stop the flight.
  inForwardCollidion = eng::math::Angle(GetTransform().Forward(), -n) < 45;
}

void vParachuteController::Publish(eng::PublishedValues& out) const {
  out.Flag("usingParachute", usingParachute);
  out.Flag("canMove", canMove);
  out.Number("currentHorizontalSpeed", currentHorizontalSpeed);
  out.Number("currentDrag", currentDrag);
}
