#include "match_player.h"

#include <string>

#include "KitBodyLook.h"
#include "KitCamera.h"
#include "KitHUD.h"
#include "KitItemManager.h"
#include "KitLayers.h"
#include "KitMotor.h"
#include "KitScreenCanvas.h"
#include "vehicle/MatchPlayerInput.h"
#include "canvas_layers.h"
#include "match_parts.h"
#include "engine/modules/animator.h"
#include "engine/modules/physics.h"
#include "engine/modules/render.h"
#include "input/ButtonDownEvent.h"
#include "input/InputSimulation.h"
#include "input/Joystick.h"
#include "match/CircleManager.h"
#include "match/CanopyLook.h"
#include "match/vFreefallController.h"
#include "match/vInputUIController.h"
#include "match/vParachuteController.h"
#include "shell_templates.h"
#include "vehicle/MoveCamera.h"

namespace content {

namespace {

// A button that taps the named on-screen button when clicked.
eng::SceneObject& SimButton(eng::SceneObject& canvas, const std::string& name, eng::Vec2 at, const std::string& caption,
                            InputSimulation& buttons, const std::string& buttonName, bool longPress = false) {
  auto& b = MakeButton(canvas, name, at, {140, 140}, caption);
  b.GetComponent<eng::Button>()->onClick.AddPersistentListener(
      [sim = eng::Ref<InputSimulation>(&buttons), buttonName, longPress] {
        if (longPress) sim->SetButtonDown_long(buttonName);
        else sim->SetButtonDown(buttonName);
      });
  return b;
}

eng::Slider& Bar(eng::SceneObject& canvas, const std::string& name, eng::Vec2 at) {
  auto& o = Widget(canvas, name, at, {400, 30});
  auto* track = o.AddComponent<eng::Image>();
  track->color = {0.05f, 0.05f, 0.05f, 0.55f};
  track->raycastTarget = false;
  auto* slider = o.AddComponent<eng::Slider>();
  slider->interactable = false;
  slider->maxValue = 100;
  slider->SetValueWithoutNotify(100);
  return *slider;
}

}  // namespace

// Screen 1920 x 1080, positions from the centre: the stick at the lower left, the look area
// over the right half below the top strip, the buttons at the lower right.
PlayerParts BuildPlayer(eng::Engine& e, eng::Transform& plane, eng::SceneObject& jumpButton, eng::SceneObject& camera,
                        InputSimulation& buttons) {
  auto& player = e.CreateObject("Player", &plane);
  player.SetTag("Player");
  player.SetLayer(kit::kLayerCharacter);
  player.GetTransform().SetLocalPosition({0, -3, 0});
  auto* body = player.AddComponent<eng::Rigidbody>();
  body->SetMass(70);
  body->SetFreezeRotation(true);
  auto* capsule = player.AddComponent<eng::CapsuleCollider>();
  capsule->SetRadius(0.35f);
  capsule->SetHeight(1.8f);
  capsule->SetCenter({0, 0.9f, 0});
  auto* input = player.AddComponent<MatchPlayerInput>();
  auto* motor = player.AddComponent<kit::KitMotor>();
  motor->zoneObjectName = CircleManager::kObjectName;
  auto* animator = player.AddComponent<eng::Animator>();
  auto* fall = player.AddComponent<vFreefallController>();
  auto* canopy = player.AddComponent<vParachuteController>();
  player.AddComponent<kit::KitBodyLook>()->outfit = kit::PlayerOutfit();
  input->cc = motor;
  input->animator = animator;
  input->tpCamera = camera.GetComponent<kit::KitCamera>();
  input->buttonSource = &buttons;

  // The pivots collide with nothing, the player included.
  auto& fallPivot = e.CreateObject("freefallPivot", &player.GetTransform());
  fallPivot.SetLayer(kit::kLayerPivot);
  fallPivot.GetTransform().SetLocalPosition({0, 2, 0});
  auto* fallBody = fallPivot.AddComponent<eng::Rigidbody>();
  fallBody->SetKinematic(true);
  fallBody->SetFreezeRotation(true);
  fall->freefallPivot = fallBody;

  auto& canopyPivot = e.CreateObject("parachutePivot", &player.GetTransform());
  canopyPivot.SetLayer(kit::kLayerPivot);
  canopyPivot.GetTransform().SetLocalPosition({0, 3, 0});
  auto* canopyBody = canopyPivot.AddComponent<eng::Rigidbody>();
  canopyBody->SetKinematic(true);
  canopyBody->SetMass(1);
  canopyBody->SetDrag(0.1f);  // the canopy sinks at a few units a second
  canopyBody->SetFreezeRotation(true);
  canopy->parachutePivot = canopyBody;
  auto& tilt = e.CreateObject("parachuteTilt", &canopyPivot.GetTransform());
  auto& canopyModel = e.CreateObject("Canopy", &tilt.GetTransform());
  canopyModel.SetLayer(kit::kLayerPivot);
  canopyModel.GetTransform().SetLocalPosition({0, 1.5f, 0});
  canopyModel.AddComponent<CanopyLook>();
  canopy->parachuteTilt = &tilt;

  auto& items = e.CreateObject("KitItemManager", &player.GetTransform());
  auto* itemManager = items.AddComponent<kit::KitItemManager>();
  itemManager->SetEnabled(false);
  input->itemManager = itemManager;

  // The player's controls.
  auto& canvas = e.CreateUIObject("PlayerCanvas", &player.GetTransform());
  canvas.AddComponent<eng::Canvas>()->sortingOrder = layer::kSceneInterface;
  canvas.AddComponent<kit::KitScreenCanvas>();
  auto* director = canvas.AddComponent<vInputUIController>();
  auto* hud = canvas.AddComponent<kit::KitHUD>();
  input->hud = hud;

  // The right half below the top strip, which keeps the match's pause button free.
  input->lookArea = &AddLookArea(canvas, {480, -100}, {960, 880});

  auto& movement = Widget(canvas, "movement_btn", {-660, -240}, {320, 320});
  movement.AddComponent<eng::Image>()->color = {1, 1, 1, 0.12f};
  auto& stickBase = Widget(movement, "anaglog_btn", {0, 0}, {200, 200});
  stickBase.AddComponent<eng::Image>()->color = {0.1f, 0.12f, 0.15f, 0.45f};
  auto& handle = Widget(stickBase, "Handle", {0, 0}, {80, 80});
  handle.AddComponent<eng::Image>()->color = {0.95f, 0.95f, 0.95f, 0.75f};
  auto* stick = handle.AddComponent<Joystick>();
  // Full deflection reads 1: the character, the canopy and the car all read the raw value.
  stick->sensitivityX = stick->sensitivityY = 1;
  input->moveStick = stick;

  director->anaglog_btn = &stickBase;
  director->movement_btn = &movement;
  director->unarmed_btn = &MakeButton(canvas, "unarmed_btn", {800, -200}, {160, 160}, "拳");
  auto& shoot = MakeButton(canvas, "shoot_btn", {800, -200}, {160, 160}, "射");
  shoot.GetComponent<eng::Button>()->onClick.AddPersistentListener(
      [sim = eng::Ref<InputSimulation>(&buttons)] { sim->SetButtonDown("Shoot"); });
  director->shoot_btn = &shoot;
  auto& shoot2 = MakeButton(canvas, "shoot_btn2", {-800, 100}, {140, 140}, "射");
  shoot2.AddComponent<ButtonDownEvent>()->input = input;
  director->shoot_btn2 = &shoot2;
  director->crouch_btn = &SimButton(canvas, "crouch_btn", {620, -420}, "蹲", buttons, "Crouch");
  director->sprint_btn = &SimButton(canvas, "sprint_btn", {440, -420}, "跑", buttons, "Sprint");
  director->jump_btn = &SimButton(canvas, "jump_btn", {800, -420}, "跳", buttons, "Jump");
  director->freefall_btn = &jumpButton;
  director->parachute_btn = &SimButton(canvas, "parachute_btn", {800, -60}, "伞", buttons, "Parachute");
  director->dropdown_btn = &SimButton(canvas, "dropdown_btn", {620, -60}, "趴", buttons, "Crouch");
  director->action_btn = &SimButton(canvas, "action_btn", {300, -100}, "动作", buttons, "Action", true);
  auto& scope = MakeButton(canvas, "scope_btn", {620, -240}, {120, 120}, "镜");
  scope.GetComponent<eng::Button>()->onClick.AddPersistentListener(
      [sim = eng::Ref<InputSimulation>(&buttons)] {
        if (InputSimulation::GetButtonState("Scope")) sim->SetButtonUp("Scope");
        else sim->SetButtonDownStay("Scope");
      });
  director->scope_btn = &scope;
  director->lockon_btn = &MakeButton(canvas, "lockon_btn", {800, 60}, {120, 120}, "锁");
  auto& belt = Widget(canvas, "parachute_belt", {0, 380}, {300, 60});
  auto* beltImage = belt.AddComponent<eng::Image>();
  beltImage->color = {0.05f, 0.06f, 0.08f, 0.45f};
  beltImage->raycastTarget = false;
  director->parachute_belt = &belt;
  auto& inventory = Widget(canvas, "vInvotory_object", {0, -460}, {600, 100});
  auto* inventoryImage = inventory.AddComponent<eng::Image>();
  inventoryImage->color = {0.05f, 0.06f, 0.08f, 0.5f};
  inventoryImage->raycastTarget = false;
  inventory.SetActive(false);
  director->vInvotory_object = &inventory;
  director->car_btn = &SimButton(canvas, "car_btn", {-800, 400}, "车", buttons, "Car");
  auto& health = Bar(canvas, "health_object", {0, -380});
  auto& stamina = Bar(canvas, "stamina_object", {0, -415});
  director->health_object = &health.Object();
  director->stamina_object = &stamina.Object();
  hud->healthSlider = &health;
  hud->staminaSlider = &stamina;
  director->camera = camera.GetComponent<eng::Camera>();
  director->kitItemManager_object = itemManager;

  auto& flash = Widget(canvas, "DamageFlash", {0, 0}, {1920, 1080});
  flash.AddComponent<eng::Image>()->raycastTarget = false;
  flash.GetComponent<eng::Image>()->color.a = 0;
  hud->damageImage = flash.GetComponent<eng::Image>();
  auto& fade = Label(canvas, "FadeText", {0, 200}, {900, 120}, "");
  fade.GetComponent<eng::Text>()->fontSize = 56;
  fade.SetActive(false);
  hud->fadeText = fade.GetComponent<eng::Text>();

  // The equipped weapon shows its shoot button.
  itemManager->onEquipWeapon.Subscribe({itemManager, "ShowShoot"}, [b = eng::ObjectRef(&shoot)](int) { b->SetActive(true); });
  itemManager->onUnequipWeapon.Subscribe({itemManager, "HideShoot"}, [b = eng::ObjectRef(&shoot)] { b->SetActive(false); });

  player.SetActive(false);
  return {&player};
}

}  // namespace content
