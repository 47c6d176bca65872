#include "vehicle/MatchPlayerInput.h"

#include "engine/engine.h"
#include "engine/modules/physics.h"
#include "shell/PromptManager.h"
#include "tovik/ADSDK.h"

void MatchPlayerInput::ExtraInputAfterJump() {
  if (ButtonPressed("Car")) ShowSummonPrompt();
}

void MatchPlayerInput::ShowSummonPrompt() {
  // The reward may come after the match is gone: then the handle fails and nothing moves.
  eng::Ref<MatchPlayerInput> self(this);
  PromptManager::SetPrompt(kSummonTitle, kSummonText, true, nullptr, [self] {
    Tovik::ADParam::ADSDK::Instance->Reward([self] { self->PlaceSummonedCar(); });
  });
}

void MatchPlayerInput::PlaceSummonedCar() {
  eng::SceneObject& car = *carObject;
  car.SetActive(true);
  car.GetTransform().SetPositionAndRotation(GetTransform().Position() + kSummonOffset, eng::math::Identity());
  // A car summoned again arrives at rest, not with the speed it had where it was.
  if (auto* body = car.GetComponent<eng::Rigidbody>()) {
    body->SetVelocity(eng::Vec3(0));
    body->SetAngularVelocity(eng::Vec3(0));
  }
}
