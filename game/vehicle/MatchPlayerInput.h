#pragma once
// The match player's input: the kit's shooter input plus the car summon. On every frame the
// "Car" button counts as pressed (after the jump input, only while input is not locked and
// the character is not a ragdoll) a prompt offers a rewarded advert; its reward puts
// `carObject` 3 units left, 3 forward and 3 up of the player in world axes, upright and
// facing world forward. Summoning again moves the same car.
#include "KitShooterInput.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"

class MatchPlayerInput : public kit::KitShooterInput {
 public:
  static constexpr eng::Vec3 kSummonOffset{-3, 3, 3};
  static constexpr const char* kSummonTitle = "提示";
  static constexpr const char* kSummonText = "要观看广告来召唤载具吗？";

  eng::ObjectRef carObject;  // the summonable car, inactive until summoned

  // The prompt; its confirm asks the advert service for a rewarded video.
  void ShowSummonPrompt();
  // The video's reward.
  void PlaceSummonedCar();

 protected:
  void ExtraInputAfterJump() override;
};
