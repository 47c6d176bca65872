#pragma once
// The match's weapons and the one hit rule every shooter uses, player and AI alike.
//
// A weapon's figures come from the data asset "KitWeapons" (the match's own list; the
// armory's catalogue is a different thing):
//   {"weapons": [{"id": 1, "name": "Rifle", "damage": 25, "fireInterval": 0.12,
//                 "range": 120, "clip": 30, "reloadTime": 2, "spread": 2.5, "reserve": 600}, ...]}
// The list is read once per engine. A figure of the wrong type or out of range is an error
// naming the asset, the entry, the field and the value, and keeps its default; an entry
// without a usable id (a whole number from 1) is skipped with an error. The bounds: damage 0
// to 100000, fireInterval 0.01 to 60 s, range 0.1 to 10000, clip 1 to 10000, reloadTime 0 to
// 60 s, spread 0 to 89 degrees, reserve 0 to 1000000 rounds (left out: a reserve without end,
// as the AI's weapons have). An unknown id leaves the weapon unable to fire, with one error.
//
// A shot: only with a round in the clip, not reloading, and the fire interval passed since
// the last shot (game time). It takes a round, casts a ray up to the weapon's range from
// just outside the shooter's own body, and a hit on a live character of the other faction
// deals the weapon's damage. An empty clip reloads over the reload time, from the rounds the
// weapon carries beyond its clip (the reserve); with none left there is nothing to reload.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KitCharacter.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/modules/audio.h"
#include "engine/resources.h"
#include "engine/modules/physics.h"
#include "engine/ui.h"

namespace eng {
class Engine;
}  // namespace eng

namespace kit {

// The side of a character: AI characters carry theirs; any other character is the player's.
KitFaction FactionOf(const KitCharacter& character);

struct KitWeaponData {
  int id = 0;
  std::string name;
  float damage = 20;
  float fireInterval = 0.2f;  // seconds between shots
  float range = 100;
  int clip = 30;
  float reloadTime = 2;
  float spread = 2;  // degrees off the aim, at most, when not aiming
  int reserve = -1;  // rounds carried beyond the clip when equipped; -1: without end
};

// The weapons of the asset, read once and shared; null (with an error) when it is missing or
// malformed.
std::shared_ptr<const std::vector<KitWeaponData>> LoadWeapons(const eng::Resources& resources, const std::string& asset);

// What a shot's ray ran into.
struct KitShot {
  bool fired = false;             // a round left the weapon
  bool hit = false;               // the ray hit a collider
  eng::RaycastHit rayHit;
  KitCharacter* target = nullptr; // the character it damaged, if any
};

// The nearest collider along the ray, ignoring the shooter's own body (the ray starts just
// outside it). Ground, characters and vehicles stop a shot.
bool CastFromShooter(eng::Engine& engine, const eng::SceneObject& shooter, eng::Vec3 origin, eng::Vec3 direction,
                     float range, eng::RaycastHit& hit);
// The character a hit belongs to: on the collider's object or above it.
KitCharacter* CharacterOf(const eng::RaycastHit& hit);
// The direction turned by a random angle of at most `degrees`.
eng::Vec3 Spread(eng::Engine& engine, eng::Vec3 direction, float degrees);

class KitWeapon : public eng::Component {
 public:
  std::string weaponsAsset = "KitWeapons";
  int weaponId = 0;          // 0: none until equipped
  eng::Ref<eng::Text> ammoText;  // "clip / reserve" ("30 / 600"; "∞" without end), kept current; optional

  int ammo = 0;              // rounds in the clip
  int reserve = 0;           // rounds beyond the clip; -1: without end
  bool reloading = false;
  int shots = 0;
  int hits = 0;              // shots that hurt a character
  int kills = 0;             // characters its shots killed

  // A shot hurt a character: the character, and whether the shot killed it.
  eng::Event<KitCharacter&, bool> onHitCharacter;

  // Sounds, played on the AudioSource of the weapon's object when it has one: a shot is heard
  // as the far clip by a listener beyond farShotDistance.
  eng::ClipRef shotSound, shotFarSound, reloadSound, emptySound;
  float farShotDistance = 60;
  // A hit on a character (the hit marker) and a kill, on the same source; both optional.
  eng::ClipRef hitSound, killSound;
  // The clip of a shot's impact where the ray stopped, by what it hit (null: none).
  std::function<eng::ClipRef(const eng::RaycastHit&)> impactSound;

  // The last round fired, for what the window draws of it (flash, tracer, impact).
  struct Trace {
    uint64_t frame = 0;      // the engine frame it was fired in; 0: none yet
    eng::Vec3 to{0};         // where it hit, or the end of its range
    eng::Vec3 normal{0, 1, 0};
    bool hit = false;
    eng::ObjectRef hitObject;  // what it hit
  };
  const Trace& LastTrace() const { return trace_; }

  const KitWeaponData& Data() const { return data_; }
  bool Ready() const { return ready_; }
  // Takes the figures of that weapon and fills its clip; false (one error) when unknown.
  bool Equip(int id);
  bool CanFire() const;
  // One shot from `shooter` along the direction; see the header comment.
  KitShot Fire(KitCharacter& shooter, eng::Vec3 origin, eng::Vec3 direction, float spreadDegrees);
  // Starts reloading unless the clip is full, a reload runs or the reserve is empty.
  void Reload();

  void OnCreate() override;
  void OnUpdate() override;
  void Publish(eng::PublishedValues& out) const override;

 private:
  void ShowAmmo();
  KitWeaponData data_;
  Trace trace_;
  bool ready_ = false;
  double nextShot_ = 0, reloadDone_ = 0;
};

}  // namespace kit
