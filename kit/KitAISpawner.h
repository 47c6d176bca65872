#pragma once
// Spawns AI characters from a template at its spawn points. From its first frame it runs
// a spawn routine every spawnInterval seconds (game time) until it has spawned maxSpawned
// characters or `loop` is off. Each run collects the valid points in list order, asks
// BeforeSpawn (a game may stop the run or move points), then puts one character at each
// valid point, in order, while the quota lasts, and raises onSpawn for each.
#include <string>
#include <vector>

#include "KitCharacter.h"
#include "KitSpawnPoint.h"
#include "engine/event.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/routine.h"

namespace kit {

class KitAISpawner : public eng::Component {
 public:
  std::string templatePath;
  std::vector<eng::Ref<KitSpawnPoint>> spawnPoints;
  int maxSpawned = 14;
  float spawnInterval = 1;
  bool loop = true;
  int spawnedCount = 0;
  std::vector<eng::ObjectRef> spawnedObjects;

  eng::Event<KitCharacter&> onSpawn;

  // One run of the spawn routine, now.
  void SpawnRun();

  void OnStart() override;

 protected:
  // False ends the run without spawning; the base refuses an empty list.
  virtual bool BeforeSpawn(std::vector<KitSpawnPoint*>& valid) { return !valid.empty(); }

 private:
  eng::Routine SpawnLoop();
};

}  // namespace kit
