/*
 * Gates each spawn run on the match's start and hooks a death counter onto spawned characters.
 */
#include "match/MatchSpawner.h"

#include "shell/DataItem.h"

void MatchSpawner::OnCreate() {
  eng::Ref<MatchSpawner> self(this);
  onSpawn.Subscribe({this, "CountDeath"}, [self](kit::KitCharacter& c) {
    // Read at each spawn, so changing countDeaths later does not touch characters already out.
    if (!self || !self->countDeaths) return;
    c.onDead.Subscribe({self.Get(), "AICountSet"}, [] { DataItem::Instance->AICountSet(-1); });
  });
}

bool MatchSpawner::BeforeSpawn(std::vector<kit::KitSpawnPoint*>& valid) {
  DataItem& data = DataItem::Instance.Checked();
  if (!data.isGameStart || valid.empty()) return false;
  valid.front()->MoveToPlayer(data.player.Get());
  return true;
}
