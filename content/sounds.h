#pragma once
// Every sound of the game, made in code: each clip a few lines of synthesiser parameters,
// registered by name with the engine's audio module. Samples are made the first time a
// player reads them (headless runs never do).
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/modules/audio.h"
#include "engine/modules/synth.h"
#include "shell/EndUI.h"

class GameApp;
namespace kit {
class KitCharacterSounds;
class KitWeapon;
}

namespace content {

namespace sounds {
inline constexpr const char* kShotNear = "Shot/Near";
inline constexpr const char* kShotFar = "Shot/Far";
inline constexpr const char* kReload = "Weapon/Reload";
inline constexpr const char* kEmpty = "Weapon/Empty";
inline constexpr const char* kImpactGround = "Impact/Ground";
inline constexpr const char* kImpactWood = "Impact/Wood";
inline constexpr const char* kImpactStone = "Impact/Stone";
inline constexpr const char* kImpactMetal = "Impact/Metal";
inline constexpr const char* kStepGrass = "Step/Grass";
inline constexpr const char* kStepSand = "Step/Sand";
inline constexpr const char* kStepWood = "Step/Wood";
inline constexpr const char* kLand = "Land";
inline constexpr const char* kJump = "Jump";
inline constexpr const char* kPlaneDrone = "Plane/Drone";
inline constexpr const char* kWind = "Wind";
inline constexpr const char* kCanopyOpen = "Canopy/Open";
inline constexpr const char* kCanopyFlap = "Canopy/Flap";
inline constexpr const char* kCarEngine = "Car/Engine";
inline constexpr const char* kCarSkid = "Car/Skid";
inline constexpr const char* kCarDoor = "Car/Door";
inline constexpr const char* kZoneTick = "Zone/Tick";
inline constexpr const char* kZoneWarning = "Zone/Warning";
inline constexpr const char* kPlayerHit = "Player/Hit";
inline constexpr const char* kHitMarker = "Hit/Marker";
inline constexpr const char* kKillConfirm = "Hit/Kill";
inline constexpr const char* kClick = "UI/Click";
inline constexpr const char* kCoins = "UI/Coins";
inline constexpr const char* kTreasure = "Treasure/Open";
inline constexpr const char* kVictory = EndUI::kVictorySound;
inline constexpr const char* kDefeat = EndUI::kDefeatSound;
}  // namespace sounds

// A source on the object: placed in the world (full level up to minDistance) or flat (the interface).
eng::AudioSource& AddSoundSource(eng::SceneObject& object, float minDistance = 2, float maxDistance = 600);
eng::AudioSource& AddInterfaceSource(eng::SceneObject& object);
// The rifle's shot, reload and empty click on a source of the weapon's object.
void GiveWeaponSounds(kit::KitWeapon& weapon);

// A click on the button's object when it is tapped (the interface's volume).
void AddClickSound(eng::SceneObject& button);
// The main menu's volume slider "SoundVolume" (0..100, the stored setting).
eng::SceneObject& AddSoundVolumeSlider(eng::SceneObject& parent, eng::Vec2 position);

// The player's own: its weapon's hit marker, kill confirm and impacts; its body's steps,
// jump, landing, wind, canopy and being hit.
void GivePlayerSounds(eng::SceneObject& player, kit::KitWeapon& weapon);
// A character's footsteps (on the ground under them), on a source of their own object.
kit::KitCharacterSounds& GiveBodySounds(eng::SceneObject& character, float minDistance, float maxDistance);
// A car's engine, skid and door, beside its controller.
void GiveCarSounds(eng::SceneObject& car);
// The plane's drone, heard from far off, its pitch from its propellers' speed (build the
// model first).
void GivePlaneSounds(eng::SceneObject& plane);
// The zone's countdown ticks and shrink warning, beside the CircleManager.
void GiveZoneSounds(eng::SceneObject& zone);
void GiveTreasureSound(eng::SceneObject& box);
void GiveCoinsSound(GameApp& app);

// Every clip's name and parameters.
std::vector<std::pair<std::string, eng::synth::Recipe>> SoundRecipes();
// Registers every clip with the engine's audio module (once).
void RegisterSounds(eng::Engine& engine);

}  // namespace content
