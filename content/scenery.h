#pragma once
// The island's scenery as scene objects under "Scenery": each tree, rock and building an
// object drawing its kind's shared mesh (levels of detail, static, on the ground layer) with
// static colliders: trunks, rocks, walls and roofs stop shots, characters and cars. Bushes
// and tufts of grass, which stop nothing, are merged into one mesh per kind and 125 m cell.
#include "engine/engine.h"
#include "island.h"

namespace content {

// On "Scenery": how many trees, rocks and buildings the island holds (fences and walls count
// as buildings).
class Scenery : public eng::Component {
 public:
  int trees = 0, rocks = 0, buildings = 0;
  void Publish(eng::PublishedValues& out) const override;
};

eng::SceneObject& BuildScenery(eng::Engine& engine, const IslandLayout& layout);

}  // namespace content
