#pragma once
// The scenery's low-poly meshes, one set per kind, made once and shared by every copy: a
// detailed level and a plain one for the distance.
#include <array>
#include <memory>

#include "engine/modules/mesh.h"
#include "island.h"

namespace content {

struct KindMeshes {
  std::shared_ptr<eng::Mesh> near, far;
  eng::Color billboard{1, 1, 1, 1};  // the flat picture's colour past the far level
  eng::Vec2 billboardSize{1, 1};
};

struct SceneryMeshes {
  std::array<KindMeshes, kTreeKinds> trees;
  std::array<KindMeshes, kRockKinds> rocks;
  std::array<KindMeshes, kDecorKinds> decor;
  std::array<KindMeshes, kBuildingKinds> buildings;
};

SceneryMeshes MakeSceneryMeshes();

// The trunk's collider of each tree kind at scale 1: radius and height.
eng::Vec2 TrunkSize(TreeKind kind);
// The lump of each rock kind at scale 1: its radii, its centre sunk to y = radii.y * sink.
eng::Vec3 RockRadii(RockKind kind);
constexpr float kRockSink = 0.3f;

// Where a house's door opening is in its own frame (front wall at +z): centre x, width, height.
struct DoorOpening {
  float x, width, height;
};
DoorOpening DoorOf(BuildingKind kind);
constexpr float kWallThickness = 0.25f;
// The height of a gabled roof's ridge above the walls' top.
constexpr float kRoofRise = 1.8f;

}  // namespace content
