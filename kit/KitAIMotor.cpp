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

bool KitAIMotor::Blocked(eng::Vec3 from, eng::Vec3 dir, eng::Vec3& normal, float reach) const {
  auto& world = eng::PhysicsWorld::Of(GetEngine());
  eng::RaycastHit hit;
  if (!world.Raycast(from + eng::Vec3(0, maxStepUp, 0), dir, hit, reach > 0 ? reach : lookAhead, kGroundLayers))
    return false;
  normal = hit.normal;
  return true;
}

eng::Vec3 KitAIMotor::Steer(eng::Vec3 from, eng::Vec3 wanted) {
  double now = GetEngine().Time();
  // Between looks the last choice holds while the wish is about the same.
  if (now < nextSteer_ && glm::dot(wanted, steeredFor_) > 0.97f) return steered_;
  nextSteer_ = now + steerInterval;
  steeredFor_ = wanted;
  // Along a wall it keeps going a little while after the wall ends, so it rounds the end
  // instead of turning back into it.
  // While the wall it follows is still at hand it keeps following, so it goes round a
  // room's walls to the door rather than back into the corner it came from.
  eng::Vec3 beside{0};
  if (now < followUntil_ && Blocked(from, -wall_, beside, lookAhead * 2.5f)) followUntil_ = now + followTime;
  eng::Vec3 dir = now < followUntil_ ? follow_ : wanted;
  for (int turn = 0; turn < 4; ++turn) {
    eng::Vec3 normal{0};
    if (!Blocked(from, dir, normal)) {
      if (turn > 0) {
        follow_ = dir;
        followUntil_ = now + followTime;
      }
      return steered_ = dir;
    }
    // Along the wall it met, on the side it keeps (so the same hand stays on the wall, round
    // corners too), leaning a little off it.
    eng::Vec3 off(normal.x, 0, normal.z);
    off = glm::length(off) > 0.1f ? glm::normalize(off) : -dir;
    wall_ = off;
    dir = glm::normalize(glm::cross(eng::Vec3(0, 1, 0), off) * side_ + off * 0.1f);
  }
  return steered_ = eng::Vec3(0);
}

void KitAIMotor::WatchProgress(double now) {
  bool wants = glm::length(wanted_) > 0.001f;
  eng::Vec3 at = GetTransform().Position();
  if (!wants) {
    watchFrom_ = at;
    watchSince_ = now;
    stuck_ = false;
    return;
  }
  if (now - watchSince_ < stuckTime) return;
  // Less than a fifth of the way it meant to go: stuck; the other side may be open.
  float meant = glm::length(wanted_) * static_cast<float>(now - watchSince_);
  stuck_ = glm::length(eng::Vec3(at.x - watchFrom_.x, 0, at.z - watchFrom_.z)) < meant * 0.2f;
  if (stuck_) {
    side_ = -side_;
    nextSteer_ = followUntil_ = 0;
  }
  watchFrom_ = at;
  watchSince_ = now;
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
  WatchProgress(GetEngine().Time());
  if (glm::length(step) > 0.001f) {
    eng::Vec3 dir = Steer(t.Position(), glm::normalize(step));
    velocity_ = dir * glm::length(step);
    t.SetPosition(t.Position() + velocity_ * dt);
    if (dir != eng::Vec3(0)) {
      // The way it turns to changes only with the way it is steered (held between looks).
      if (dir != lookedAlong_) {
        lookedAlong_ = dir;
        lookRotation_ = eng::math::LookRotation(dir);
      }
      t.SetRotation(eng::math::Slerp(t.Rotation(), lookRotation_, eng::math::Clamp01(turnSpeed * dt)));
    }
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
