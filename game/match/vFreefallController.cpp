/*
 * Runs a fall by swapping who hangs under whom: FreefallRoutine frees the pivot, puts the
 * character beneath it and lets physics move it, and CloseFreefall reverses that. usingFreefall
 * marks the time between the two and guards both against repeats. StartUp has to run first, as it
 * finds the input, joins the two update handlers to its events and stores the resting pose that
 * the close restores.
 */
#include "match/vFreefallController.h"

#include "KitCamera.h"
#include "KitMotor.h"
#include "engine/modules/animator.h"
#include "engine/engine.h"
#include "match/DescentMath.h"
#include "shell/DataItem.h"

void vFreefallController::OnStart() { StartRoutine(StartUp()); }

const eng::OperationTable* vFreefallController::Operations() const {
  static const eng::OperationTable table{eng::Op("StartFreefall", &vFreefallController::StartFreefall),
                                         eng::Op("CloseFreefall", &vFreefallController::CloseFreefall)};
  return &table;
}

eng::Routine vFreefallController::StartUp() {
  co_await eng::EndOfFrame();
  tpInput = FindInput();
  if (auto* input = tpInput.Get()) {
    JoinInputEvents(*input, "UpdateFreefall", [this] { UpdateFreefall(); }, "FixedUpdateFreefall",
                    [this] { FixedUpdateFreefall(); });
    eng::Transform& pivot = freefallPivot->GetTransform();
    startPivotPosition = pivot.LocalPosition();
    startPivotEuler = pivot.LocalEulerAngles();
  }
  _startAnimationHash = eng::Animator::StringToHash(anim_Freefall);
  if (_canUseFreefall) onCanUseFreefallEnable.Raise();
  else onCanUseFreefallDisable.Raise();
}

// The events are raised on a change only; StartUp raises the one for the initial value.
void vFreefallController::canUseFreefall(bool value) {
  if (value == _canUseFreefall) return;
  if (value) onCanUseFreefallEnable.Raise();
  else onCanUseFreefallDisable.Raise();
  _canUseFreefall = value;
}

bool vFreefallController::freefallConditions() const {
  const kit::KitMotor& motor = tpInput->cc.Checked();
  return _canUseFreefall && !usingFreefall && !motor.ragdolled && !motor.isRolling &&
         motor.groundDistance > minHeightToFreeFall;
}

// Checks less than freefallConditions: called as an operation, it starts a fall whatever the
// height, even during a roll.
void vFreefallController::StartFreefall() {
  if (_canUseFreefall && !usingFreefall) StartRoutine(FreefallRoutine());
}

void vFreefallController::UpdateFreefall() {
  DataItem& item = DataItem::Instance.Checked();
  // Space both opens and closes a fall: the press that starts a fall in this pass does not
  // also end it. Any other press closes (a close without a fall only logs).
  bool startedNow = false;
  // A request stays set while the conditions fail, so it is tried again on the next pass.
  if ((openCloseFreefall.GetButtonDown() || item.checkCanFreefall) && freefallConditions()) {
    StartFreefall();
    item.checkCanFreefall = false;
    startedNow = true;
  }
  kit::KitInputBinding close{"Space", "Triggers", "Triggers"};
  if ((!startedNow && close.GetButtonDown()) || item.checkCanParachute) {
    CloseFreefall();
    // Drops a start request still waiting, which could otherwise open a new fall right after this
    // close.
    item.checkCanFreefall = false;
  }
}

void vFreefallController::FixedUpdateFreefall() {
  if (!canMove) return;
  float dt = GetEngine().DeltaTime();
  float h = tpInput->MoveH(), v = tpInput->MoveV();
  // Closes a share of the gap to speed each step: with the defaults and a step of 0.02 the share
  // is 0.04, so 0 becomes 0.4 and then 0.784. Clamp01 stops a long step from overshooting.
  currentHorizontalSpeed += (speed - currentHorizontalSpeed) * eng::math::Clamp01(acceleration * dt);
  eng::Transform& pivot = freefallPivot->GetTransform();
  eng::Vec3 forward = pivot.Forward();
  // Normalizing a vector of no length would give NaN, hence the length test.
  horizontalForce = glm::length(forward) > 1e-5f ? glm::normalize(forward) * currentHorizontalSpeed : eng::Vec3(0);
  float tilt = glm::length(eng::Vec3(h, 0, v)) * 360;
  tiltRotation = descent::NLerp(tiltRotation, eng::math::AngleAxis(tilt, {0, 0, 1}), dt);
  pivot.Rotate({0, 1, 0}, h * dt, eng::Space::Self);
}

eng::Routine vFreefallController::FreefallRoutine() {
  kit::KitInput& input = tpInput.Checked();
  kit::KitMotor& motor = input.cc.Checked();
  onStartFreefall.Raise();
  motor.isFreefall = true;
  usingFreefall = true;
  tiltRotation = eng::math::Identity();
  input.SetLockAllInput(true);
  input.animator->CrossFadeInFixedTime(_startAnimationHash, 0.25f);
  onFreefall.Raise();
  eng::Transform& character = input.GetTransform();
  eng::Rigidbody& pivotBody = freefallPivot.Checked();
  eng::Transform& pivot = pivotBody.GetTransform();
  // The pivot rests under the character between falls, so it must come free before the character
  // can become its child.
  pivot.SetParent(nullptr);
  character.SetParent(&pivot);
  character.SetLocalEulerAngles({0, 0, 0});
  // Centres the character on the pivot but keeps its height offset.
  character.SetLocalPosition({0, character.LocalPosition().y, 0});
  pivotBody.SetKinematic(false);
  if (auto* target = cameraTarget.Get()) input.tpCamera->SetTarget(target);
  if (!cameraState.empty()) input.ChangeCameraState(cameraState, true);
  co_await eng::EndOfFrame();
}

void vFreefallController::CloseFreefall() {
  kit::KitInput& input = tpInput.Checked();
  kit::KitMotor& motor = input.cc.Checked();
  eng::Log::Info(std::string("tpInput.cc.isFreefall:") + descent::TrueFalse(motor.isFreefall));
  // Needed because checkCanParachute is not cleared in this class: while it stays set, every pass
  // calls here again.
  if (!usingFreefall) return;
  motor.isFreefall = false;
  canMove = false;
  usingFreefall = false;
  eng::Transform& character = input.GetTransform();
  character.SetParent(nullptr);
  eng::Rigidbody& pivotBody = freefallPivot.Checked();
  // Made kinematic before it is moved back, so that physics no longer drives it while it is under
  // the character.
  pivotBody.SetKinematic(true);
  eng::Transform& pivot = pivotBody.GetTransform();
  pivot.SetParent(&character);
  // The stored pose is local, so it is applied after the new parent is set.
  pivot.SetLocalPosition(startPivotPosition);
  pivot.SetLocalEulerAngles(startPivotEuler);
  input.ResetCameraState();
  input.SetLockAllInput(false);
  onCloseFreefall.Raise();
}
