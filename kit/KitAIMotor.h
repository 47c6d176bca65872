#pragma once
// An AI character's body: a kinematic capsule that its controller steers over the ground.
// Each physics step it moves along the wanted direction and follows the ground by a
// downward cast (none while it stands where the last one left it). A few times a second it looks ahead through the ground layers (trunks,
// rocks, walls); when that is blocked it walks along what blocks it, always with the wall on
// the same hand (round corners too) while the wall is at hand and a little past its end,
// and when it has hardly moved
// for a while although it wants to, it counts as stuck and changes hands. On every frame,
// but at most once per second of game time, it applies the zone rule (KitCharacter). Dead,
// it stops and its capsule no longer stops shots.
#include "KitCharacter.h"
#include "KitWeapon.h"
#include "engine/math.h"
#include "engine/modules/physics.h"

namespace kit {

// What the zone offers AI beyond the damage rule: where it is safe, to head for.
class ZoneGuide {
 public:
  virtual ~ZoneGuide() = default;
  // The safe circle's centre on the ground (world x, z) and its radius.
  virtual eng::Vec2 SafeCentre() const = 0;
  virtual float SafeRadius() const = 0;
};

class KitAIMotor : public KitCharacter {
 public:
  KitAIMotor() { poisonCircleDamage = 0.5f; }

  KitFaction faction = KitFaction::Enemy;
  float moveSpeed = 3.5f;
  float turnSpeed = 8;          // share of a turn done per second
  float groundCastHeight = 3;   // the ground cast starts this far above the feet
  float groundCastLength = 60;
  float maxStepUp = 1.2f;       // higher ground ahead counts as a wall
  float lookAhead = 1.2f;       // how far ahead a wall turns the character aside
  float steerInterval = 0.08f;  // seconds of game time between sweeps ahead
  float stuckTime = 1.5f;       // this long with little progress counts as stuck
  float followTime = 0.8f;      // seconds it keeps along a wall after the wall ends
  float zoneCheckInterval = 1;  // seconds of game time between zone checks

  // Walks along the flat direction (zero stops), at moveSpeed times `speedScale`.
  void Move(eng::Vec3 direction, float speedScale = 1);
  void Stop() { Move({0, 0, 0}); }
  // Turns to face the point (flat), at once.
  void Face(eng::Vec3 point);
  eng::Vec3 Velocity() const { return velocity_; }
  using KitCharacter::Zone;
  const ZoneGuide* Guide() const;
  // The zone's verdict on this character's position now (false without a zone).
  bool InDanger() const;
  // It wanted to move but has hardly moved over the last stuckTime seconds.
  bool Stuck() const { return stuck_; }

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnPhysicsStep() override;
  void Publish(eng::PublishedValues& out) const override;
  KitFaction Faction() const override { return faction; }

 protected:
  void OnDeath() override;

 private:
  // Whether the ground layers block the way ahead within `reach` (0: lookAhead), and the
  // normal of what blocks it.
  bool Blocked(eng::Vec3 from, eng::Vec3 dir, eng::Vec3& normal, float reach = 0) const;
  // The way to go for a wanted direction: it, or along the wall in the way, or none.
  eng::Vec3 Steer(eng::Vec3 from, eng::Vec3 wanted);
  void WatchProgress(double now);
  void FollowGround();
  eng::Ref<eng::Rigidbody> body_;
  eng::Ref<eng::CapsuleCollider> capsule_;
  eng::Vec3 wanted_{0};
  eng::Vec3 velocity_{0};
  bool groundFollowed_ = false;
  eng::Vec3 groundFollowedAt_{0};  // where the last ground cast left the character
  double nextZoneCheck_ = 0;
  // Steering: the last way chosen and for which wanted direction, when to look again, the
  // way along a wall and the wall's normal while following it, the hand it keeps on the
  // wall (+1 or -1), and the progress watch.
  eng::Vec3 steered_{0}, steeredFor_{0}, follow_{0}, wall_{0};
  double nextSteer_ = 0, followUntil_ = 0;
  float side_ = 1;
  eng::Vec3 lookedAlong_{0};  // the last steered direction turned towards, and its rotation
  eng::Quat lookRotation_{1, 0, 0, 0};
  eng::Vec3 watchFrom_{0};
  double watchSince_ = 0;
  bool stuck_ = false;
};

}  // namespace kit
