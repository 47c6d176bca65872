#pragma once
// The match's island, generated in code from a fixed seed so every run is the same: a
// height field over 0..1000 x 0..1000 in x and z with a noise-shaped coast (beaches, a few
// cliffs), hills and ridges, the landing flat, and settlements on flats of their own joined
// by dirt roads; where the scenery stands (trees, rocks, bushes, tufts, buildings); and the
// ground's colours with the scenery's shadows baked in. The sea is at height 0.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/engine.h"
#include "engine/modules/geometry.h"

namespace eng {
class Texture;
}

namespace content {

struct FlatSpot {
  float x, z, radius, height;
};

enum class TreeKind { Pine, Oak, Birch, Palm };
enum class RockKind { Stone, Rock, Boulder };
enum class DecorKind { Bush, Tuft };
enum class BuildingKind { House, LongHouse, Warehouse, Tower, Wall, Fence };
constexpr int kTreeKinds = 4, kRockKinds = 3, kDecorKinds = 2, kBuildingKinds = 6;

struct Placed {
  eng::Vec3 position;  // the foot, on the ground
  float yaw = 0;       // degrees about y
  float scale = 1;
  int kind = 0;
};

struct Road {
  std::vector<eng::Vec2> points;  // world x, z, about 8 m apart
  float width = 5;
};

struct IslandLayout {
  std::shared_ptr<eng::HeightField> field;
  std::vector<FlatSpot> flats;        // the landing flat first, then one per settlement
  std::vector<FlatSpot> settlements;  // where each settlement stands
  std::vector<Road> roads;
  std::vector<Placed> trees, rocks, decor, buildings;
  // The ground's colour, 'kGroundMapSize' texels a side over the whole field, rows from
  // z = 0 up; the scenery's shadows are in it.
  std::vector<eng::Color> ground;

  // Whether a circle of `radius` on the ground is clear of every tree trunk, rock and
  // building (and above the sea).
  bool IsClear(eng::Vec2 at, float radius) const;
  // The clear spot nearest `at` (searched in rings out to 40 m), else `at` itself.
  eng::Vec2 ClearSpotNear(eng::Vec2 at, float radius) const;
  // The field's bilinear height at world (x, z), clamped at the edges.
  float HeightAt(float x, float z) const;

  // Occupancy for IsClear: circles by 16 m cells.
  struct Blocker {
    float x, z, r;
  };
  std::vector<std::vector<Blocker>> blockers;
  void Block(float x, float z, float r);
};

constexpr uint32_t kIslandSeed = 20261224;
constexpr float kIslandSize = 1000;
constexpr float kSeaLevel = 0;
constexpr int kGroundMapSize = 512;
constexpr int kMapPictureSize = 512;
// The flat spot under the descent's usual landing: the canopy comes down here.
constexpr FlatSpot kLandingFlat{500, 520, 120, 12};
// The sun the baked shadows and the window's light agree on (towards the sun).
const eng::Vec3 kToSun = glm::normalize(eng::Vec3(0.55f, 0.6f, 0.4f));

// Footprint half-sizes (x, z) of each building kind in its own frame, and its height.
eng::Vec3 BuildingExtent(BuildingKind kind);

IslandLayout MakeIsland(uint32_t seed = kIslandSeed);
// The island's ground: "Island" with the terrain (collider, coloured mesh, ground texture)
// and the scene's Environment (sun, sky, fog, sea).
eng::SceneObject& BuildIsland(eng::Engine& engine, const IslandLayout& layout);
// A picture of the island for the maps: water, ground colours with relief, roads and
// buildings as dots; `size` pixels a side, row 0 at z = 0.
std::shared_ptr<eng::Texture> MakeMapPicture(const IslandLayout& layout, int size);
// The picture's colour of deep water, which a map shows past the picture's edge too.
extern const eng::Color kMapDeepWater;

}  // namespace content
