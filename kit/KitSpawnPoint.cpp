/*
 * Tells whether a point is free and can move it to the player. A spawned object being destroyed
 * counts as gone, but one without a KitCharacter keeps the point taken.
 */
#include "KitSpawnPoint.h"

#include "KitCharacter.h"

namespace kit {

bool KitSpawnPoint::IsValid() const {
  if (!IsActiveAndEnabled()) return false;
  eng::SceneObject* s = spawned.Get();
  if (!s || s->IsDestroying()) return true;
  auto* c = s->GetComponent<KitCharacter>();
  return c && c->isDead;
}

void KitSpawnPoint::MoveToPlayer(const eng::Transform* player) {
  if (!isCompanionSpawnWithPlayer) return;
  if (!player) eng::ThrowMissing("the player to spawn beside is not set");
  GetTransform().SetPosition(player->Position() + eng::Vec3(0, 1, 0));
}

}  // namespace kit
