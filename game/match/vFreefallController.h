#pragma once
// The free fall after the jump: the character hangs under a pivot that drops freely, its own
// input locked, the camera and the animation in their free-fall states. It runs inside the
// character's kit input: its handlers join the input's per-frame and physics-step events.
// The match state's checkCanFreefall starts a fall, checkCanParachute ends it.
#include <string>

#include "KitBehaviour.h"
#include "KitInput.h"
#include "KitInputBinding.h"
#include "engine/event.h"
#include "engine/modules/physics.h"
#include "engine/routine.h"

class vFreefallController : public kit::KitBehaviour {
 public:
  bool canMove = false;  // set only by the scene
  bool usingFreefall = false;
  float currentDrag = 0;
  eng::Ref<eng::Rigidbody> freefallPivot;
  kit::KitInputBinding openCloseFreefall{"Space", "A", "A"};
  float minHeightToFreeFall = 2;
  float drag = 5;
  float acceleration = 2;
  float speed = 10;
  std::string cameraState = "Freefall";
  eng::Ref<eng::Transform> cameraTarget;
  bool autoAlignCamera = true;
  float autoAlignSpeed = 0.1f;
  std::string anim_Freefall = "Freefall";
  eng::Event<> onCanUseFreefallEnable, onCanUseFreefallDisable;
  eng::Event<> onStartFreefall, onFreefall, onCloseFreefall;
  eng::Quat tiltRotation{0, 0, 0, 0};
  eng::Vec3 startPivotPosition{0}, startPivotEuler{0};
  eng::Vec3 horizontalForce{0};
  float currentHorizontalSpeed = 0;
  eng::Ref<kit::KitInput> tpInput;
  int _startAnimationHash = 0;

  bool canUseFreefall() const { return _canUseFreefall; }
  void canUseFreefall(bool value);
  bool freefallConditions() const;

  virtual void StartFreefall();
  virtual void UpdateFreefall();
  virtual void FixedUpdateFreefall();
  virtual void CloseFreefall();

  void OnStart() override;
  const eng::OperationTable* Operations() const override;

 protected:
  virtual eng::Routine FreefallRoutine();

 private:
  eng::Routine StartUp();
  bool _canUseFreefall = true;
};
