#pragma once
// The director of the player's descent, on the player's on-screen controls. From the jump on
// it switches the control layout through the phases of the landing, hands the free fall and
// the canopy their one-shot requests, and declares the match started when the character
// first comes within 10 units of the ground.
#include "KitBehaviour.h"
#include "KitInput.h"
#include "KitItemManager.h"
#include "engine/modules/camera.h"
#include "engine/handle.h"
#include "engine/routine.h"

class vInputUIController : public kit::KitBehaviour {
 public:
  eng::ObjectRef anaglog_btn, movement_btn, unarmed_btn, shoot_btn, shoot_btn2;
  eng::ObjectRef crouch_btn, sprint_btn, jump_btn;
  eng::ObjectRef freefall_btn, parachute_btn;
  eng::ObjectRef dropdown_btn, action_btn;
  eng::ObjectRef scope_btn, lockon_btn;
  eng::ObjectRef parachute_belt;
  eng::ObjectRef vInvotory_object;
  eng::ObjectRef car_btn;
  eng::ObjectRef health_object, stamina_object;
  eng::Ref<eng::Camera> camera;
  eng::Ref<kit::KitInput> tpInput;
  eng::Ref<kit::KitItemManager> kitItemManager_object;
  bool isParachute_first = true;
  bool isFreefall_first = true;
  bool isPlaying = true;
  float timer = 0;

  // Presses the virtual button named `state` half a second of game time later.
  void StartStatus(const std::string& state) { StartRoutine(startStatus(state)); }

  void OnStart() override;
  void OnUpdate() override;
  void OnPhysicsStep() override;
  void Publish(eng::PublishedValues& out) const override;

 private:
  eng::Routine startStatus(std::string state);
};
