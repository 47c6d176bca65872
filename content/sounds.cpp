/*
 * Builds the game's sounds from synthesiser parameters and wires them to the objects that play
 * them. A table of recipes, put together from a few layer helpers, is turned into named clips in
 * the engine's audio module, and the Give functions then fetch those clips by name and store them
 * on components beside one or more audio sources. Each Give function registers the clips before
 * its first lookup, so they can be called in any order. Looping sounds get a source to themselves,
 * while one-shots share the source on the object itself. Sounds that depend on a surface are
 * stored as callbacks that choose a clip at the moment of the hit or step.
 */
#include "sounds.h"

#include "KitCharacterSounds.h"
#include "KitLayers.h"
#include "KitWeapon.h"
#include "vehicle/VehicleSounds.h"
#include "engine/modules/physics.h"
#include "match/PlaneSounds.h"
#include "match/ZoneSounds.h"
#include "shell/GameApp.h"
#include "tovik/Treasure.h"
#include "engine/modules/audio.h"
#include "engine/modules/synth.h"
#include "shell/SoundVolume.h"
#include "shell_templates.h"

namespace content {
namespace {

using eng::synth::Filter;
using eng::synth::Layer;
using eng::synth::Recipe;
using eng::synth::Wave;

// A burst of filtered noise: the body of shots, impacts and steps.
Layer Burst(float start, float duration, float gain, float decay, Filter filter, float cutoff, float cutoffEnd = 0,
            float q = 0.707f) {
  // The 1 ms attack keeps the start sharp, so the character of a burst comes from its decay and
  // filter: 0.004 gives the crack of the near shot, 0.12 the long boom of the far one.
  return {.wave = Wave::Noise, .start = start, .duration = duration, .gain = gain, .attack = 0.001f, .decay = decay,
          .release = 0.01f, .filter = filter, .cutoff = cutoff, .cutoffEnd = cutoffEnd, .resonance = q};
}

// A tone with a glide and a decay: thumps, clicks, chimes.
Layer Tone(Wave wave, float start, float duration, float gain, float frequency, float frequencyEnd, float decay,
           float attack = 0.002f) {
  return {.wave = wave, .start = start, .duration = duration, .gain = gain, .frequency = frequency,
          .frequencyEnd = frequencyEnd, .attack = attack, .decay = decay, .release = 0.02f};
}

// A held tone for loops: no envelope, an optional wobble and filter.
Layer Hum(Wave wave, float gain, float frequency, float tremoloRate = 0, float tremoloDepth = 0,
          Filter filter = Filter::None, float cutoff = 1000) {
  // The duration of 100 outlasts the loops in the table, which run 1 to 3 seconds, so a hum never
  // stops before the loop point. Zero attack and release matter for the same reason: a fade at
  // either end would be heard as a dip on every repeat.
  return {.wave = wave, .duration = 100, .gain = gain, .frequency = frequency, .attack = 0, .release = 0,
          .tremoloRate = tremoloRate, .tremoloDepth = tremoloDepth, .filter = filter, .cutoff = cutoff};
}

// The recipes in the table carry different seeds, 11 to 40; give a new clip an unused one to keep
// that so.
Recipe Clip(float length, std::vector<Layer> layers, uint32_t seed, bool loop = false) {
  return {.length = length, .layers = std::move(layers), .loop = loop, .seed = seed};
}

// Notes of a sting: one tone a note, each `step` seconds after the last.
std::vector<Layer> Notes(Wave wave, std::initializer_list<float> hz, float step, float hold, float gain) {
  // Start times add up from zero. The treasure sting has four notes with step 0.12 and hold 0.5:
  // they start at 0, 0.12, 0.24 and 0.36, overlap, and the last ends at 0.86, inside the clip's
  // 1.0 second. Allow for that sum when changing the step, the hold or the number of notes.
  std::vector<Layer> out;
  float t = 0;
  for (float f : hz) {
    // The decay follows the hold, so longer notes also ring longer: a hold of 0.5 decays over 0.3.
    out.push_back(Tone(wave, t, hold, gain, f, 0, hold * 0.6f, 0.01f));
    t += step;
  }
  return out;
}

}  // namespace

// Builds the whole table anew on each call. The names are the keys the Give functions look up, so
// a sound they use must have its entry here under the same constant.
std::vector<std::pair<std::string, Recipe>> SoundRecipes() {
  const Filter LP = Filter::Lowpass, HP = Filter::Highpass, BP = Filter::Bandpass;
  // Layers start at their own offsets within a clip: the reload is two clacks because its second
  // pair begins at 0.45 and 0.47. In the plane's loop the pitches fit whole cycles into its 2
  // seconds, 55 Hz making 110 and 110.5 Hz making 221, so the waves meet at the seam; keep this
  // when changing its length or pitch.
  return {
      // The rifle close by: a crack, a bright burst and a low thump; far away only the dull boom.
      {sounds::kShotNear, Clip(0.45f, {Burst(0, 0.02f, 1.0f, 0.004f, HP, 2500),
                                       Burst(0, 0.35f, 0.9f, 0.05f, LP, 6000, 600),
                                       Tone(Wave::Sine, 0, 0.25f, 0.8f, 140, 45, 0.06f, 0.001f)}, 11)},
      {sounds::kShotFar, Clip(0.8f, {Burst(0, 0.7f, 0.8f, 0.12f, LP, 900, 250),
                                     Tone(Wave::Sine, 0, 0.5f, 0.5f, 80, 40, 0.15f, 0.004f)}, 12)},
      {sounds::kReload, Clip(0.7f, {Burst(0, 0.05f, 0.5f, 0.01f, BP, 3000, 0, 4),
                                    Tone(Wave::Square, 0.02f, 0.04f, 0.15f, 900, 600, 0.01f),
                                    Burst(0.45f, 0.06f, 0.6f, 0.012f, BP, 2200, 0, 5),
                                    Tone(Wave::Square, 0.47f, 0.05f, 0.2f, 700, 400, 0.012f)}, 13)},
      {sounds::kEmpty, Clip(0.08f, {Burst(0, 0.03f, 0.5f, 0.004f, BP, 4000, 0, 6),
                                    Tone(Wave::Triangle, 0, 0.05f, 0.3f, 1800, 1200, 0.008f)}, 14)},
      {sounds::kImpactGround, Clip(0.25f, {Burst(0, 0.2f, 0.6f, 0.03f, LP, 1500, 300)}, 15)},
      {sounds::kImpactWood, Clip(0.25f, {Burst(0, 0.1f, 0.4f, 0.015f, BP, 900, 0, 3),
                                         Tone(Wave::Triangle, 0, 0.2f, 0.4f, 320, 260, 0.04f)}, 16)},
      {sounds::kImpactStone, Clip(0.2f, {Burst(0, 0.15f, 0.6f, 0.01f, HP, 1800),
                                         Tone(Wave::Sine, 0, 0.1f, 0.2f, 1300, 900, 0.01f)}, 17)},
      {sounds::kImpactMetal, Clip(0.5f, {Burst(0, 0.03f, 0.4f, 0.005f, HP, 3000),
                                         Tone(Wave::Sine, 0, 0.45f, 0.35f, 2100, 2050, 0.12f),
                                         Tone(Wave::Sine, 0, 0.45f, 0.25f, 3370, 3300, 0.08f)}, 18)},
      {sounds::kStepGrass, Clip(0.16f, {Burst(0, 0.15f, 0.35f, 0.04f, HP, 1200, 3000)}, 19)},
      {sounds::kStepSand, Clip(0.18f, {Burst(0, 0.17f, 0.35f, 0.05f, BP, 2500, 1500, 1.2f)}, 20)},
      {sounds::kStepWood, Clip(0.14f, {Tone(Wave::Triangle, 0, 0.12f, 0.4f, 180, 140, 0.03f),
                                       Burst(0, 0.05f, 0.2f, 0.01f, BP, 1500, 0, 2)}, 21)},
      {sounds::kLand, Clip(0.35f, {Tone(Wave::Sine, 0, 0.3f, 0.7f, 90, 40, 0.08f),
                                   Burst(0, 0.3f, 0.5f, 0.06f, LP, 1200, 300)}, 22)},
      {sounds::kJump, Clip(0.2f, {Burst(0, 0.15f, 0.3f, 0.04f, BP, 1200, 2500, 1.5f)}, 23)},
      // Loops: the plane's propellers, the air rushing past, the canopy's cloth, the car.
      {sounds::kPlaneDrone, Clip(2, {Hum(Wave::Saw, 0.35f, 55, 0, 0, LP, 400), Hum(Wave::Saw, 0.25f, 110.5f, 18, 0.4f, LP, 700),
                                     Hum(Wave::Noise, 0.15f, 0, 0, 0, LP, 500)}, 24, true)},
      {sounds::kWind, Clip(3, {Hum(Wave::Noise, 0.6f, 0, 0.37f, 0.5f, BP, 700), Hum(Wave::Noise, 0.3f, 0, 1.3f, 0.3f, HP, 3000)},
                           25, true)},
      {sounds::kCanopyOpen, Clip(0.6f, {Burst(0, 0.08f, 1.0f, 0.02f, LP, 4000, 800),
                                        Burst(0.05f, 0.5f, 0.5f, 0.12f, BP, 500, 250, 1.2f)}, 26)},
      {sounds::kCanopyFlap, Clip(1, {Hum(Wave::Noise, 0.5f, 0, 8, 0.8f, LP, 600)}, 27, true)},
      {sounds::kCarEngine, Clip(1, {Hum(Wave::Saw, 0.4f, 60, 30, 0.5f, LP, 500), Hum(Wave::Square, 0.15f, 120, 0, 0, LP, 800),
                                    Hum(Wave::Noise, 0.1f, 0, 30, 0.6f, LP, 300)}, 28, true)},
      {sounds::kCarSkid, Clip(1, {Hum(Wave::Noise, 0.5f, 0, 5, 0.2f, BP, 1800), Hum(Wave::Sine, 0.2f, 1100, 7, 0.3f)}, 29, true)},
      {sounds::kCarDoor, Clip(0.4f, {Tone(Wave::Sine, 0, 0.3f, 0.7f, 110, 60, 0.05f), Burst(0, 0.2f, 0.5f, 0.03f, LP, 2500, 500),
                                     Burst(0.08f, 0.05f, 0.3f, 0.01f, BP, 3000, 0, 4)}, 30)},
      {sounds::kZoneTick, Clip(0.1f, {Tone(Wave::Sine, 0, 0.09f, 0.5f, 1760, 0, 0.02f, 0.001f)}, 31)},
      {sounds::kZoneWarning, Clip(1.4f, {Tone(Wave::Square, 0, 0.6f, 0.25f, 440, 880, 0.5f, 0.02f),
                                         Tone(Wave::Square, 0.7f, 0.6f, 0.25f, 440, 880, 0.5f, 0.02f)}, 32)},
      {sounds::kPlayerHit, Clip(0.3f, {Tone(Wave::Sine, 0, 0.25f, 0.6f, 200, 70, 0.06f), Burst(0, 0.15f, 0.4f, 0.03f, LP, 1500)},
                                33)},
      {sounds::kHitMarker, Clip(0.08f, {Tone(Wave::Triangle, 0, 0.07f, 0.4f, 2600, 2400, 0.015f, 0.001f)}, 34)},
      {sounds::kKillConfirm, Clip(0.35f, {Tone(Wave::Triangle, 0, 0.12f, 0.4f, 1320, 0, 0.05f), Tone(Wave::Triangle, 0.1f, 0.25f, 0.4f, 1980, 0, 0.08f)},
                                  35)},
      {sounds::kClick, Clip(0.06f, {Tone(Wave::Sine, 0, 0.05f, 0.5f, 1400, 700, 0.01f, 0.001f),
                                    Burst(0, 0.01f, 0.2f, 0.002f, HP, 4000)}, 36)},
      {sounds::kCoins, Clip(0.5f, {Tone(Wave::Sine, 0, 0.2f, 0.35f, 1568, 0, 0.06f), Tone(Wave::Sine, 0.08f, 0.4f, 0.35f, 2093, 0, 0.1f)},
                            37)},
      {sounds::kTreasure, Clip(1.0f, Notes(Wave::Triangle, {784, 988, 1175, 1568}, 0.12f, 0.5f, 0.35f), 38)},
      {sounds::kVictory, Clip(1.6f, Notes(Wave::Square, {523, 659, 784, 1047}, 0.18f, 0.9f, 0.2f), 39)},
      {sounds::kDefeat, Clip(1.6f, Notes(Wave::Triangle, {392, 370, 349, 262}, 0.3f, 0.8f, 0.35f), 40)},
  };
}

// Adds a source on every call without looking for one already there. The reference returned is to
// the object's own component, so it must not be kept longer than the object.
eng::AudioSource& AddSoundSource(eng::SceneObject& object, float minDistance, float maxDistance) {
  auto* source = object.AddComponent<eng::AudioSource>();
  source->minDistance = minDistance;
  source->maxDistance = maxDistance;
  return *source;
}

// Being flat, this source needs no distances: it sounds the same wherever the listener stands.
eng::AudioSource& AddInterfaceSource(eng::SceneObject& object) {
  auto* source = object.AddComponent<eng::AudioSource>();
  source->spatial = false;
  source->group = eng::AudioGroup::Interface;
  return *source;
}

// Fills in the weapon's firing and handling clips. The hit marker, kill confirm and impact sounds
// are left alone here; GivePlayerSounds sets those for the player's weapon.
void GiveWeaponSounds(kit::KitWeapon& weapon) {
  RegisterSounds(weapon.GetEngine());
  auto& audio = eng::AudioSystem::Of(weapon.GetEngine());
  // Shots carry: full level within 5 m, and a fight 200 m away is still heard, faintly.
  AddSoundSource(weapon.Object(), 5, 800);
  weapon.shotSound = audio.Clip(sounds::kShotNear);
  weapon.shotFarSound = audio.Clip(sounds::kShotFar);
  weapon.reloadSound = audio.Clip(sounds::kReload);
  weapon.emptySound = audio.Clip(sounds::kEmpty);
}

void AddClickSound(eng::SceneObject& button) {
  RegisterSounds(button.GetEngine());
  AddInterfaceSource(button).clip = eng::AudioSystem::Of(button.GetEngine()).Clip(sounds::kClick);
  button.AddComponent<UIClickSound>();
}

eng::SceneObject& AddSoundVolumeSlider(eng::SceneObject& parent, eng::Vec2 position) {
  // The object takes the setting's key as its name, so renaming one renames the other.
  auto& o = Widget(parent, kSoundVolumeKey, position, {420, 40});
  o.AddComponent<eng::Image>()->color = {0.3f, 0.3f, 0.35f, 1};
  o.AddComponent<eng::Slider>();
  o.AddComponent<SoundVolumeSlider>();
  // Beside it, not under it: a slider without children is drawn as its value's bar.
  Label(parent, "SoundVolumeLabel", position + eng::Vec2(0, 50), {420, 50}, "音量");
  return o;
}

namespace {

// A child object carrying a source of its own (a second loop beside the object's one-shots).
eng::AudioSource& ChildSource(eng::SceneObject& parent, const std::string& name, float minDistance, float maxDistance) {
  // Parented to the object, so the source moves with it. A source holds one clip, which is why a
  // loop that must sound together with another needs its own child.
  auto& o = parent.GetEngine().CreateObject(name, &parent.GetTransform());
  return AddSoundSource(o, minDistance, maxDistance);
}

// Matches any part of the name, and case counts: "Tree" fits "PineTree2" but not "pinetree2".
bool NameHas(const eng::SceneObject& o, std::initializer_list<const char*> words) {
  for (const char* w : words)
    if (o.Name().find(w) != std::string::npos) return true;
  return false;
}

// Below this height the island's ground is beach.
constexpr float kSandHeight = 2.5f;

}  // namespace

// Expects the weapon to get its shot and reload clips separately, through GiveWeaponSounds.
// Footsteps come from GiveBodySounds, and the player's extra clips are added to the component it
// returns.
void GivePlayerSounds(eng::SceneObject& player, kit::KitWeapon& weapon) {
  eng::Engine& e = player.GetEngine();
  RegisterSounds(e);
  auto& audio = eng::AudioSystem::Of(e);
  weapon.hitSound = audio.Clip(sounds::kHitMarker);
  weapon.killSound = audio.Clip(sounds::kKillConfirm);
  // The clips are looked up once here and captured, so an impact costs a few name tests and no
  // search by clip name.
  weapon.impactSound = [ground = audio.Clip(sounds::kImpactGround), wood = audio.Clip(sounds::kImpactWood),
                        stone = audio.Clip(sounds::kImpactStone), metal = audio.Clip(sounds::kImpactMetal)](
                           const eng::RaycastHit& hit) -> eng::ClipRef {
    eng::Transform* t = hit.GetTransform();
    if (!t) return ground;
    const eng::SceneObject& o = t->Object();
    // The order decides mixed cases. Anything on the vehicle layer is metal whatever its name, and
    // wood is tested before stone, so a "WoodWall" sounds wooden.
    if (o.Layer() == kit::kLayerVehicle || NameHas(o, {"Car", "Metal"})) return metal;
    if (NameHas(o, {"Wood", "Tree", "Crate", "Plank"})) return wood;
    if (NameHas(o, {"Building", "Rock", "Stone", "Wall"})) return stone;
    return ground;
  };

  // This local shares its name with the namespace. Both work side by side because a name before
  // "::" is looked up among namespaces and types, not variables.
  auto& sounds = GiveBodySounds(player, 2, 200);
  sounds.wind = &ChildSource(player, "WindSound", 2, 50);
  sounds.wind->clip = audio.Clip(sounds::kWind);
  sounds.flap = &ChildSource(player, "CanopySound", 2, 100);
  sounds.flap->clip = audio.Clip(sounds::kCanopyFlap);
  sounds.jumpSound = audio.Clip(sounds::kJump);
  sounds.landSound = audio.Clip(sounds::kLand);
  sounds.canopyOpenSound = audio.Clip(sounds::kCanopyOpen);
  sounds.hitSound = audio.Clip(sounds::kPlayerHit);
}

// Sets up the body source and the footsteps and nothing more; wind, canopy, jump, landing and hit
// sounds stay unset unless the caller fills them in, as GivePlayerSounds does.
kit::KitCharacterSounds& GiveBodySounds(eng::SceneObject& character, float minDistance, float maxDistance) {
  eng::Engine& e = character.GetEngine();
  RegisterSounds(e);
  auto& audio = eng::AudioSystem::Of(e);
  auto* sounds = character.AddComponent<kit::KitCharacterSounds>();
  sounds->body = &AddSoundSource(character, minDistance, maxDistance);
  // The callback keeps a reference to the engine, so the engine must outlive this component.
  sounds->stepSound = [&e, grass = audio.Clip(sounds::kStepGrass), sand = audio.Clip(sounds::kStepSand),
                       wood = audio.Clip(sounds::kStepWood)](eng::Vec3 foot) -> eng::ClipRef {
    eng::RaycastHit hit;
    // The ray starts half a metre above the foot so that a surface level with it, or slightly over
    // it, is still hit. With a length of 2 it reaches 1.5 below: a foot at height 3 is tested from
    // 3.5 down to 1.5.
    if (eng::PhysicsWorld::Of(e).Raycast(foot + eng::Vec3(0, 0.5f, 0), {0, -1, 0}, hit, 2, kit::kGroundLayers))
      if (eng::Transform* t = hit.GetTransform(); t && NameHas(t->Object(), {"Wood", "Plank", "Pier", "Dock", "Deck"}))
        return wood;
    // Reached when the ray misses or the surface has no wooden name, so a pier low over the beach
    // is still wood. The limit itself counts as grass: 2.4 gives sand, 2.5 gives grass.
    return foot.y < kSandHeight ? sand : grass;
  };
  return *sounds;
}

// Uses three sources, so engine and skid can sound at once while the door plays from the car
// itself. The engine carries furthest, to 300, against 200 for the skid and 150 for the door.
void GiveCarSounds(eng::SceneObject& car) {
  eng::Engine& e = car.GetEngine();
  RegisterSounds(e);
  auto& audio = eng::AudioSystem::Of(e);
  auto* sounds = car.AddComponent<VehicleSounds>();
  sounds->body = &AddSoundSource(car, 3, 150);
  sounds->doorSound = audio.Clip(sounds::kCarDoor);
  sounds->engine = &ChildSource(car, "EngineSound", 4, 300);
  sounds->engine->clip = audio.Clip(sounds::kCarEngine);
  sounds->skid = &ChildSource(car, "SkidSound", 4, 200);
  sounds->skid->clip = audio.Clip(sounds::kCarSkid);
}

void GivePlaneSounds(eng::SceneObject& plane) {
  RegisterSounds(plane.GetEngine());
  // Full level within 40 and a reach of 3000, far beyond the other sources here, as the plane
  // passes high and distant.
  auto& drone = AddSoundSource(plane, 40, 3000);
  drone.clip = eng::AudioSystem::Of(plane.GetEngine()).Clip(sounds::kPlaneDrone);
  drone.loop = true;
  drone.volume = 0.8f;
  drone.playOnEnable = true;
  auto* sounds = plane.AddComponent<PlaneSounds>();
  sounds->drone = &drone;
  // Looks at direct children without going deeper, so a propeller nested further down is not
  // collected. Propellers added after this call are missed too.
  for (eng::Transform* child : plane.GetTransform().Children())
    if (auto* spin = child->Object().GetComponent<eng::Spin>()) sounds->propellers.emplace_back(spin);
}

void GiveZoneSounds(eng::SceneObject& zone) {
  RegisterSounds(zone.GetEngine());
  auto& audio = eng::AudioSystem::Of(zone.GetEngine());
  // The source's reference is not handed to ZoneSounds; the two are linked by sitting on the same
  // object.
  AddInterfaceSource(zone);
  auto* sounds = zone.AddComponent<ZoneSounds>();
  sounds->tickSound = audio.Clip(sounds::kZoneTick);
  sounds->warningSound = audio.Clip(sounds::kZoneWarning);
}

void GiveTreasureSound(eng::SceneObject& box) {
  RegisterSounds(box.GetEngine());
  AddInterfaceSource(box);
  // The Treasure component must already be on the box. Without it the source is still added, but
  // no clip is stored.
  if (auto* t = box.GetComponent<Treasure>()) t->openSound = eng::AudioSystem::Of(box.GetEngine()).Clip(sounds::kTreasure);
}

void GiveCoinsSound(GameApp& app) {
  RegisterSounds(app.GetEngine());
  AddInterfaceSource(app.Object());
  app.coinsSound = eng::AudioSystem::Of(app.GetEngine()).Clip(sounds::kCoins);
}

void RegisterSounds(eng::Engine& engine) {
  eng::AudioSystem& system = eng::AudioSystem::Of(engine);
  // Any clip already present counts as done, which makes repeated calls cheap. It also means that
  // other code must not add clips before the first call, or this table and the volume settings
  // below would be skipped.
  if (!system.Clips().empty()) return;
  // Headroom: a fight sums many voices.
  system.effectsVolume = 0.6f;
  system.interfaceVolume = 0.7f;
  // Turns the stored 0 to 100 setting into a factor, so 35 becomes 0.35. The reader is shared so
  // that it persists between calls and copies of the callback use the same one. The engine is held
  // by reference and must outlive the callback.
  system.volumeSource = [&engine, reader = std::make_shared<SoundVolumeReader>()] {
    return reader->Read(engine.GetSettings()) / 100.0f;
  };
  // The temporary table lives until the loop ends, so each recipe can be moved out of it instead
  // of copied.
  for (auto& [name, recipe] : SoundRecipes()) system.AddClip(eng::synth::MakeClip(name, std::move(recipe)));
}

}  // namespace content
