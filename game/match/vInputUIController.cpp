/*
 * Takes the on-screen controls through the descent: OnStart shows the parachute button and hides
 * the rest, OnUpdate handles the match's start, the fall request and the landing, and
 * OnPhysicsStep asks for the parachute by height. Each stage runs once, guarded by a flag here or
 * by isGameStart. The descent is steered indirectly, through request flags in DataItem and button
 * states given to HandlerSimulation.
 */
#include "match/vInputUIController.h"

#include "KitMotor.h"
#include "engine/engine.h"
#include "engine/published.h"
#include "input/HandlerSimulation.h"
#include "match/MapCamera.h"
#include "shell/DataItem.h"

void vInputUIController::OnStart() {
  tpInput = GetComponentInParent<kit::KitInput>();
  shoot_btn->SetActive(false);
  unarmed_btn->SetActive(false);
  crouch_btn->SetActive(false);
  sprint_btn->SetActive(false);
  jump_btn->SetActive(false);
  freefall_btn->SetActive(false);
  parachute_btn->SetActive(true);
  dropdown_btn->SetActive(false);
  action_btn->SetActive(false);
  scope_btn->SetActive(false);
  lockon_btn->SetActive(false);
  car_btn->SetActive(false);
  health_object->SetActive(false);
  stamina_object->SetActive(false);
}

void vInputUIController::OnUpdate() {
  kit::KitMotor& motor = tpInput->cc.Checked();
  DataItem& item = DataItem::Instance.Checked();
  timer += GetEngine().DeltaTime();

  // Height alone decides, so the match can start while the character still hangs under the
  // parachute.
  if (!item.isGameStart && motor.groundDistance <= 10) {
    eng::Log::Info("开始游戏");
    item.isGameStart = true;
    // Withdraws an unused request, so that no fall starts from it later.
    item.checkCanFreefall = false;
    kitItemManager_object->SetEnabled(true);
    vInvotory_object->SetActive(true);
    shoot_btn2->SetActive(true);
    parachute_belt->SetActive(false);
    health_object->SetActive(true);
    stamina_object->SetActive(true);
    camera->farClipPlane = 150;
    MapCamera::targetObject = &motor.GetTransform();
  }

  // Once the match has started nobody clears a free-fall request any more, so a late one
  // would start a fall mid-match at the next drop of more than two units: none is made.
  if (timer > 0.5f && isFreefall_first) {
    eng::Log::Info("落体时间");
    isFreefall_first = false;
    if (!item.isGameStart) item.checkCanFreefall = true;
    HandlerSimulation::Instance->SetDownState("Cancel");
  }

  // The fall is requested only after 0.5 seconds, and until it begins neither flag is set. Waiting
  // for more than 1 second keeps that gap from being taken for a landing.
  if (!motor.isParachute && !motor.isFreefall && timer > 1 && isPlaying) {
    isPlaying = false;
    timer = 0;
    eng::Log::Info("不在空中");
    freefall_btn->SetActive(false);
    parachute_btn->SetActive(false);
    unarmed_btn->SetActive(true);
    crouch_btn->SetActive(true);
    sprint_btn->SetActive(true);
    jump_btn->SetActive(true);
    scope_btn->SetActive(true);
    lockon_btn->SetActive(true);
    car_btn->SetActive(true);
    item.ShowDete();
  }

  // The unarmed button is hidden by scale while shoot_btn is on, which leaves its active state
  // alone.
  float scale = shoot_btn->ActiveSelf() ? 0.0f : 1.0f;
  unarmed_btn->GetTransform().SetLocalScale({scale, scale, scale});
}

void vInputUIController::OnPhysicsStep() {
  kit::KitMotor& motor = tpInput->cc.Checked();
  DataItem& item = DataItem::Instance.Checked();
  // The first step below 75 units makes the request; the cleared flag keeps later drops from
  // repeating it.
  if (motor.groundDistance < 75 && isParachute_first && !motor.isParachute) {
    eng::Log::Info("跳伞时间");
    isParachute_first = false;
    item.checkCanParachute = true;
    HandlerSimulation::Instance->SetDownState("Triggers");
  }
}

// The state is taken by value because it is used after the wait, when the caller's string may be
// gone.
eng::Routine vInputUIController::startStatus(std::string state) {
  co_await eng::WaitSeconds(0.5);
  HandlerSimulation::Instance->SetDownState(state);
}

void vInputUIController::Publish(eng::PublishedValues& out) const {
  out.Number("timer", timer);
  out.Flag("isPlaying", isPlaying);
}
