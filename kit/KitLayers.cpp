/*
 * Turns off collisions between the pivot layer and each layer in turn.
 */
#include "KitLayers.h"

namespace kit {

void SetUpLayerCollisions(eng::PhysicsWorld& world) {
  for (int layer = 0; layer < eng::kLayerCount; ++layer) world.IgnoreLayerCollision(kLayerPivot, layer);
}

}  // namespace kit
