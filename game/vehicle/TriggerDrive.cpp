#include "vehicle/TriggerDrive.h"

#include "KitCharacter.h"
#include "engine/engine.h"
#include "engine/published.h"
#include "input/InputSimulation.h"
#include "input/Joystick.h"
#include "match/CircleManager.h"
#include "match/DetectionRotate.h"
#include "match/MapCamera.h"
#include "vehicle/VehicleController.h"

namespace {
constexpr const char* kPlayerTag = "Player";
}

bool TriggerDrive::IsPlayer(const eng::Collider& other) {
  const eng::Rigidbody* body = other.AttachedRigidbody();
  const eng::SceneObject& o = body ? body->Object() : other.Object();
  return o.CompareTag(kPlayerTag);
}

void TriggerDrive::OnStart() {
  car->SetEnabled(false);
  // A standing car holds still on a slope.
  car->Park();
  carCamera->SetActive(false);
  carCanvas->SetActive(false);
}

void TriggerDrive::OnTriggerEnter(eng::Collider& other) {
  if (!IsPlayer(other)) return;
  drive_btn->SetActive(true);
  canDrive = true;
}

void TriggerDrive::OnTriggerStay(eng::Collider& other) {
  if (!IsPlayer(other)) return;
  // A player already taken into another car by the same press stays there.
  if (!player->ActiveInHierarchy()) return;
  if (InputSimulation::GetButtonState("Action") && canDrive) {
    StartDrive();
    drive_btn->SetActive(false);
  }
}

void TriggerDrive::OnTriggerExit(eng::Collider& other) {
  if (!IsPlayer(other)) return;
  drive_btn->SetActive(false);
  canDrive = false;
}

void TriggerDrive::StartDrive() {
  car->SetEnabled(true);
  player->SetActive(false);
  tpCamera->SetActive(false);
  carCamera->SetActive(true);
  carCanvas->SetActive(true);
  driving_ = true;
  DetectionRotate::SetDetectionObject(&*carCamera);
  MapCamera::SetTargetObject(&car->GetTransform());
  eng::Require<eng::BoxCollider>(GetTransform()).SetEnabled(false);
  FollowInZone(car->GetTransform());
  tpCameraStartPos = tpCamera->GetTransform().Position();
  carCamera->GetTransform().SetPosition(tpCameraStartPos);
}

void TriggerDrive::EndDrive() {
  if (!driving_) return;
  driving_ = false;
  drive_btn->SetActive(false);
  car->SetEnabled(false);
  // Nothing keeps pushing an empty car: the last throttle goes with the driver.
  car->Park();
  // The controls go away under a thumb that may still hold the car's stick: let go of it,
  // or the next drive starts on that throttle.
  if (auto* stick = car->joystick.Get()) {
    eng::PointerEventData none;
    stick->OnPointerUp(none);
  }
  player->SetActive(true);
  player->GetTransform().SetPosition(car->GetTransform().Position() + kExitOffset);
  tpCamera->SetActive(true);
  carCamera->SetActive(false);
  carCanvas->SetActive(false);
  DetectionRotate::SetDetectionObject(&*tpCamera);
  MapCamera::SetTargetObject(&player->GetTransform());
  eng::Require<eng::BoxCollider>(GetTransform()).SetEnabled(true);
  FollowInZone(player->GetTransform());
}

void TriggerDrive::FollowInZone(eng::Transform& followed) {
  if (auto* zone = CircleManager::Instance.Get())
    zone->SetPlayer(&followed);
  else
    eng::Log::Warning("TriggerDrive: no CircleManager, the zone and the maps do not follow " + followed.Object().Name());
}

void TriggerDrive::OnPhysicsStep() {
  if (driving_) HurtDriverOutsideZone();
}

void TriggerDrive::HurtDriverOutsideZone() {
  auto* driver = player->GetComponent<kit::KitCharacter>();
  const CircleManager* zone = CircleManager::Instance.Get();
  if (!driver || !zone || driver->isDead || !zone->Hurts(car->GetTransform().Position())) return;
  kit::KitDamage d;
  d.damageValue = driver->poisonCircleDamage * driver->damageScaledMultiplier;
  d.hitReaction = false;
  d.damageType = "Zone";
  driver->TakeDamage(d);
  // A driver who dies gets out, so the death plays out on foot.
  if (driver->isDead) EndDrive();
}

void TriggerDrive::Publish(eng::PublishedValues& out) const {
  out.Flag("canDrive", canDrive);
  out.Flag("driving", driving_);
}
