#pragma once
// The match's spawner: nothing spawns before the match has started (a run before the start
// ends at once, and the next run tries again), and the first valid point, when it is a
// companion point, moves beside the player first. With countDeaths each spawned
// character's death takes one participant off the match's count.
#include <vector>

#include "KitAISpawner.h"

class MatchSpawner : public kit::KitAISpawner {
 public:
  bool countDeaths = false;

  void OnCreate() override;

 protected:
  bool BeforeSpawn(std::vector<kit::KitSpawnPoint*>& valid) override;
};
