/*
 * Flies the plane forward frame by frame in one routine until the jump, which a second routine
 * carries out. The two share isFreefall: the jump sets it, and the flight loop ends at its next
 * check.
 */
#include "match/PlaneController.h"

#include "engine/engine.h"
#include "engine/published.h"
#include "input/HandlerSimulation.h"
#include "match/DescentMath.h"

void PlaneController::OnStart() { StartRoutine(MoveForward()); }

void PlaneController::StartFreefall() { StartRoutine(StartFreefalled()); }

const eng::OperationTable* PlaneController::Operations() const {
  static const eng::OperationTable table{eng::Op("StartFreefall", &PlaneController::StartFreefall)};
  return &table;
}

eng::Routine PlaneController::MoveForward() {
  eng::Log::Info(std::string("free") + descent::TrueFalse(isFreefall));
  while (!isFreefall) {
    eng::Transform& t = plane->GetTransform();
    t.Translate({0, 0, speed * GetEngine().DeltaTime()}, eng::Space::Self);
    float z = t.LocalPosition().z;
    if (zMin < z && z < zMax) freefall_btn->SetActive(true);
    // The flight is expected to run towards smaller local z: with the defaults the button shows
    // between 300 and 200, and reaching 200 forces the jump.
    if (t.LocalPosition().z <= zMin) {
      freefall_btn->SetActive(false);
      StartFreefall();
      co_return;
    }
    co_await eng::NextFrame();
  }
}

eng::Routine PlaneController::StartFreefalled() {
  isFreefall = true;
  freefall_btn->SetActive(false);
  mapKorpus->SetActive(false);
  indicatorObject->SetActive(true);
  // An object under an inactive parent is inactive too, so the indicator is detached before
  // planeController goes off.
  indicatorObject->GetTransform().SetParent(nullptr);
  planeController->SetActive(false);
  co_await eng::WaitSeconds(0.5);
  HandlerSimulation::Instance->SetDownState("Cancel");
}

void PlaneController::OnUpdate() {
  if (indicatorObject->ActiveSelf()) freefall_btn->SetActive(false);
}

void PlaneController::Publish(eng::PublishedValues& out) const {
  out.Flag("isFreefall", isFreefall);
  if (auto* p = plane.Get()) out.Number("planeZ", p->GetTransform().LocalPosition().z);
}
