/*
 * Poses the car's shell and its dust. The first call collects the wheel colliders and makes a
 * fixed pool of lines; every call then eases the lean, stamps new puffs into the pool when they
 * are due and redraws the puffs from their age.
 */
#include "vehicle/CarLook.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"

namespace {
// The pool is used as a ring. Four grounded wheels fill it in four rounds, so at 0.07 s a round a
// slot can be reused after 0.28 s, before kDustLife is over.
constexpr size_t kDustPuffs = 16;
}

void CarLook::OnCreate() {
  radius = 3;
  centre = eng::Vec3(0);
  fullDistance = 90;
}

int CarLook::DustAlive(double time) const {
  int n = 0;
  for (const Dust& d : dust_)
    if (time - d.born < kDustLife) ++n;
  return n;
}

void CarLook::Pose(const eng::PoseContext& context) {
  eng::Engine& e = GetEngine();
  if (!built_) {
    built_ = true;
    for (eng::WheelCollider* w : Object().GetComponentsInChildren<eng::WheelCollider>(true)) wheels_.push_back(w);
    for (size_t i = 0; i < kDustPuffs; ++i) {
      auto& o = e.CreateObject("Dust", &GetTransform());
      auto* line = o.AddComponent<eng::LineRenderer>();
      line->SetPositionCount(0);
      dust_.push_back({line});
    }
  }
  auto* body = GetComponent<eng::Rigidbody>();
  eng::Vec3 velocity = body ? body->Velocity() : eng::Vec3(0);
  // Height is left out, so falling alone raises no dust.
  float speed = glm::length(eng::Vec3(velocity.x, 0, velocity.z));
  // Leaning out of the turn: the sideways pull is the speed times the turning rate.
  float turn = body ? body->AngularVelocity().y : 0;
  float forward = glm::dot(velocity, GetTransform().Forward());
  // At 10 units a second forward and 1 radian a second of turn this gives about 4.6 degrees; twice
  // the speed gives 9.2, cut to maxLeanDegrees. Reversing flips the sign.
  float wanted = std::clamp(0.08f * forward * turn * eng::math::kRad2Deg / 10, -maxLeanDegrees, maxLeanDegrees);
  // The exponential makes the easing independent of the frame rate; a zero delta jumps straight to
  // the goal.
  float k = context.delta > 0 ? 1 - std::exp(-6 * context.delta) : 1;
  lean_ += (wanted - lean_) * k;
  if (auto* s = shell.Get()) s->SetLocalRotation(eng::math::Euler(0, 0, lean_));

  // Dust behind each grounded wheel.
  double now = context.time;
  if (speed > dustSpeed && now - lastPuff_ >= dustInterval) {
    lastPuff_ = now;
    for (auto& ref : wheels_) {
      eng::WheelCollider* w = ref.Get();
      if (!w || !w->IsGrounded()) continue;
      eng::Vec3 at;
      eng::Quat q;
      w->GetWorldPose(at, q);
      Dust& d = dust_[next_];
      next_ = (next_ + 1) % dust_.size();
      d.born = now;
      d.at = at - eng::Vec3(0, w->radius * 0.8f, 0) - velocity * 0.05f;
    }
  }
  float strength = std::clamp((speed - dustSpeed) / 10, 0.3f, 1.0f);
  for (Dust& d : dust_) {
    eng::LineRenderer* line = d.line.Get();
    if (!line) continue;
    float a = static_cast<float>(now - d.born) / kDustLife;
    // Slots not used yet were born at -99, so they drop out here as too old.
    if (a < 0 || a >= 1) {
      line->SetPositionCount(0);
      continue;
    }
    line->SetPositions({d.at, d.at + eng::Vec3(0, 0.25f + 0.9f * a, 0)});
    line->startWidth = 0.5f + 1.4f * a;
    line->endWidth = 0.3f + 1.8f * a;
    line->startColor = {0.66f, 0.57f, 0.43f, 0.55f * (1 - a) * strength};
    line->endColor = {0.72f, 0.65f, 0.52f, 0.25f * (1 - a) * strength};
  }
}
