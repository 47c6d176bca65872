#pragma once
// An AI character's body: a kinematic capsule that its controller steers over the ground.
// Each physics step it moves along the wanted direction, turning aside when the ground
// layers block the way ahead, and follows the ground by a downward cast (none while it
// stands where the last one left it). On every frame, but at most once per second of game
// time, it applies the zone rule (KitCharacter). Dead, it stops and its capsule no longer
// stops shots.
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

  void OnCreate() override;
  void OnStart() override;
  void OnUpdate() override;
  void OnPhysicsStep() override;
  void Publish(eng::PublishedValues& out) const override;

 protected:
  void OnDeath() override;

 private:
  bool Blocked(eng::Vec3 from, eng::Vec3 dir) const;
  void FollowGround();
  eng::Ref<eng::Rigidbody> body_;
  eng::Ref<eng::CapsuleCollider> capsule_;
  eng::Vec3 wanted_{0};
  eng::Vec3 velocity_{0};
  bool groundFollowed_ = false;
  eng::Vec3 groundFollowedAt_{0};  // where the last ground cast left the character
  double nextZoneCheck_ = 0;
};

}  // namespace kit
