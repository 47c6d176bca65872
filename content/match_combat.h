#pragma once
// The match's fight: the safe zone and its wall, the maps and the compass, the enemy and
// companion spawners with their templates, and the player's weapon, counters, gauge and
// death notice. The match scene builder calls it once the player exists.
#include "engine/engine.h"
#include "hud.h"
#include "island.h"

namespace content {

// The enemies of a match of 15: the first ring of spawn points, round the landing.
constexpr int kEnemyCount = 14;

// The island is the one the scene stands on; the maps show its picture (MakeMapPicture).
// `enemies` spawn at points spread round the landing, inside the zone.
void BuildMatchCombat(eng::Engine& engine, eng::SceneObject& player, const IslandLayout& island,
                      const std::shared_ptr<eng::Texture>& islandPicture, const hud::HudArt& art,
                      int enemies = kEnemyCount);

// The zone damage that kills the player in about a minute outside (it applies every
// physics step: 50 a second).
constexpr float kPlayerZoneDamage = 0.035f;

}  // namespace content
