#pragma once
// QA's aim for the player (scenarios and the bot): while engaged, every frame it turns the
// follow camera onto the chest of the nearest live enemy and walks the character towards it
// until within `closeIn` units. The shots themselves stay the player's: "Shoot" fires through
// the weapon's hit rule along the camera's centre, as a thumb on the fire button would.
#include "KitAIMotor.h"
#include "engine/handle.h"
#include "engine/object.h"

// The live enemy nearest `at`, or null.
kit::KitAIMotor* NearestLiveEnemy(const eng::Engine& engine, eng::Vec3 at);

class AimAssist : public eng::Component {
 public:
  bool engaged = false;
  float closeIn = 18;
  eng::Ref<kit::KitAIMotor> target;

  void Engage() { engaged = true; }
  void Disengage();
  kit::KitAIMotor* NearestEnemy() const;

  void OnUpdate() override;
  const eng::OperationTable* Operations() const override;
  void Publish(eng::PublishedValues& out) const override;
};
