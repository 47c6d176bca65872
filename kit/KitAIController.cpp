/*
 * Runs a computer-controlled character as a small state machine. Every thinkInterval Think
 * refreshes target and targetSeen; each frame OnUpdate takes a Sight of the target, lets the
 * current state's row choose the next state, and runs that state's action at once. Actions steer
 * KitAIMotor and fire KitWeapon, both looked up in OnCreate, and the motor's death event ends the
 * loop.
 */
#include "KitAIController.h"

#include <cmath>

#include "KitCharacterGrid.h"
#include "engine/engine.h"
#include "engine/published.h"

namespace kit {

namespace {
eng::Vec3 Flat(eng::Vec3 v) { return {v.x, 0, v.z}; }
}  // namespace

void KitAIController::OnCreate() {
  motor_ = GetComponent<KitAIMotor>();
  weapon_ = GetComponent<KitWeapon>();
  if (auto* m = motor_.Get()) {
    // The callback checks a Ref rather than using this directly, so a death event after the
    // component is gone does nothing.
    eng::Ref<KitAIController> self(this);
    m->onDead.Subscribe({this, "OnDied"}, [self] {
      if (auto* c = self.Get()) c->OnDied();
    });
  }
}

void KitAIController::OnStart() {
  // Spread the thinking of many characters over the frames.
  nextThink_ = GetEngine().Time() + GetEngine().GetRandom().Range(0.0f, thinkInterval);
}

eng::Vec3 KitAIController::Eye() const { return GetTransform().Position() + eng::Vec3(0, eyeHeight, 0); }

bool KitAIController::CanSee(const KitCharacter& other) const {
  eng::Vec3 to = other.GetTransform().Position() + eng::Vec3(0, chestHeight, 0);
  eng::Vec3 d = to - Eye();
  float dist = glm::length(d);
  if (dist < 0.01f) return true;
  eng::RaycastHit hit;
  // No hit at all counts as a clear view. The half unit beyond the chest lets the ray reach the
  // target's body.
  if (!CastFromShooter(GetEngine(), Object(), Eye(), d, dist + 0.5f, hit)) return true;
  return CharacterOf(hit) == &other;
}

KitCharacter* KitAIController::FindTarget() const {
  const KitAIMotor& self = motor_.Checked();
  KitCharacter* best = nullptr;
  float bestDistance = detectRange;
  eng::Vec3 at = GetTransform().Position();
  for (KitCharacter* c : KitCharacterGrid::Of(GetEngine()).Near(at, detectRange)) {
    if (c == &self || c->isDead || FactionOf(*c) == self.faction) continue;
    float d = glm::length(c->GetTransform().Position() - at);
    // Distance first, so the ray is cast only for a character no farther than the best so far.
    if (d > bestDistance || !CanSee(*c)) continue;
    best = c;
    bestDistance = d;
  }
  return best;
}

const KitAIController::StateRow& KitAIController::Row(State s) {
  using C = KitAIController;
  static const StateRow rows[] = {
      {State::Roam, &C::NextFromRoam, &C::ActRoam},
      {State::Chase, &C::NextFromChase, &C::ActChase},
      {State::Attack, &C::NextFromAttack, &C::ActAttack},
      {State::Dead, &C::StayDead, &C::ActDead},
  };
  for (const StateRow& row : rows)
    if (row.state == s) return row;
  return rows[0];
}

void KitAIController::OnUpdate() {
  KitAIMotor& motor = motor_.Checked();
  if (state == State::Dead || motor.isDead) return;
  if (GetEngine().Time() >= nextThink_) {
    nextThink_ = GetEngine().Time() + thinkInterval;
    Think();
  }
  Sight sight;
  sight.target = target.Get();
  // A dead target counts as none at once, without waiting for the next Think to drop it.
  if (sight.target && sight.target->isDead) sight.target = nullptr;
  if (sight.target) sight.distance = glm::length(Flat(sight.target->GetTransform().Position() - GetTransform().Position()));
  state = (this->*Row(state).next)(sight);
  (this->*Row(state).act)(sight);
}

KitAIController::State KitAIController::NextFromRoam(const Sight& s) const { return s.target ? State::Chase : State::Roam; }

KitAIController::State KitAIController::NextFromChase(const Sight& s) const {
  if (!s.target) return State::Roam;
  // Entry is nearer than exit, which stops flickering at the edge: with range 20 and a share of
  // 0.8, attack starts at 16 and ends beyond 20.
  return s.distance <= attackRange * attackEnterShare && targetSeen ? State::Attack : State::Chase;
}

KitAIController::State KitAIController::NextFromAttack(const Sight& s) const {
  if (!s.target) return State::Roam;
  return s.distance > attackRange || !targetSeen ? State::Chase : State::Attack;
}

void KitAIController::ActChase(const Sight& s) {
  // The target is set here: the transitions give Chase only when there is one.
  motor_.Checked().Move(Flat(s.target->GetTransform().Position() - GetTransform().Position()));
}

void KitAIController::Think() {
  KitCharacter* current = target.Get();
  if (current && !current->isDead && glm::length(current->GetTransform().Position() - GetTransform().Position()) <=
                                         detectRange * keepTargetShare) {
    targetSeen = CanSee(*current);
    if (targetSeen) return;
  }
  // A target lost from sight or out of range is replaced only if another is found; a living one is
  // otherwise kept, and the chase goes on to its present position.
  KitCharacter* found = FindTarget();
  if (found) {
    target = found;
    targetSeen = true;
    // Changed before this frame's transition, so a close target can be attacked in the same frame.
    if (state == State::Roam) state = State::Chase;
  } else if (!current || current->isDead) {
    target.Reset();
    targetSeen = false;
  }
}

void KitAIController::Attack(KitCharacter& t) {
  KitAIMotor& motor = motor_.Checked();
  motor.Stop();
  motor.Face(t.GetTransform().Position());
  KitWeapon* weapon = weapon_.Get();
  if (!weapon || !weapon->CanFire()) {
    if (weapon && weapon->ammo <= 0) weapon->Reload();
    return;
  }
  // Only with a clear line: no shots into a trunk or a wall the target went behind.
  if (!CanSee(t)) {
    // Sends the next frame back to Chase, unless a Think sees the target again first.
    targetSeen = false;
    return;
  }
  eng::Vec3 aim = t.GetTransform().Position() + eng::Vec3(0, chestHeight, 0) - Eye();
  weapon->Fire(motor, Eye(), aim, accuracySpread);
}

void KitAIController::Roam() {
  KitAIMotor& motor = motor_.Checked();
  eng::Vec3 at = GetTransform().Position();
  bool danger = motor.InDanger();
  // A spot chosen while safe is dropped once the zone hurts here, and one it is stuck on
  // the way to (behind a wall) is given up.
  if (!hasRoamPoint_ || GetEngine().Time() >= roamUntil_ || glm::length(Flat(roamPoint_ - at)) < roamArriveDistance ||
      (danger && !pickedInDanger_) || motor.Stuck())
    PickRoamPoint();
  motor.Move(Flat(roamPoint_ - at), danger ? 1.0f : roamSpeedShare);
}

void KitAIController::PickRoamPoint() {
  KitAIMotor& motor = motor_.Checked();
  eng::Random& random = GetEngine().GetRandom();
  eng::Vec3 at = GetTransform().Position();
  eng::Vec3 centre = leader ? leader->Position() : at;
  float radius = leader ? std::min(roamRadius, companionRoamRadius) : roamRadius;
  const ZoneGuide* guide = motor.Guide();
  // Remembered so that Roam does not drop this spot every frame while the character is still
  // walking out of the zone.
  pickedInDanger_ = motor.InDanger();
  if (guide && pickedInDanger_) {
    // Somewhere well inside the safe circle.
    eng::Vec2 c = guide->SafeCentre();
    centre = {c.x, at.y, c.y};
    radius = guide->SafeRadius() * safeSpotShare;
  }
  const DamageZone* zone = motor.Zone();
  bool safe = false;
  // The last spot tried stays in roamPoint_ even if none was safe.
  for (int attempt = 0; attempt < roamSpotTries && !safe; ++attempt) {
    float angle = random.Range(0.0f, 360.0f) * eng::math::kDeg2Rad;
    // The square root spreads spots evenly over the circle: a random value of 0.25 gives half the
    // radius, and that inner circle holds a quarter of the area.
    float r = radius * std::sqrt(random.Value());
    roamPoint_ = centre + eng::Vec3(std::cos(angle) * r, 0, std::sin(angle) * r);
    safe = !zone || !zone->Hurts(roamPoint_);
  }
  // Caught outside with no safe spot found: try again on the next frame.
  hasRoamPoint_ = safe || !pickedInDanger_;
  roamUntil_ = GetEngine().Time() + roamSpotSeconds;
}

void KitAIController::OnDied() {
  // OnUpdate does nothing from here on; the object itself stays until leaveDelay has passed.
  state = State::Dead;
  target.Reset();
  if (auto* m = motor_.Get()) m->Stop();
  GetEngine().Destroy(Object(), leaveDelay);
}

void KitAIController::Publish(eng::PublishedValues& out) const {
  out.Number("state", static_cast<int>(state));
  out.Flag("hasTarget", static_cast<bool>(target));
}

}  // namespace kit
