#pragma once
// Health and damage of a character, the player's or an AI's. Death is raised once; damage
// after it is ignored. The zone rule: while the game's damage zone says a character's
// position hurts, it loses poisonCircleDamage x damageScaledMultiplier each time the rule
// is applied (the motor applies it as the last step of every physics step).
#include <string>

#include "KitBehaviour.h"
#include "KitDamage.h"
#include "KitSeams.h"
#include "engine/event.h"
#include "engine/handle.h"

namespace eng {
class CapsuleCollider;
}

namespace kit {

// The player and companions against the enemies.
enum class KitFaction { Ally, Enemy };

class KitCharacter : public KitBehaviour {
 public:
  float maxHealth = 100;
  float currentHealth = 100;
  float poisonCircleDamage = 0;
  float damageScaledMultiplier = 1;
  // The scene object whose DamageZone component this character obeys; empty: none.
  std::string zoneObjectName;
  bool isDead = false;
  // The name the player is shown (a kill notice); empty: the object's name.
  std::string displayName;
  const std::string& ShownName() const;

  eng::Event<const KitDamage&> onReceiveDamage;
  eng::Event<> onDead;

  // Subtracts the damage (never below 0), raises onReceiveDamage, and onDead the first time
  // health reaches 0. Ignored once dead, and for a negative or non-finite value.
  virtual void TakeDamage(const KitDamage& damage);
  // Health back to full and alive again (a new round in tests and tools).
  void ResetHealth();
  // The side it fights on: the player's, unless a kind of character carries its own.
  virtual KitFaction Faction() const { return KitFaction::Ally; }

  void OnStart() override;
  void Publish(eng::PublishedValues& out) const override;

 protected:
  // The zone's verdict on this character's position; applies the zone's damage.
  void ApplyZoneDamage();
  // Called once, right after onDead is raised; the motor turns the body into a ragdoll.
  virtual void OnDeath() {}
  const DamageZone* Zone() const;
  // The character's capsule on its own object: the one there, else a standing one of the
  // kit's size (radius 0.35, height 1.8, foot at the object's origin).
  eng::CapsuleCollider& EnsureCapsule();

 private:
  eng::Ref<eng::Component> zone_;
  const DamageZone* zoneRule_ = nullptr;  // zone_ as the rule it offers, while zone_ lives
};

}  // namespace kit
