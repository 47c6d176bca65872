#pragma once
// An AI character's mind, beside its KitAIMotor and KitWeapon:
//  - roam: walk to random spots near itself (or near its leader, for companions); when the
//    zone hurts where it stands, head for a spot inside the zone;
//  - chase: the nearest live character of the other faction within detectRange that it
//    can see (a clear ray from its eyes to the target's chest) becomes its target; it runs
//    at the target until within attackRange;
//  - attack: it faces the target and fires its weapon whenever the weapon can, with an
//    accuracy spread, through the weapon's hit rule (the same as the player's);
//  - dead: it stops, and leaves the scene leaveDelay seconds later.
// It looks for targets every thinkInterval seconds, not every frame.
#include "KitAIMotor.h"
#include "KitWeapon.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"

namespace kit {

class KitAIController : public eng::Component {
 public:
  enum class State { Roam, Chase, Attack, Dead };

  float detectRange = 35;
  float attackRange = 25;
  float accuracySpread = 1.5f;  // degrees
  float thinkInterval = 0.3f;
  float roamRadius = 25;
  float leaveDelay = 3;
  float eyeHeight = 1.5f;
  float chestHeight = 1.2f;
  eng::Ref<eng::Transform> leader;  // companions stay around it

  State state = State::Roam;
  eng::Ref<KitCharacter> target;
  bool targetSeen = false;

  // Whether the character can see that point from its eyes (nothing of the ground layers,
  // and no other character, in between).
  bool CanSee(const KitCharacter& other) const;
  // The nearest visible live character of the other faction within detectRange, or null.
  KitCharacter* FindTarget() const;

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void Publish(eng::PublishedValues& out) const override;

 private:
  void Think();
  void Roam();
  void PickRoamPoint();
  void Attack(KitCharacter& t);
  void OnDied();
  eng::Vec3 Eye() const;
  eng::Ref<KitAIMotor> motor_;
  eng::Ref<KitWeapon> weapon_;
  eng::Vec3 roamPoint_{0};
  bool hasRoamPoint_ = false;
  bool pickedInDanger_ = false;
  double nextThink_ = 0, roamUntil_ = 0;
};

}  // namespace kit
