/*
 * Assembles the player under the plane: a physics body, the controllers that move it, two pivot
 * bodies, the inventory and a canvas of touch controls. Input takes two paths: the tap and hold
 * buttons write named presses into the shared InputSimulation, which the player's input holds as
 * its button source, while the stick and the look area are handed to that input directly. The same
 * widgets are also given by pointer to vInputUIController and KitHUD. The camera object must
 * already carry its KitCamera and eng::Camera, because both are fetched from it here. The root is
 * switched off last, once everything is connected.
 */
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
#include "hud.h"
#include "shell_templates.h"
#include "vehicle/MoveCamera.h"

namespace content {

namespace {

// A button that taps the named on-screen button when clicked.
eng::SceneObject& SimButton(eng::SceneObject& canvas, const std::string& name, const hud::Place& at,
                            const std::string& caption, const char* icon, const hud::ButtonArt& art,
                            InputSimulation& buttons, const std::string& buttonName, bool longPress = false) {
  auto& b = hud::RoundButton(canvas, name, at, caption, icon, art);
  // The listener outlives this call, so it keeps its own copy of the button's name and a Ref to
  // the input object, not references to the parameters.
  b.GetComponent<eng::Button>()->onClick.AddPersistentListener(
      [sim = eng::Ref<InputSimulation>(&buttons), buttonName, longPress] {
        if (longPress) sim->SetButtonDown_long(buttonName);
        else sim->SetButtonDown(buttonName);
      });
  return b;
}

// A button that holds the named on-screen button down until it is clicked again.
eng::SceneObject& HoldButton(eng::SceneObject& canvas, const std::string& name, const hud::Place& at,
                             const std::string& caption, const char* icon, const hud::ButtonArt& art,
                             InputSimulation& buttons, const std::string& buttonName) {
  auto& b = hud::RoundButton(canvas, name, at, caption, icon, art);
  b.GetComponent<eng::Button>()->onClick.AddPersistentListener([sim = eng::Ref<InputSimulation>(&buttons), buttonName] {
    // The held state is read from InputSimulation at the click and not remembered by the button.
    // If something else has released "Aim" meanwhile, the next click presses it again instead of
    // releasing it a second time.
    if (InputSimulation::GetButtonState(buttonName)) sim->SetButtonUp(buttonName);
    else sim->SetButtonDownStay(buttonName);
  });
  return b;
}

// A display bar from hud::Place: the player can't drag it, and its track lets touches through. It
// starts full at 100 of 100, set without notifying listeners, so building it doesn't count as a
// change of value.
eng::Slider& Bar(eng::SceneObject& canvas, const std::string& name, const hud::Place& at) {
  auto& o = Widget(canvas, name, hud::CentreOf(at), hud::SizeOf(at));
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
                        InputSimulation& buttons, const hud::HudArt& hudArt) {
  auto& player = e.CreateObject("Player", &plane);
  player.SetTag("Player");
  player.SetLayer(kit::kLayerCharacter);
  player.GetTransform().SetLocalPosition({0, -3, 0});
  auto* body = player.AddComponent<eng::Rigidbody>();
  body->SetMass(70);
  // Without this, contacts would tip the upright capsule over.
  body->SetFreezeRotation(true);
  auto* capsule = player.AddComponent<eng::CapsuleCollider>();
  capsule->SetRadius(0.35f);
  capsule->SetHeight(1.8f);
  // Half the height, so the capsule spans y 0 to 1.8 and the player's origin lies at the feet. The
  // pivots' heights below are measured from there too.
  capsule->SetCenter({0, 0.9f, 0});
  auto* input = player.AddComponent<MatchPlayerInput>();
  auto* motor = player.AddComponent<kit::KitMotor>();
  motor->zoneObjectName = CircleManager::kObjectName;
  auto* animator = player.AddComponent<eng::Animator>();
  auto* fall = player.AddComponent<vFreefallController>();
  auto* canopy = player.AddComponent<vParachuteController>();
  player.AddComponent<kit::KitBodyLook>()->outfit = kit::PlayerOutfit();
  // The input component is the meeting point: it gets the motor, animator, camera and button
  // source here, and the inventory, HUD, look area and stick as they are made further down.
  input->cc = motor;
  input->animator = animator;
  input->tpCamera = camera.GetComponent<kit::KitCamera>();
  input->buttonSource = &buttons;

  // The pivots collide with nothing, the player included.
  auto& fallPivot = e.CreateObject("freefallPivot", &player.GetTransform());
  fallPivot.SetLayer(kit::kLayerPivot);
  fallPivot.GetTransform().SetLocalPosition({0, 2, 0});
  auto* fallBody = fallPivot.AddComponent<eng::Rigidbody>();
  // Kinematic, so gravity and forces don't move the pivot; it goes along with the player it hangs
  // under.
  fallBody->SetKinematic(true);
  fallBody->SetFreezeRotation(true);
  fall->freefallPivot = fallBody;

  auto& canopyPivot = e.CreateObject("parachutePivot", &player.GetTransform());
  canopyPivot.SetLayer(kit::kLayerPivot);
  canopyPivot.GetTransform().SetLocalPosition({0, 3, 0});
  auto* canopyBody = canopyPivot.AddComponent<eng::Rigidbody>();
  canopyBody->SetKinematic(true);
  // Mass and drag have no effect while the body is kinematic; they count once it is released to
  // the physics.
  canopyBody->SetMass(1);
  canopyBody->SetDrag(0.1f);  // the canopy sinks at a few units a second
  canopyBody->SetFreezeRotation(true);
  canopy->parachutePivot = canopyBody;
  // A separate object between the pivot and the model: turning it leans the canopy without turning
  // the pivot's body. The model sits 1.5 above it, so 3 + 1.5 = 4.5 above the player's feet.
  auto& tilt = e.CreateObject("parachuteTilt", &canopyPivot.GetTransform());
  auto& canopyModel = e.CreateObject("Canopy", &tilt.GetTransform());
  canopyModel.SetLayer(kit::kLayerPivot);
  canopyModel.GetTransform().SetLocalPosition({0, 1.5f, 0});
  canopyModel.AddComponent<CanopyLook>();
  canopy->parachuteTilt = &tilt;

  auto& items = e.CreateObject("KitItemManager", &player.GetTransform());
  auto* itemManager = items.AddComponent<kit::KitItemManager>();
  // The component starts disabled, but its pointer is already handed out and its equip events are
  // subscribed to below.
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

  const hud::ButtonArt& art = hudArt.buttons;
  auto& movement = Widget(canvas, "movement_btn", hud::CentreOf(hud::kMoveStick), hud::SizeOf(hud::kMoveStick));
  // The touch area: a faint disc round the stick, wider than it so a thumb that slips still holds.
  auto* area = movement.AddComponent<eng::Image>();
  area->picture = hud::Disc({1, 1, 1, 0.05f}, {1, 1, 1, 0.12f});
  // The base and the handle share the touch area's centre, so the stick rests in the middle. The
  // Joystick sits on the 80-unit handle, inside the 200-unit base.
  auto& stickBase = Widget(movement, "anaglog_btn", {0, 0}, {200, 200});
  auto* baseImage = stickBase.AddComponent<eng::Image>();
  auto& handle = Widget(stickBase, "Handle", {0, 0}, {80, 80});
  hud::PaintStick(*baseImage, *handle.AddComponent<eng::Image>(), hudArt.sticks);
  auto* stick = handle.AddComponent<Joystick>();
  // Full deflection reads 1: the character, the canopy and the car all read the raw value.
  stick->sensitivityX = stick->sensitivityY = 1;
  input->moveStick = stick;

  director->anaglog_btn = &stickBase;
  director->movement_btn = &movement;
  // The unarmed button shares the fire button's slot (it is scaled to nothing while that shows).
  director->unarmed_btn = &hud::RoundButton(canvas, "unarmed_btn", hud::kFire, "拳", hud::icon::kUnarmed, art);
  auto& shoot = hud::RoundButton(canvas, "shoot_btn", hud::kFire, "射", hud::icon::kFire, art);
  shoot.GetComponent<eng::Button>()->onClick.AddPersistentListener(
      [sim = eng::Ref<InputSimulation>(&buttons)] { sim->SetButtonDown("Shoot"); });
  director->shoot_btn = &shoot;
  // Aiming and reloading belong to a held weapon: they show and hide with its fire button.
  auto& aim = HoldButton(shoot, "aim_btn", hud::kAim, "瞄", hud::icon::kAim, art, buttons, "Aim");
  auto& reload = SimButton(shoot, "reload_btn", hud::kReload, "换弹", hud::icon::kReload, art, buttons, "Reload");
  // hud places are measured from the screen's centre, but these two are children of the fire
  // button and so are placed from its centre. Subtracting that centre keeps them where the layout
  // means them to be. For example, with fire at (700, -300) and aim at (700, -100), aim's offset
  // becomes (0, 200). A further child of the fire button would need the same correction.
  for (auto* part : {&aim, &reload}) {
    auto& rt = static_cast<eng::RectTransform&>(part->GetTransform());
    rt.SetAnchoredPosition(rt.AnchoredPosition() - hud::CentreOf(hud::kFire));
  }
  auto& shoot2 = hud::RoundButton(canvas, "shoot_btn2", hud::kLeftFire, "射", hud::icon::kFire, art);
  // This second fire button doesn't tap "Shoot" through InputSimulation like the first; its
  // ButtonDownEvent holds the player's input directly.
  shoot2.AddComponent<ButtonDownEvent>()->input = input;
  director->shoot_btn2 = &shoot2;
  director->crouch_btn = &SimButton(canvas, "crouch_btn", hud::kCrouch, "蹲", hud::icon::kCrouch, art, buttons, "Crouch");
  director->sprint_btn = &SimButton(canvas, "sprint_btn", hud::kSprint, "跑", hud::icon::kSprint, art, buttons, "Sprint");
  director->jump_btn = &SimButton(canvas, "jump_btn", hud::kJump, "跳", hud::icon::kJump, art, buttons, "Jump");
  // The jump button lives outside the player because it is needed in flight, while the player and
  // its canvas are still inactive.
  director->freefall_btn = &jumpButton;
  director->parachute_btn =
      &SimButton(canvas, "parachute_btn", hud::kParachute, "伞", hud::icon::kParachute, art, buttons, "Parachute");
  director->dropdown_btn = &SimButton(canvas, "dropdown_btn", hud::kProne, "趴", hud::icon::kProne, art, buttons, "Crouch");
  // The final true selects the long press, so a click calls SetButtonDown_long and not the
  // ordinary tap.
  director->action_btn =
      &SimButton(canvas, "action_btn", hud::kAction, "动作", hud::icon::kAction, art, buttons, "Action", true);
  director->scope_btn = &HoldButton(canvas, "scope_btn", hud::kScope, "镜", hud::icon::kScope, art, buttons, "Scope");
  director->lockon_btn = &hud::RoundButton(canvas, "lockon_btn", hud::kLockOn, "锁", hud::icon::kLockOn, art);
  auto& belt = Widget(canvas, "parachute_belt", hud::CentreOf(hud::kParachuteBelt), hud::SizeOf(hud::kParachuteBelt));
  auto* beltImage = belt.AddComponent<eng::Image>();
  beltImage->color = {0.05f, 0.06f, 0.08f, 0.45f};
  // A backdrop only: with this on, it could catch touches meant for the controls in its place.
  beltImage->raycastTarget = false;
  director->parachute_belt = &belt;
  // The inventory strip draws only its slots, which the match fills (BuildInventoryStrip).
  auto& inventory = Widget(canvas, "vInvotory_object", hud::CentreOf(hud::kInventory), hud::SizeOf(hud::kInventory));
  inventory.SetActive(false);
  director->vInvotory_object = &inventory;
  director->car_btn = &SimButton(canvas, "car_btn", hud::kCar, "车", hud::icon::kCar, art, buttons, "Car");
  auto& health = Bar(canvas, "health_object", hud::kHealth);
  auto& stamina = Bar(canvas, "stamina_object", hud::kStamina);
  // Each bar is shared: the director gets its object, the HUD the slider on it that carries the
  // value.
  director->health_object = &health.Object();
  director->stamina_object = &stamina.Object();
  hud->healthSlider = &health;
  hud->staminaSlider = &stamina;
  director->camera = camera.GetComponent<eng::Camera>();
  director->kitItemManager_object = itemManager;

  auto& flash = Widget(canvas, "DamageFlash", {0, 0}, {1920, 1080});
  // The flash covers the whole 1920 x 1080 canvas, so as a touch target it could block the
  // controls. Its alpha starts at zero, which keeps it unseen until the HUD's damage image is
  // given some.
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

  // Switching off the root also stops everything under it, the canvas, pivots and inventory
  // included, so none of the controls show during the flight.
  player.SetActive(false);
  return {&player};
}

}  // namespace content
