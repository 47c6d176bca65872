#pragma once
// A place where a spawner may put a character. A point is valid while it is active and
// enabled and the character it last spawned is gone or dead.
#include "engine/handle.h"
#include "engine/object.h"

namespace kit {

class KitSpawnPoint : public eng::Component {
 public:
  // This point follows the player when spawning starts (a companion beside the player).
  bool isCompanionSpawnWithPlayer = false;
  eng::ObjectRef spawned;  // the character spawned here last

  bool IsValid() const;
  // The player's position raised by 1 unit; nothing unless isCompanionSpawnWithPlayer.
  void MoveToPlayer(const eng::Transform* player);
};

}  // namespace kit
