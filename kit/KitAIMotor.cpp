#include "KitAIMotor.h"

#include <cmath>

#include "KitLayers.h"
#include "engine/engine.h"
#include "engine/published.h"

namespace kit {

void KitAIMotor::OnCreate() {
  auto& o = Object();
  if (o.Layer() == kLayerDefault) o.SetLayer(kLayerCharacter);
  auto* body = o.GetComponent<eng::Rigidbody>();
  if (!body) body = o.AddComponent<eng::Rigidbody>();
  body->SetKinematic(true);
  body->SetUseGravity(false);
  body_ = body;
  capsule_ = &EnsureCapsule();
}

void KitAIMotor::OnStart() {
  KitCharacter::OnStart();
  FollowGround();
}

const ZoneGuide* KitAIMotor::Guide() const { return dynamic_cast<const ZoneGuide*>(Zone()); }

bool KitAIMotor::InDanger() const {
  const DamageZone* zone = Zone();
  return zone && zone->Hurts(GetTransform().Position());
}

void KitAIMotor::Move(eng::Vec3 direction, float speedScale) {
  direction.y = 0;
  wanted_ = eng::math::Normalized(direction) * (moveSpeed * std::max(0.0f, speedScale));
}

void KitAIMotor::Face(eng::Vec3 point) {
  eng::Transform& t = GetTransform();
  eng::Vec3 d = point - t.Position();
  d.y = 0;
  if (glm::length(d) > 0.01f) t.SetRotation(eng::math::LookRotation(d));
}

bool KitAIMotor::Blocked(eng::Vec3 from, eng::Vec3 dir) const {
  auto& world = eng::PhysicsWorld::Of(GetEngine());
  return world.Raycast(from + eng::Vec3(0, maxStepUp, 0), dir, lookAhead, kGroundLayers);
}

void KitAIMotor::FollowGround() {
  eng::Transform& t = GetTransform();
  eng::Vec3 p = t.Position();
  // Standing where the last cast left it, the ground below is the same.
  if (groundFollowed_ && p == groundFollowedAt_) return;
  eng::RaycastHit hit;
  auto& world = eng::PhysicsWorld::Of(GetEngine());
  if (world.Raycast(p + eng::Vec3(0, groundCastHeight, 0), {0, -1, 0}, hit, groundCastLength, kGroundLayers))
    t.SetPosition({p.x, hit.point.y, p.z});
  groundFollowed_ = true;
  groundFollowedAt_ = t.Position();
}

void KitAIMotor::OnPhysicsStep() {
  if (isDead) return;
  float dt = GetEngine().DeltaTime();
  eng::Transform& t = GetTransform();
  eng::Vec3 step = wanted_;
  if (glm::length(step) > 0.001f) {
    eng::Vec3 dir = glm::normalize(step);
    // Around a wall: the first free way of a few turns aside, else stand.
    if (Blocked(t.Position(), dir)) {
      bool found = false;
      for (float turn : {50.0f, -50.0f, 100.0f, -100.0f}) {
        eng::Vec3 d = eng::math::AngleAxis(turn, {0, 1, 0}) * dir;
        if (!Blocked(t.Position(), d)) {
          dir = d;
          found = true;
          break;
        }
      }
      if (!found) dir = eng::Vec3(0);
    }
    velocity_ = dir * glm::length(step);
    t.SetPosition(t.Position() + velocity_ * dt);
    if (dir != eng::Vec3(0))
      t.SetRotation(eng::math::Slerp(t.Rotation(), eng::math::LookRotation(dir), eng::math::Clamp01(turnSpeed * dt)));
  } else {
    velocity_ = eng::Vec3(0);
  }
  FollowGround();
}

void KitAIMotor::OnUpdate() {
  if (isDead) return;
  double now = GetEngine().Time();
  if (now < nextZoneCheck_) return;
  nextZoneCheck_ = now + zoneCheckInterval;
  ApplyZoneDamage();
}

void KitAIMotor::OnDeath() {
  wanted_ = velocity_ = eng::Vec3(0);
  // A body on the ground stops no more shots.
  if (auto* c = capsule_.Get()) c->SetEnabled(false);
}

void KitAIMotor::Publish(eng::PublishedValues& out) const {
  KitCharacter::Publish(out);
  out.Flag("enemy", faction == KitFaction::Enemy);
}

}  // namespace kit
