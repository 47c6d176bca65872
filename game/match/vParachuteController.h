#pragma once
// The canopy: it opens on request, hangs the character under a tilting canopy object, flies
// the canopy's pivot with a speed and lift model driven by the movement stick, and closes on
// touching walkable ground (a landing) or early. It runs inside the character's kit input
// like the free fall. Requests: the match state's checkCanParachute and the on-screen
// button "Parachute".
#include <string>

#include "KitBehaviour.h"
#include "KitInput.h"
#include "KitInputBinding.h"
#include "engine/event.h"
#include "engine/modules/physics.h"
#include "engine/routine.h"

class Joystick;

class vParachuteController : public kit::KitBehaviour {
 public:
  static constexpr int actState_default = 1;
  static constexpr int actState_exitOnGround = 1;
  static constexpr int actState_exitImmediate = 0;

  bool canMove = false;
  bool inForwardCollidion = false;
  bool usingParachute = false;
  float currentDrag = 0;
  eng::Ref<eng::Rigidbody> parachutePivot;
  eng::ObjectRef parachuteTilt;
  kit::KitInputBinding openCloseParachute{"Space", "A", "A"};
  float minHeightToOpenParachute = 2;
  float minTimeToReOpen = 0.5f;
  eng::Ref<Joystick> joystick;
  float dragPitchBack = 9;
  float dragPitchForward = 5;
  float acceleration = 2;
  float speedPitchBack = 20;
  float speedPitchForward = 10;
  float rollSpeed = 2;
  float rollAngle = 35;
  float pitchSpeed = 1;
  eng::Vec2 pitchAngle{-20, 60};
  float rotationYSpeed = 60;
  std::string cameraState = "Parachute";
  eng::Ref<eng::Transform> cameraTarget;
  bool autoAlignCamera = true;
  float autoAlignSpeed = 0.1f;
  std::string parachuteStateName = "Parachute";
  std::string anim_OpenParachute = "OpenParachute";
  std::string anim_ExitParachute = "ExitParachute";
  eng::Event<> onCanUseParachuteEnable, onCanUseParachuteDisable;
  eng::Event<> onStartOpen, onOpen, onClose;
  eng::Quat forwardBackTiltRotation{1, 0, 0, 0}, sidesTiltRotation{1, 0, 0, 0};
  eng::Vec3 startPivotPosition{0}, startPivotEuler{0};
  eng::Vec3 horizontalForce{0};
  float currentHorizontalSpeed = 0;
  float originalFreeSpeedRotation = 0;
  int actionStateToExit = 0;
  eng::Ref<kit::KitInput> tpInput;
  float autoAlignWeight = 0;
  float timerToReOpen = 0;
  int _startAnimationHash = 0;

  virtual void OpenParachute();
  bool openParachuteConditions() const;
  virtual void ExitParachuteImmedite();
  virtual void ExitParachute();
  bool canUseParachute() const { return _canUseParachute; }
  void canUseParachute(bool value);
  virtual void UpdateParachute();
  void ParachuteInput();
  virtual void FixedUpdateParachute();
  virtual void CloseParachute();
  virtual void CheckCollision(const eng::Collision& collision);

  void OnStart() override;
  void OnCollisionEnter(const eng::Collision& c) override { CheckCollision(c); }
  void OnCollisionStay(const eng::Collision& c) override { CheckCollision(c); }
  void OnCollisionExit(const eng::Collision& c) override { inForwardCollidion = false; }
  const eng::OperationTable* Operations() const override;
  void Publish(eng::PublishedValues& out) const override;

 protected:
  virtual eng::Routine OpenParachuteRoutine();

 private:
  eng::Routine StartUp();
  bool _canUseParachute = true;
  eng::RoutineId opening_;
  kit::MotorOverride motorOverride_;  // what the open canopy sets on the motor
};
