#pragma once
// The physics layers the kit and the scenes built on it agree on.
#include "engine/modules/physics.h"

namespace kit {

constexpr int kLayerDefault = 0;
constexpr int kLayerGround = 8;     // terrain and buildings: what characters stand on
constexpr int kLayerCharacter = 9;  // character capsules
constexpr int kLayerPivot = 10;     // the descent's pivots: collide with nothing
constexpr int kLayerVehicle = 11;

// What a character stands on and what the camera pulls in against.
constexpr eng::LayerMask kGroundLayers = eng::LayerBit(kLayerDefault) | eng::LayerBit(kLayerGround);

// Pivots collide with nothing at all; call once per world (content does, at scene build).
void SetUpLayerCollisions(eng::PhysicsWorld& world);

}  // namespace kit
