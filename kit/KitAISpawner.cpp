/*
 * Runs the spawn routine that OnStart starts. The loop and direct calls to SpawnRun share
 * spawnedCount as the quota, so a run called from elsewhere uses it up too.
 */
#include "KitAISpawner.h"

#include "engine/engine.h"

namespace kit {

void KitAISpawner::OnStart() { StartRoutine(SpawnLoop()); }

eng::Routine KitAISpawner::SpawnLoop() {
  do {
    SpawnRun();
    if (spawnedCount >= maxSpawned) co_return;
    // A zero or negative interval becomes 0.1 s, so the loop still waits between runs.
    co_await eng::WaitSeconds(spawnInterval > 0 ? spawnInterval : 0.1f);
  } while (loop);
}

void KitAISpawner::SpawnRun() {
  std::vector<KitSpawnPoint*> valid;
  for (auto& ref : spawnPoints)
    if (KitSpawnPoint* p = ref.Get(); p && p->IsValid()) valid.push_back(p);
  if (!BeforeSpawn(valid)) return;
  eng::Engine& engine = GetEngine();
  for (KitSpawnPoint* point : valid) {
    if (spawnedCount >= maxSpawned) break;
    eng::Transform& at = point->GetTransform();
    eng::ObjectRef made;
    engine.BeginBuild();
    made = engine.Instantiate(templatePath);
    if (auto* o = made.Get()) o->GetTransform().SetPositionAndRotation(at.Position(), at.Rotation());
    engine.EndBuild();
    eng::SceneObject* o = made.Get();
    if (!o) {
      eng::Log::Error("KitAISpawner on '" + Object().Name() + "': cannot spawn \"" + templatePath + "\"");
      // Gives up this run only: the count stays, so a looping spawner tries again next time.
      return;
    }
    // Counted and listed before onSpawn, so handlers already see this character.
    ++spawnedCount;
    point->spawned = made;
    spawnedObjects.push_back(made);
    if (auto* c = o->GetComponent<KitCharacter>()) onSpawn.Raise(*c);
  }
}

}  // namespace kit
