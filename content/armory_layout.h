#pragma once
// The armory scene's objects: the "WeaponUI" screen with its tabs, cards, attachment panels
// and texts, and the turntable "WeaponsContainer" with one model per catalogue weapon.
#include <memory>

#include "armory/WeaponItemSO.h"
#include "engine/engine.h"

namespace content {

// Builds the armory into the scene being built. Cards and models are made from the
// catalogue (first entry of an id only); a null catalogue gives an empty armory.
void BuildArmory(eng::Engine& engine, std::shared_ptr<const WeaponItemSO> catalogue);

}  // namespace content
