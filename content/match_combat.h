#pragma once
// The match's fight: the safe zone and its wall, the maps and the compass, the enemy and
// companion spawners with their templates, and the player's weapon, counters, gauge and
// death notice. The match scene builder calls it once the player exists.
#include "engine/engine.h"
#include "island.h"

namespace content {

// The island is the one the scene stands on; the maps show its picture (MakeMapPicture).
void BuildMatchCombat(eng::Engine& engine, eng::SceneObject& player, const IslandLayout& island,
                      const std::shared_ptr<eng::Texture>& islandPicture);

// The zone damage that kills the player in about a minute outside (it applies every
// physics step: 50 a second).
constexpr float kPlayerZoneDamage = 0.035f;
constexpr int kEnemyCount = 14;

}  // namespace content
