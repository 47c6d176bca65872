/*
 * Reads weapon figures from a JSON asset and fires them as ray casts. Equip picks an entry by id
 * and fills the clip. Fire checks the timer, spreads the direction, casts past the shooter's own
 * body and damages a living character of another faction. Reload only starts a timer; OnUpdate
 * completes it by moving rounds out of the reserve. Both timers are points in engine time, and
 * changes to the ammunition end in ShowAmmo so that the text follows.
 */
#include "KitWeapon.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "KitAIMotor.h"
#include "KitAssetEntry.h"
#include "KitItemManager.h"
#include "KitLayers.h"
#include "engine/engine.h"
#include "engine/json.h"
#include "engine/published.h"

namespace kit {

namespace {

// The stated bounds of the list's figures.
constexpr double kMaxDamage = 100000, kMinFireInterval = 0.01, kMaxSeconds = 60, kMinRange = 0.1, kMaxRange = 10000,
                 kMaxSpread = 89;
constexpr int kMaxClip = 10000, kMaxReserve = 1000000;

// The pivot layer is left out, so shots pass through the descent's pivots.
constexpr eng::LayerMask kShotLayers = kGroundLayers | eng::LayerBit(kLayerCharacter) | eng::LayerBit(kLayerVehicle);

// One entry of the list: a refused figure keeps its default; an entry without a usable id is
// skipped.
std::optional<KitWeaponData> ReadWeapon(const std::string& asset, size_t index, const nlohmann::json& w) {
  KitAssetEntry entry(asset, "entry " + std::to_string(index), w);
  if (!entry.IsObject()) {
    entry.Error(eng::JsonSnippet(w) + " is not an object; skipped");
    return std::nullopt;
  }
  KitWeaponData d;
  // Ids start at 1, which leaves 0 free to mean no weapon in OnCreate.
  if (!entry.Integer("id", d.id, 1, INT32_MAX, true)) return std::nullopt;
  entry.Text("name", d.name);
  entry.Float("damage", d.damage, 0, kMaxDamage);
  entry.Float("fireInterval", d.fireInterval, kMinFireInterval, kMaxSeconds);
  entry.Float("range", d.range, kMinRange, kMaxRange);
  entry.Integer("clip", d.clip, 1, kMaxClip);
  entry.Float("reloadTime", d.reloadTime, 0, kMaxSeconds);
  entry.Float("spread", d.spread, 0, kMaxSpread);
  // The list cannot state a negative reserve, the value that Reload and OnUpdate treat as endless.
  entry.Integer("reserve", d.reserve, 0, kMaxReserve);
  return d;
}

}  // namespace

KitFaction FactionOf(const KitCharacter& character) { return character.Faction(); }

// A malformed asset gives null, while a list whose entries are all skipped gives an empty vector;
// Equip reports both as a weapon not found.
std::shared_ptr<const std::vector<KitWeaponData>> LoadWeapons(const eng::Resources& resources, const std::string& asset) {
  return resources.Decoded<std::vector<KitWeaponData>>(asset, [&](const nlohmann::json* data)
                                                           -> std::shared_ptr<const std::vector<KitWeaponData>> {
    if (!data || !data->is_object() || !data->contains("weapons") || !(*data)["weapons"].is_array()) {
      eng::Log::Error("weapons asset " + asset + " is missing or malformed");
      return nullptr;
    }
    auto out = std::make_shared<std::vector<KitWeaponData>>();
    const nlohmann::json& list = (*data)["weapons"];
    for (size_t i = 0; i < list.size(); ++i)
      if (auto d = ReadWeapon(asset, i, list[i])) out->push_back(std::move(*d));
    return out;
  });
}

namespace {

// Where the ray is inside the upright cylinder around the capsule, a little wider and taller
// than it: [enter, exit] along it, or false when it misses.
bool ThroughCapsule(const eng::CapsuleCollider& capsule, eng::Vec3 origin, eng::Vec3 dir, float& enter, float& exit) {
  constexpr float kMargin = 0.02f;
  eng::Vec3 centre = capsule.GetTransform().TransformPoint(capsule.Center());
  return eng::RayCylinderSpan({origin, dir}, centre, capsule.Radius() + kMargin, capsule.Height() * 0.5f + kMargin, enter,
                              exit);
}

}  // namespace

// Casts in up to two pieces around the shooter's capsule. With a range of 100 and a capsule
// spanning 3 to 3.7 along the ray, the first cast covers 0 to 3 and the second starts at 3.7 with
// 96.3 left. A hit 10 into the second is reported as 13.7, the distance from the origin. A zero
// direction or a range not above 0 hits nothing.
bool CastFromShooter(eng::Engine& engine, const eng::SceneObject& shooter, eng::Vec3 origin, eng::Vec3 direction,
                     float range, eng::RaycastHit& hit) {
  eng::Vec3 dir = eng::math::Normalized(direction);
  if (dir == eng::Vec3(0) || !(range > 0)) return false;
  auto& world = eng::PhysicsWorld::Of(engine);
  // The stretch of the ray inside the shooter's own body is skipped: what lies before it
  // (a wall between the camera and the player) still stops the shot.
  float enter = 0, exit = 0;
  auto* capsule = shooter.GetComponent<eng::CapsuleCollider>();
  if (!capsule || !ThroughCapsule(*capsule, origin, dir, enter, exit))
    return world.Raycast(origin, dir, hit, range, kShotLayers);
  if (enter > 0 && world.Raycast(origin, dir, hit, std::min(enter, range), kShotLayers)) return true;
  // An exit behind the origin counts as 0, which leaves the full range to cast.
  float start = std::max(0.0f, exit);
  if (start >= range) return false;
  if (!world.Raycast(origin + dir * start, dir, hit, range - start, kShotLayers)) return false;
  hit.distance += start;
  return true;
}

// A collider on a child object still leads to the character above it.
KitCharacter* CharacterOf(const eng::RaycastHit& hit) {
  if (!hit.collider) return nullptr;
  return hit.collider->Object().GetComponentInParent<KitCharacter>();
}

// The square root spreads shots about evenly over the cone's cross-section instead of bunching
// them in the middle: with 4 degrees, a random value of 0.25 tilts by 2.
eng::Vec3 Spread(eng::Engine& engine, eng::Vec3 direction, float degrees) {
  if (degrees <= 0) return direction;
  eng::Random& random = engine.GetRandom();
  // A random tilt within the cone, about a random axis across the direction.
  float tilt = degrees * std::sqrt(random.Value());
  float turn = random.Range(0.0f, 360.0f);
  eng::Vec3 dir = eng::math::Normalized(direction);
  // Close to vertical the cross product with world up shrinks towards zero and has no usable
  // direction, so a fixed side is taken.
  eng::Vec3 side = std::abs(dir.y) < 0.99f ? glm::normalize(glm::cross(dir, eng::Vec3(0, 1, 0))) : eng::Vec3(1, 0, 0);
  eng::Vec3 axis = eng::math::AngleAxis(turn, dir) * side;
  return eng::math::AngleAxis(tilt, axis) * dir;
}

void KitWeapon::OnCreate() {
  // On an item manager's object the weapon follows what it equips.
  if (auto* items = GetComponent<KitItemManager>()) {
    // The handler holds a Ref instead of the bare pointer, so an event raised after the weapon is
    // gone does nothing.
    eng::Ref<KitWeapon> self(this);
    items->onEquipWeapon.Subscribe({this, "Equip"}, [self](int id) {
      if (auto* w = self.Get()) w->Equip(id);
    });
  }
  if (weaponId != 0) Equip(weaponId);
}

bool KitWeapon::Equip(int id) {
  weaponId = id;
  // Cleared before the lookup: with an unknown id the weapon can neither fire nor reload, though
  // weaponId keeps the id asked for.
  ready_ = false;
  reloading = false;
  if (auto weapons = LoadWeapons(GetEngine().GetResources(), weaponsAsset)) {
    for (const auto& w : *weapons) {
      if (w.id != id) continue;
      data_ = w;
      ready_ = true;
      ammo = w.clip;
      reserve = w.reserve;
      // The new weapon may fire at once, whatever wait the former one had left.
      nextShot_ = 0;
      ShowAmmo();
      return true;
    }
  }
  eng::Log::Error("KitWeapon on '" + Object().Name() + "': no weapon " + std::to_string(id) + " in " + weaponsAsset);
  ammo = 0;
  reserve = 0;
  ShowAmmo();
  return false;
}

bool KitWeapon::CanFire() const {
  return ready_ && !reloading && ammo > 0 && GetEngine().Time() >= nextShot_;
}

KitShot KitWeapon::Fire(KitCharacter& shooter, eng::Vec3 origin, eng::Vec3 direction, float spreadDegrees) {
  KitShot shot;
  if (ready_ && !reloading && ammo <= 0) {
    // A held trigger on an empty weapon clicks at the fire rate, not every frame.
    if (GetEngine().Time() >= nextShot_) {
      eng::PlayOneShotOn(*this, emptySound);
      nextShot_ = GetEngine().Time() + data_.fireInterval;
    }
    // This only starts the timer, even with a reload time of 0. Ammo is still 0 at the check
    // below, so the call returns a shot that was not fired.
    Reload();
  }
  if (!CanFire()) return shot;
  eng::Engine& engine = GetEngine();
  shot.fired = true;
  eng::ClipRef sound = shotSound;
  if (auto* listener = eng::AudioSystem::Of(engine).Listener(); listener && shotFarSound &&
      glm::length(listener->GetTransform().Position() - GetTransform().Position()) > farShotDistance)
    sound = shotFarSound;
  eng::PlayOneShotOn(*this, sound);
  --ammo;
  ++shots;
  nextShot_ = engine.Time() + data_.fireInterval;
  eng::Vec3 dir = Spread(engine, direction, spreadDegrees);
  shot.hit = CastFromShooter(engine, shooter.Object(), origin, dir, data_.range, shot.rayHit);
  trace_.frame = engine.FrameCount();
  trace_.hit = shot.hit;
  trace_.to = shot.hit ? shot.rayHit.point : origin + dir * data_.range;
  // A miss ends at full range, where there is no surface, so its normal faces back along the shot.
  trace_.normal = shot.hit ? shot.rayHit.normal : -dir;
  trace_.hitObject = shot.hit && shot.rayHit.collider ? &shot.rayHit.collider->Object() : nullptr;
  if (shot.hit) {
    KitCharacter* target = CharacterOf(shot.rayHit);
    // A teammate, a dead character or the shooter stops the shot without damage, and without the
    // impact sound, which is kept for hits on things that are not characters.
    if (target && target != &shooter && !target->isDead && FactionOf(*target) != FactionOf(shooter)) {
      KitDamage d;
      d.damageValue = data_.damage;
      d.sender = &shooter.Object();
      d.damageType = "Bullet";
      target->TakeDamage(d);
      shot.target = target;
      ++hits;
      // The target was alive at the check above, so isDead here means that this shot killed it.
      if (target->isDead) ++kills;
      eng::PlayOneShotOn(*this, target->isDead ? killSound : hitSound);
      onHitCharacter.Raise(*target, target->isDead);
    } else if (!target && impactSound) {
      eng::AudioSystem::Of(engine).PlayClipAtPoint(impactSound(shot.rayHit), shot.rayHit.point, 0.7f);
    }
  }
  // The last round starts the reload at once, without waiting for another pull of the trigger.
  if (ammo <= 0) Reload();
  ShowAmmo();
  return shot;
}

void KitWeapon::Reload() {
  // Only a reserve of exactly 0 refuses here; a negative one passes.
  if (!ready_ || reloading || ammo >= data_.clip || reserve == 0) return;
  reloading = true;
  reloadDone_ = GetEngine().Time() + data_.reloadTime;
  eng::PlayOneShotOn(*this, reloadSound);
  ShowAmmo();
}

void KitWeapon::OnUpdate() {
  if (reloading && GetEngine().Time() >= reloadDone_) {
    reloading = false;
    int wanted = data_.clip - ammo;
    // With a clip of 30, 12 rounds left and 10 in reserve, 18 are wanted and 10 taken, giving 22
    // and 0. A negative reserve gives all 18 and stays as it is.
    int taken = reserve < 0 ? wanted : std::min(wanted, reserve);
    ammo += taken;
    if (reserve >= 0) reserve -= taken;
    ShowAmmo();
  }
}

void KitWeapon::ShowAmmo() {
  if (auto* t = ammoText.Get()) t->text = std::to_string(ammo) + " / " + (reserve < 0 ? "∞" : std::to_string(reserve));
}

void KitWeapon::Publish(eng::PublishedValues& out) const {
  out.Number("ammo", ammo);
  out.Number("reserve", reserve);
  out.Flag("reloading", reloading);
  out.Number("shots", shots);
  out.Number("kills", kills);
}

}  // namespace kit
