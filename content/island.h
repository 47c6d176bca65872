#pragma once
// The match's island, generated in code from a fixed seed so every run is the same: a
// height field over 0..1000 x 0..1000 in x and z with gentle hills and flat spots, and a few
// buildings standing on the flat spots. Terrain and buildings are on the ground layer.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/modules/geometry.h"

namespace content {

struct FlatSpot {
  float x, z, radius, height;
};

struct IslandLayout {
  std::shared_ptr<eng::HeightField> field;
  std::vector<FlatSpot> flats;
  struct Building {
    eng::Vec3 position;  // centre of the box's base
    eng::Vec3 size;
  };
  std::vector<Building> buildings;
};

constexpr uint32_t kIslandSeed = 20261224;
constexpr float kIslandSize = 1000;
// The flat spot under the descent's usual landing: the canopy comes down here.
constexpr FlatSpot kLandingFlat{500, 520, 120, 12};

IslandLayout MakeIsland(uint32_t seed = kIslandSeed);
// The island's objects: "Island" with the terrain, "Buildings" with one box each.
eng::SceneObject& BuildIsland(eng::Engine& engine, const IslandLayout& layout);

}  // namespace content
