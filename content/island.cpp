#include "island.h"

#include <cmath>

#include "KitLayers.h"
#include "engine/modules/physics.h"
#include "engine/random.h"
#include "engine/modules/render.h"

namespace content {

namespace {

constexpr int kResolution = 129;

float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

}  // namespace

IslandLayout MakeIsland(uint32_t seed) {
  // Its own generator on the fixed seed: the island stays the same whatever the run's seed.
  eng::Random rng(seed);
  auto unit = [](eng::Random& r) { return r.Value(); };
  IslandLayout layout;
  auto field = std::make_shared<eng::HeightField>();
  field->resolutionX = field->resolutionZ = kResolution;
  field->size = {kIslandSize, 0, kIslandSize};
  field->heights.resize(static_cast<size_t>(kResolution) * kResolution);

  // Gentle hills: a few long waves with random directions and phases.
  struct Wave {
    float kx, kz, phase, amplitude;
  };
  std::vector<Wave> waves;
  for (int i = 0; i < 5; ++i) {
    float angle = unit(rng) * 6.2831853f;
    float length = 250 + unit(rng) * 350;
    float k = 6.2831853f / length;
    waves.push_back({std::cos(angle) * k, std::sin(angle) * k, unit(rng) * 6.2831853f, 3 + unit(rng) * 5});
  }
  layout.flats.push_back(kLandingFlat);
  for (int i = 0; i < 4; ++i)
    layout.flats.push_back({150 + unit(rng) * 700, 90 + unit(rng) * 280, 40 + unit(rng) * 30, 8 + unit(rng) * 14});

  float step = kIslandSize / (kResolution - 1);
  for (int zi = 0; zi < kResolution; ++zi) {
    for (int xi = 0; xi < kResolution; ++xi) {
      float x = xi * step, z = zi * step;
      float h = 16;
      for (const Wave& w : waves) h += w.amplitude * std::sin(w.kx * x + w.kz * z + w.phase);
      // The shore sinks towards the island's edge.
      float edge = std::min(std::min(x, kIslandSize - x), std::min(z, kIslandSize - z));
      h *= Smooth(edge / 80);
      for (const FlatSpot& f : layout.flats) {
        float d = std::hypot(x - f.x, z - f.z);
        float blend = 1 - Smooth((d - f.radius) / 40);
        h += (f.height - h) * blend;
      }
      field->heights[static_cast<size_t>(zi) * kResolution + xi] = std::max(0.0f, h);
    }
  }
  layout.field = field;

  // Buildings on the flat spots away from the landing one.
  for (size_t i = 1; i < layout.flats.size(); ++i) {
    const FlatSpot& f = layout.flats[i];
    int count = 1 + static_cast<int>(unit(rng) * 3);
    for (int b = 0; b < count; ++b) {
      float angle = unit(rng) * 6.2831853f;
      float r = unit(rng) * f.radius * 0.5f;
      eng::Vec3 size{8 + unit(rng) * 10, 6 + unit(rng) * 10, 8 + unit(rng) * 10};
      layout.buildings.push_back({{f.x + std::cos(angle) * r, f.height, f.z + std::sin(angle) * r}, size});
    }
  }
  return layout;
}

eng::SceneObject& BuildIsland(eng::Engine& engine, const IslandLayout& layout) {
  auto& island = engine.CreateObject("Island");
  island.SetLayer(kit::kLayerGround);
  island.AddComponent<eng::TerrainCollider>()->SetHeightField(layout.field);
  auto* terrain = island.AddComponent<eng::MeshRenderer>();
  terrain->shape = eng::PrimitiveShape::Terrain;
  terrain->heightField = layout.field;
  terrain->color = {0.36f, 0.55f, 0.3f, 1};
  auto grass = std::make_shared<eng::Material>();
  grass->name = "Grass";
  grass->SetMainColor(terrain->color);
  terrain->SetMaterial(grass);

  auto& buildings = engine.CreateObject("Buildings");
  auto concrete = std::make_shared<eng::Material>();
  concrete->name = "Concrete";
  concrete->SetMainColor({0.7f, 0.68f, 0.62f, 1});
  int n = 0;
  for (const auto& b : layout.buildings) {
    auto& o = engine.CreateObject("Building" + std::to_string(++n), &buildings.GetTransform());
    o.SetLayer(kit::kLayerGround);
    o.GetTransform().SetPosition(b.position + eng::Vec3(0, b.size.y / 2, 0));
    o.GetTransform().SetLocalScale(b.size);
    o.AddComponent<eng::BoxCollider>();
    auto* mesh = o.AddComponent<eng::MeshRenderer>();
    mesh->shape = eng::PrimitiveShape::Box;
    mesh->color = concrete->MainColor();
    mesh->SetMaterial(concrete);
  }
  return island;
}

}  // namespace content
