#pragma once
// An AI character's mind, beside its KitAIMotor and KitWeapon:
//  - roam: walk to random spots near itself (or near its leader, for companions); when the
//    zone hurts where it stands, head for a spot inside the zone; a spot it gets stuck on
//    the way to (behind a wall) is given up for another;
//  - chase: the nearest live character of the other faction within detectRange that it
//    can see (a clear ray from its eyes to the target's chest) becomes its target; it runs
//    at the target until within attackRange;
//  - attack: it faces the target and fires its weapon whenever the weapon can and the line
//    to the target is clear, with an accuracy spread, through the weapon's hit rule (the
//    same as the player's);
//  - dead: it stops, and leaves the scene leaveDelay seconds later.
// It looks for targets every thinkInterval seconds, not every frame. Each frame one table
// of states (States() in the source) says, for the state it is in, which state follows and
// what that state does.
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
  // A target it still sees is kept up to detectRange times this.
  float keepTargetShare = 1.2f;
  // A chase turns into an attack within attackRange times this, so the two do not flicker
  // at the range's edge.
  float attackEnterShare = 0.8f;
  // Roaming: the share of full speed it walks at (full speed while the zone hurts it), how
  // near a roam spot counts as reached, how long a spot is kept at most, how many tries a
  // safe spot gets in a frame, and the radius a companion keeps around its leader.
  float roamSpeedShare = 0.6f;
  float roamArriveDistance = 1.5f;
  float roamSpotSeconds = 12;
  int roamSpotTries = 12;
  float companionRoamRadius = 8;
  // Caught by the zone, it heads for spots within this share of the safe circle's radius.
  float safeSpotShare = 0.5f;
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
  // What a state sees in a frame: the live target, if any, and how far it is on the ground.
  struct Sight {
    KitCharacter* target = nullptr;
    float distance = 0;
  };
  struct StateRow {
    State state;
    State (KitAIController::*next)(const Sight&) const;
    void (KitAIController::*act)(const Sight&);
  };
  static const StateRow& Row(State s);

  State NextFromRoam(const Sight& s) const;
  State NextFromChase(const Sight& s) const;
  State NextFromAttack(const Sight& s) const;
  State StayDead(const Sight&) const { return State::Dead; }
  void ActRoam(const Sight&) { Roam(); }
  void ActChase(const Sight& s);
  void ActAttack(const Sight& s) { Attack(*s.target); }
  void ActDead(const Sight&) {}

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
