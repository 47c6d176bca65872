/*
 * Keeps a character's health and turns hits into events. Hits meet in TakeDamage, including the
 * zone's, which ApplyZoneDamage builds from the rule that OnStart found. isDead gates both until
 * ResetHealth clears it.
 */
#include "KitCharacter.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/modules/physics.h"
#include "engine/published.h"

namespace kit {

const std::string& KitCharacter::ShownName() const { return displayName.empty() ? Object().Name() : displayName; }

void KitCharacter::TakeDamage(const KitDamage& damage) {
  if (isDead || !std::isfinite(damage.damageValue) || damage.damageValue < 0) return;
  currentHealth = std::max(0.0f, currentHealth - damage.damageValue);
  onReceiveDamage.Raise(damage);
  // Health and isDead are read after the listeners ran, so a listener that deals the fatal hit
  // itself does not cause a second death.
  if (currentHealth <= 0 && !isDead) {
    isDead = true;
    OnDeath();
    onDead.Raise();
  }
}

void KitCharacter::ResetHealth() {
  isDead = false;
  currentHealth = maxHealth;
}

void KitCharacter::OnStart() {
  // The zone object may be built after the character; it is looked up once, here.
  if (zoneObjectName.empty()) return;
  if (eng::SceneObject* o = GetEngine().FindAnyByName(zoneObjectName))
    for (const auto& c : o->Components())
      if (auto* zone = dynamic_cast<DamageZone*>(c.get())) {
        zone_ = c.get();
        zoneRule_ = zone;
      }
}

// zoneRule_ is a raw pointer into the component, so the zone_ handle is asked first and a
// destroyed zone reads as none.
const DamageZone* KitCharacter::Zone() const { return zone_.Get() ? zoneRule_ : nullptr; }

void KitCharacter::ApplyZoneDamage() {
  if (isDead) return;
  const DamageZone* zone = Zone();
  if (!zone || !zone->Hurts(GetTransform().Position())) return;
  KitDamage d;
  // A full helping per call, not scaled by time: 2 x 1.5 takes 3 health each step.
  d.damageValue = poisonCircleDamage * damageScaledMultiplier;
  d.hitReaction = false;
  d.damageType = "Zone";
  TakeDamage(d);
}

void KitCharacter::Publish(eng::PublishedValues& out) const {
  out.Number("currentHealth", currentHealth);
  out.Flag("isDead", isDead);
}

}  // namespace kit

namespace kit {

eng::CapsuleCollider& KitCharacter::EnsureCapsule() {
  auto& o = Object();
  if (auto* capsule = o.GetComponent<eng::CapsuleCollider>()) return *capsule;
  auto* capsule = o.AddComponent<eng::CapsuleCollider>();
  capsule->SetRadius(0.35f);
  capsule->SetHeight(1.8f);
  capsule->SetCenter({0, 0.9f, 0});
  return *capsule;
}

}  // namespace kit
