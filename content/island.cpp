#include "island.h"

#include <algorithm>
#include <cmath>

#include "KitLayers.h"
#include "engine/modules/mesh.h"
#include "engine/modules/physics.h"
#include "engine/modules/render.h"
#include "engine/random.h"
#include "noise.h"

namespace content {

namespace {

constexpr int kResolution = 193;
constexpr float kStep = kIslandSize / (kResolution - 1);
constexpr float kTau = 6.2831853f;
constexpr float kCentre = kIslandSize / 2;
constexpr float kBlockerCell = 16;
constexpr int kBlockerCells = static_cast<int>(kIslandSize / kBlockerCell) + 1;

float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}
float Lerp(float a, float b, float t) { return a + (b - a) * t; }
eng::Color Mix(eng::Color a, eng::Color b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), 1};
}
eng::Color Scale(eng::Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
eng::Color Hex(uint32_t rgb) {
  return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, 1};
}

// The ground's palette.
const eng::Color kGrass = Hex(0x5B8C3A), kDryGrass = Hex(0xA7A45A), kDirt = Hex(0x8A6B48), kSand = Hex(0xD8C38F),
                 kWetSand = Hex(0xB09A6E), kRock = Hex(0x7B7468), kCliff = Hex(0x5E5852), kRoad = Hex(0x9A7B55),
                 kYard = Hex(0x8F7A5A);
const eng::Color kDeepWater = Hex(0x1F4E6B), kShallowWater = Hex(0x3FA1A8), kFoam = Hex(0xE8F4F2);

// A point in the frame of something turned `yaw` degrees about y.
eng::Vec2 Turn(eng::Vec2 local, float yaw) {
  eng::Vec3 w = eng::math::Euler(0, yaw, 0) * eng::Vec3(local.x, 0, local.y);
  return {w.x, w.z};
}

// A lane of values worked out point by point.
template <class F>
Lanes Each(F f) {
  Lanes out;
  for (int k = 0; k < 4; ++k) out[static_cast<size_t>(k)] = f(static_cast<size_t>(k));
  return out;
}
Lanes Same(float v) { return {v, v, v, v}; }

// The island's shape before flats: the coast, hills, ridges and cliffs. Worked out four
// points at a time (the noise's lanes); a single point is a lane of four copies.
class Shaper {
 public:
  explicit Shaper(uint32_t seed) : coast_(seed), hills_(seed + 1), ridge_(seed + 2), cliff_(seed + 3), detail_(seed + 4) {}

  // Metres inland from the coast; negative out at sea.
  float Inland(float x, float z) const { return CoastAt(Same(x), Same(z)).inland[0]; }
  // 0 where the coast is a beach, 1 where it is a cliff.
  float Cliffness(float x, float z) const { return CoastAt(Same(x), Same(z)).cliff[0]; }
  float Height(float x, float z) const { return Height(Same(x), Same(z))[0]; }
  Lanes Height(const Lanes& x, const Lanes& z) const {
    const Coast c = CoastAt(x, z);
    Lanes out;
    // The hills and ridges only matter on land; four points out at sea skip them.
    if (std::all_of(c.inland.begin(), c.inland.end(), [](float s) { return s < 0; })) {
      for (size_t k = 0; k < 4; ++k) out[k] = Sea(c.inland[k], c.cliff[k]);
      return out;
    }
    const Lanes hills = hills_.Fbm(Each([&](size_t k) { return x[k] / 260; }), Each([&](size_t k) { return z[k] / 260; }), 3);
    const Lanes mask = ridge_.At(Each([&](size_t k) { return x[k] / 520 + 2; }), Each([&](size_t k) { return z[k] / 520 + 9; }));
    const Lanes ridge = ridge_.Ridge(Each([&](size_t k) { return x[k] / 330 + 3; }), Each([&](size_t k) { return z[k] / 330 - 7; }), 3);
    const Lanes detail = detail_.Fbm(Each([&](size_t k) { return x[k] / 40; }), Each([&](size_t k) { return z[k] / 40; }), 2);
    const Lanes rock = detail_.At(Each([&](size_t k) { return x[k] / 60; }), Each([&](size_t k) { return z[k] / 60; }));
    for (size_t k = 0; k < 4; ++k) {
      float s = c.inland[k];
      float cliff = c.cliff[k];
      if (s < 0) {
        out[k] = Sea(s, cliff);
        continue;
      }
      float beach = 2.2f * Smooth(s / 35);
      float inland = Smooth((s - 15) / 140);
      float hillsHere = 7 + 6 * hills[k];
      float ridgeMask = Smooth((mask[k] + 0.05f) / 0.35f);
      float ridges = 26 * ridge[k] * ridgeMask;
      float h = beach + inland * (hillsHere + ridges + 1.5f * detail[k]);
      h = std::max(h, cliff * (12 + 4 * rock[k]) * Smooth(s / 11));
      // North of the landing flat the ground climbs steadily to a ridge: the plane's jump
      // window lies over it, and the canopy opens 75 m above it and glides down onto the flat.
      float climb = kLandingFlat.height + 0.155f * std::clamp(z[k] - 650, 0.0f, 150.0f) + 0.09f * std::max(0.0f, z[k] - 800);
      float slope = (1 - Smooth((std::abs(x[k] - 500) - 50) / 110)) * Smooth((z[k] - 600) / 40) * (1 - Smooth((z[k] - 880) / 50));
      out[k] = Lerp(h, climb, slope);
    }
    return out;
  }
  const Noise2& Detail() const { return detail_; }

 private:
  struct Coast {
    Lanes inland, cliff;
  };
  // The coast and the cliffs both follow the bearing from the island's middle.
  Coast CoastAt(const Lanes& x, const Lanes& z) const {
    Lanes cos, sin;
    for (size_t k = 0; k < 4; ++k) {
      float a = std::atan2(z[k] - kCentre, x[k] - kCentre);
      cos[k] = std::cos(a);
      sin[k] = std::sin(a);
    }
    const Lanes round = coast_.Fbm(Each([&](size_t k) { return 1.2f * cos[k] + 5; }), Each([&](size_t k) { return 1.2f * sin[k] + 5; }), 3);
    const Lanes wiggle = coast_.Fbm(Each([&](size_t k) { return x[k] / 110; }), Each([&](size_t k) { return z[k] / 110; }), 2);
    const Lanes cliff = cliff_.At(Each([&](size_t k) { return 1.9f * cos[k] + 11; }), Each([&](size_t k) { return 1.9f * sin[k] - 3; }));
    Coast c;
    for (size_t k = 0; k < 4; ++k) {
      float coast = 420 + 85 * round[k] + 20 * wiggle[k];
      c.inland[k] = coast - Hypot(x[k] - kCentre, z[k] - kCentre);
      c.cliff[k] = Smooth((cliff[k] - 0.2f) / 0.2f);
    }
    return c;
  }
  static float Sea(float s, float cliff) { return -(9 + 6 * cliff) * Smooth(-s / (70 - 45 * cliff)); }

  Noise2 coast_, hills_, ridge_, cliff_, detail_;
};

// Picks the settlements' spots: well inland, away from the landing and from each other.
std::vector<FlatSpot> PickSettlements(const Shaper& shape, eng::Random& rng) {
  std::vector<FlatSpot> out;
  int wanted = rng.Range(5, 9);
  for (int attempt = 0; attempt < 600 && static_cast<int>(out.size()) < wanted; ++attempt) {
    float x = rng.Range(120.0f, 880.0f), z = rng.Range(120.0f, 880.0f);
    if (shape.Inland(x, z) < 95 || shape.Cliffness(x, z) > 0.5f) continue;
    if (Hypot(x - kLandingFlat.x, z - kLandingFlat.z) < 235) continue;
    if (std::abs(x - 500) < 170 && z > 600) continue;  // the climb under the jump window
    bool apart = std::all_of(out.begin(), out.end(), [&](const FlatSpot& f) { return Hypot(x - f.x, z - f.z) > 185; });
    if (!apart) continue;
    float h = std::clamp(shape.Height(x, z), 4.0f, 26.0f);
    out.push_back({x, z, 52 + rng.Range(0.0f, 10.0f), h});
  }
  return out;
}

// Dirt roads: the cheapest tree joining the landing flat and the settlements, each leg a
// gently wandering line.
std::vector<Road> LayRoads(const std::vector<FlatSpot>& nodes, const Noise2& wander) {
  std::vector<Road> roads;
  size_t n = nodes.size();
  std::vector<bool> joined(n, false);
  if (n == 0) return roads;
  joined[0] = true;
  for (size_t round = 1; round < n; ++round) {
    float best = 1e9f;
    size_t from = 0, to = 0;
    for (size_t i = 0; i < n; ++i)
      for (size_t j = 0; j < n; ++j)
        if (joined[i] && !joined[j]) {
          float d = Hypot(nodes[i].x - nodes[j].x, nodes[i].z - nodes[j].z);
          if (d < best) best = d, from = i, to = j;
        }
    joined[to] = true;
    Road road;
    eng::Vec2 a(nodes[from].x, nodes[from].z), b(nodes[to].x, nodes[to].z);
    eng::Vec2 along = b - a;
    eng::Vec2 side = glm::normalize(eng::Vec2(-along.y, along.x));
    int steps = std::max(2, static_cast<int>(best / 8));
    for (int k = 0; k <= steps; ++k) {
      float t = static_cast<float>(k) / steps;
      float bend = std::sin(t * 3.14159265f) * 28 * wander.Fbm(t * 2.5f + static_cast<float>(round) * 7.1f, 3.3f, 2);
      road.points.push_back(a + along * t + side * bend);
    }
    roads.push_back(std::move(road));
  }
  return roads;
}

// Which 4 m cells lie within `clearance` of a road's middle.
class RoadMask {
 public:
  static constexpr float kCell = 4;
  static constexpr int kCells = static_cast<int>(kIslandSize / kCell);
  RoadMask(const std::vector<Road>& roads, float clearance) : near_(static_cast<size_t>(kCells) * kCells, false) {
    for (const Road& r : roads)
      for (size_t i = 0; i + 1 < r.points.size(); ++i)
        for (float t = 0; t < 1; t += 0.25f) {
          eng::Vec2 p = r.points[i] + (r.points[i + 1] - r.points[i]) * t;
          int reach = static_cast<int>(std::ceil((clearance + r.width * 0.5f) / kCell));
          int cx = static_cast<int>(p.x / kCell), cz = static_cast<int>(p.y / kCell);
          for (int z = cz - reach; z <= cz + reach; ++z)
            for (int x = cx - reach; x <= cx + reach; ++x)
              if (x >= 0 && z >= 0 && x < kCells && z < kCells &&
                  Hypot((x + 0.5f) * kCell - p.x, (z + 0.5f) * kCell - p.y) < clearance + r.width * 0.5f)
                near_[static_cast<size_t>(z) * kCells + x] = true;
        }
  }
  bool Near(float x, float z) const {
    int cx = static_cast<int>(x / kCell), cz = static_cast<int>(z / kCell);
    return cx >= 0 && cz >= 0 && cx < kCells && cz < kCells && near_[static_cast<size_t>(cz) * kCells + cx];
  }

 private:
  std::vector<bool> near_;
};

// The buildings of one settlement: houses facing a main street that points at the island's
// middle, a warehouse at one end, a watch tower, and a fence or a stone wall round it with
// gaps where the street leaves.
void LaySettlement(const FlatSpot& s, eng::Random& rng, std::vector<Placed>& out) {
  float street = std::atan2(kLandingFlat.x - s.x, kLandingFlat.z - s.z) * 57.29578f;  // local +z points inward
  auto place = [&](BuildingKind kind, eng::Vec2 local, float yaw) {
    eng::Vec2 w = eng::Vec2(s.x, s.z) + Turn(local, street);
    out.push_back({{w.x, s.height, w.y}, street + yaw, 1, static_cast<int>(kind)});
  };
  // Houses in two rows either side of the street (local x = 0), doors towards it.
  int houses = rng.Range(4, 8);
  for (int i = 0; i < houses; ++i) {
    float z = -24 + 16.0f * (i / 2) + rng.Range(-1.5f, 1.5f);
    bool east = i % 2 == 0;
    BuildingKind kind = rng.Value() < 0.35f ? BuildingKind::LongHouse : BuildingKind::House;
    float x = (east ? 1 : -1) * (11 + rng.Range(0.0f, 2.0f));
    place(kind, {x, z}, east ? -90.0f : 90.0f);
  }
  if (rng.Value() < 0.7f) place(BuildingKind::Warehouse, {rng.Value() < 0.5f ? 24.0f : -24.0f, 26}, 0);
  place(BuildingKind::Tower, {rng.Value() < 0.5f ? -30.0f : 30.0f, -30}, 0);
  // The ring: segments round a circle, leaving the street's two ends open.
  BuildingKind ring = rng.Value() < 0.5f ? BuildingKind::Fence : BuildingKind::Wall;
  float length = BuildingExtent(ring).x * 2;
  float radius = s.radius - 8;
  int segments = static_cast<int>(kTau * radius / length);
  for (int k = 0; k < segments; ++k) {
    float a = kTau * (k + 0.5f) / segments;
    eng::Vec2 p(std::sin(a) * radius, std::cos(a) * radius);
    if (std::abs(p.x) < 9) continue;  // the street's ends
    // Two stretches of it, not the whole round: the back of the settlement's two sides.
    if (std::abs(p.y) > radius * 0.75f) continue;
    if (Hash01(k, 7, static_cast<uint32_t>(s.x)) < 0.12f) continue;  // a few broken gaps
    place(ring, p, a * 57.29578f);
  }
}

}  // namespace

const eng::Color kMapDeepWater = kDeepWater;

eng::Vec3 BuildingExtent(BuildingKind kind) {
  switch (kind) {
    case BuildingKind::House: return {3.5f, 3.2f, 4.5f};
    case BuildingKind::LongHouse: return {4.0f, 3.2f, 6.5f};
    case BuildingKind::Warehouse: return {7.0f, 6.0f, 10.0f};
    case BuildingKind::Tower: return {1.8f, 9.0f, 1.8f};
    case BuildingKind::Wall: return {4.0f, 2.0f, 0.3f};
    case BuildingKind::Fence: return {4.0f, 1.1f, 0.08f};
  }
  return {1, 1, 1};
}

namespace {

// Where a world coordinate falls between the field's samples along one axis.
struct AxisAt {
  int i;
  float t;
};
AxisAt Axis(float v, float size, int resolution) {
  float g = std::clamp(v / size, 0.0f, 1.0f) * (resolution - 1);
  int i = std::min(static_cast<int>(g), resolution - 2);
  return {i, g - i};
}
float Bilinear(const eng::HeightField& f, AxisAt x, AxisAt z) {
  float a = Lerp(f.At(x.i, z.i), f.At(x.i + 1, z.i), x.t), b = Lerp(f.At(x.i, z.i + 1), f.At(x.i + 1, z.i + 1), x.t);
  return Lerp(a, b, z.t);
}

}  // namespace

float IslandLayout::HeightAt(float x, float z) const {
  // HeightField::SampleHeight checks the whole field on every call; the layout's own field
  // is known good, and the scenery samples it a few hundred thousand times.
  const eng::HeightField& f = *field;
  return Bilinear(f, Axis(x, f.size.x, f.resolutionX), Axis(z, f.size.z, f.resolutionZ));
}

void IslandLayout::Block(float x, float z, float r) {
  if (blockers.empty()) blockers.resize(static_cast<size_t>(kBlockerCells) * kBlockerCells);
  int x0 = std::clamp(static_cast<int>((x - r) / kBlockerCell), 0, kBlockerCells - 1);
  int x1 = std::clamp(static_cast<int>((x + r) / kBlockerCell), 0, kBlockerCells - 1);
  int z0 = std::clamp(static_cast<int>((z - r) / kBlockerCell), 0, kBlockerCells - 1);
  int z1 = std::clamp(static_cast<int>((z + r) / kBlockerCell), 0, kBlockerCells - 1);
  for (int cz = z0; cz <= z1; ++cz)
    for (int cx = x0; cx <= x1; ++cx) blockers[static_cast<size_t>(cz) * kBlockerCells + cx].push_back({x, z, r});
}

bool IslandLayout::IsClear(eng::Vec2 at, float radius) const {
  if (at.x < 0 || at.y < 0 || at.x > kIslandSize || at.y > kIslandSize) return false;
  if (field && HeightAt(at.x, at.y) < kSeaLevel + 0.5f) return false;
  if (blockers.empty()) return true;
  int cx = std::clamp(static_cast<int>(at.x / kBlockerCell), 0, kBlockerCells - 1);
  int cz = std::clamp(static_cast<int>(at.y / kBlockerCell), 0, kBlockerCells - 1);
  for (const Blocker& b : blockers[static_cast<size_t>(cz) * kBlockerCells + cx])
    if (Hypot(b.x - at.x, b.z - at.y) < b.r + radius) return false;
  return true;
}

eng::Vec2 IslandLayout::ClearSpotNear(eng::Vec2 at, float radius) const {
  if (IsClear(at, radius)) return at;
  for (float ring = 2; ring <= 40; ring += 2)
    for (int k = 0; k < 16; ++k) {
      float a = kTau * k / 16;
      eng::Vec2 p = at + eng::Vec2(std::cos(a), std::sin(a)) * ring;
      if (IsClear(p, radius)) return p;
    }
  return at;
}

IslandLayout MakeIsland(uint32_t seed) {
  // Its own generator on the fixed seed: the island stays the same whatever the run's seed.
  eng::Random rng(seed);
  Shaper shape(seed);
  Noise2 biome(seed + 10), patches(seed + 11), forests(seed + 12);
  IslandLayout layout;
  layout.flats.push_back(kLandingFlat);
  layout.settlements = PickSettlements(shape, rng);
  for (const FlatSpot& s : layout.settlements) layout.flats.push_back(s);

  auto field = std::make_shared<eng::HeightField>();
  field->resolutionX = field->resolutionZ = kResolution;
  field->size = {kIslandSize, 0, kIslandSize};
  field->heights.resize(static_cast<size_t>(kResolution) * kResolution);
  // Four samples of a row at a time (the last four of a row repeat its last sample).
  auto rowOfFour = [](int xi) { return Each([&](size_t k) { return std::min(xi + static_cast<int>(k), kResolution - 1) * kStep; }); };
  for (int zi = 0; zi < kResolution; ++zi) {
    const float z = zi * kStep;
    for (int x0 = 0; x0 < kResolution; x0 += 4) {
      const Lanes xs = rowOfFour(x0), heights = shape.Height(xs, Same(z));
      for (int xi = x0; xi < std::min(x0 + 4, kResolution); ++xi) {
        float x = xs[static_cast<size_t>(xi - x0)], h = heights[static_cast<size_t>(xi - x0)];
        for (const FlatSpot& f : layout.flats) {
          float d = Hypot(x - f.x, z - f.z);
          if (d > f.radius + 40) continue;
          h += (f.height - h) * (1 - Smooth((d - f.radius) / 40));
        }
        field->heights[static_cast<size_t>(zi) * kResolution + xi] = h;
      }
    }
  }
  layout.field = field;

  std::vector<FlatSpot> nodes{kLandingFlat};
  nodes.insert(nodes.end(), layout.settlements.begin(), layout.settlements.end());
  layout.roads = LayRoads(nodes, patches);

  for (const FlatSpot& s : layout.settlements) LaySettlement(s, rng, layout.buildings);
  for (Placed& b : layout.buildings) {
    eng::Vec3 e = BuildingExtent(static_cast<BuildingKind>(b.kind));
    b.position.y = layout.HeightAt(b.position.x, b.position.z);
    layout.Block(b.position.x, b.position.z, Hypot(e.x, e.z));
  }

  // What keeps trees, rocks and bushes off: the landing flat, settlements, roads, water.
  auto slope = [&](float x, float z) {
    float dx = layout.HeightAt(x + 2, z) - layout.HeightAt(x - 2, z);
    float dz = layout.HeightAt(x, z + 2) - layout.HeightAt(x, z - 2);
    return Hypot(dx, dz) / 4;
  };
  const RoadMask roadside(layout.roads, 2.5f);
  auto free = [&](float x, float z, float margin) {
    if (Hypot(x - kLandingFlat.x, z - kLandingFlat.z) < kLandingFlat.radius + 6 + margin) return false;
    for (const FlatSpot& s : layout.settlements)
      if (Hypot(x - s.x, z - s.z) < s.radius + margin) return false;
    return !roadside.Near(x, z);
  };

  // Trees: forests where the forest noise is high, a few single ones elsewhere; palms by
  // the beaches, pines up high.
  constexpr float kTreeCell = 7.5f;
  int cells = static_cast<int>(kIslandSize / kTreeCell);
  auto treeAt = [&](int cx, int cz) {
    return eng::Vec2((cx + 0.15f + 0.7f * Hash01(cx, cz, seed)) * kTreeCell, (cz + 0.15f + 0.7f * Hash01(cx, cz, seed + 1)) * kTreeCell);
  };
  for (int cz = 0; cz < cells; ++cz) {
    // The forest's and the kinds' noise for four cells at a time.
    Lanes forestAt{}, kindAt{};
    for (int cx = 0; cx < cells; ++cx) {
      const size_t k = static_cast<size_t>(cx % 4);
      if (k == 0) {
        Lanes xs, zs;
        for (size_t i = 0; i < 4; ++i) {
          const eng::Vec2 p = treeAt(std::min(cx + static_cast<int>(i), cells - 1), cz);
          xs[i] = p.x;
          zs[i] = p.y;
        }
        const Lanes broad = forests.Fbm(Each([&](size_t i) { return xs[i] / 190; }), Each([&](size_t i) { return zs[i] / 190; }), 3);
        const Lanes patch = forests.At(Each([&](size_t i) { return xs[i] / 45; }), Each([&](size_t i) { return zs[i] / 45; }));
        forestAt = Each([&](size_t i) { return broad[i] + 0.3f * patch[i]; });
        kindAt = biome.At(Each([&](size_t i) { return xs[i] / 120; }), Each([&](size_t i) { return zs[i] / 120; }));
      }
      const eng::Vec2 at = treeAt(cx, cz);
      float x = at.x, z = at.y;
      float h = layout.HeightAt(x, z);
      if (h < 1.2f) continue;
      float forest = forestAt[k];
      float chance = forest > 0.02f ? 0.8f : 0.03f;
      bool coastal = h < 4.5f && shape.Inland(x, z) < 70;
      if (coastal) chance = 0.09f;
      if (Hash01(cx, cz, seed + 2) > chance) continue;
      if (slope(x, z) > 0.75f || !free(x, z, 0)) continue;
      Placed t;
      t.position = {x, h, z};
      t.yaw = Hash01(cx, cz, seed + 3) * 360;
      t.scale = 0.8f + 0.45f * Hash01(cx, cz, seed + 4);
      float pick = kindAt[k] + 0.4f * (Hash01(cx, cz, seed + 5) - 0.5f);
      if (coastal) t.kind = static_cast<int>(TreeKind::Palm);
      else if (h > 20 || pick > 0.2f) t.kind = static_cast<int>(TreeKind::Pine);
      else if (pick < -0.15f) t.kind = static_cast<int>(TreeKind::Birch);
      else t.kind = static_cast<int>(TreeKind::Oak);
      layout.trees.push_back(t);
      layout.Block(x, z, 0.45f * t.scale);
    }
  }

  // Rocks: more on slopes and ridges; boulders on the steepest.
  constexpr float kRockCell = 17;
  cells = static_cast<int>(kIslandSize / kRockCell);
  for (int cz = 0; cz < cells; ++cz) {
    for (int cx = 0; cx < cells; ++cx) {
      float x = (cx + 0.2f + 0.6f * Hash01(cx, cz, seed + 20)) * kRockCell;
      float z = (cz + 0.2f + 0.6f * Hash01(cx, cz, seed + 21)) * kRockCell;
      float h = layout.HeightAt(x, z);
      if (h < 0.6f) continue;
      float s = slope(x, z);
      float chance = 0.1f + 0.5f * Smooth((s - 0.25f) / 0.5f);
      if (Hash01(cx, cz, seed + 22) > chance || !free(x, z, 1) || !layout.IsClear({x, z}, 1.5f)) continue;
      Placed r;
      r.position = {x, h, z};
      r.yaw = Hash01(cx, cz, seed + 23) * 360;
      float size = Hash01(cx, cz, seed + 24);
      r.kind = static_cast<int>(s > 0.55f || size > 0.85f ? RockKind::Boulder : size > 0.45f ? RockKind::Rock : RockKind::Stone);
      r.scale = 0.75f + 0.6f * Hash01(cx, cz, seed + 25);
      layout.rocks.push_back(r);
      static constexpr float kRockRadius[] = {0.5f, 1.0f, 1.9f};
      layout.Block(x, z, kRockRadius[r.kind] * r.scale);
    }
  }

  // Bushes near forests and on grass, tufts of grass almost everywhere green.
  constexpr float kDecorCell = 6;
  cells = static_cast<int>(kIslandSize / kDecorCell);
  for (int cz = 0; cz < cells; ++cz) {
    for (int cx = 0; cx < cells; ++cx) {
      float x = (cx + Hash01(cx, cz, seed + 30)) * kDecorCell;
      float z = (cz + Hash01(cx, cz, seed + 31)) * kDecorCell;
      float roll = Hash01(cx, cz, seed + 32);
      if (roll >= 0.5f) continue;
      float h = layout.HeightAt(x, z);
      if (h < 2.5f || slope(x, z) > 0.6f) continue;
      // The forest's noise only matters for the rolls that may make a bush.
      float forest = roll < 0.17f ? forests.Fbm(x / 190, z / 190, 3) : 0;
      Placed d;
      d.position = {x, h, z};
      d.yaw = Hash01(cx, cz, seed + 33) * 360;
      d.scale = 0.7f + 0.6f * Hash01(cx, cz, seed + 34);
      if (roll < 0.05f + 0.12f * Smooth((forest + 0.05f) / 0.2f)) {
        if (!free(x, z, 0) || !layout.IsClear({x, z}, 0.6f)) continue;
        d.kind = static_cast<int>(DecorKind::Bush);
      } else if (roll < 0.5f) {
        if (Hypot(x - kLandingFlat.x, z - kLandingFlat.z) < kLandingFlat.radius || roadside.Near(x, z)) continue;
        d.kind = static_cast<int>(DecorKind::Tuft);
      } else {
        continue;
      }
      layout.decor.push_back(d);
    }
  }

  // The ground's colours: by height and slope, dry and dirt patches by noise, then the
  // roads, the settlements' yards and the scenery's shadows.
  const int n = kGroundMapSize;
  const float texel = kIslandSize / n;
  layout.ground.resize(static_cast<size_t>(n) * n);
  // Colours at the field's samples first, blended to the texels after: far fewer noise calls.
  std::vector<eng::Color> atSample(static_cast<size_t>(kResolution) * kResolution);
  for (int zi = 0; zi < kResolution; ++zi) {
    const float z = zi * kStep;
    Lanes drySoil{}, dirt{}, shade{};
    for (int xi = 0; xi < kResolution; ++xi) {
      const size_t k = static_cast<size_t>(xi % 4);
      if (k == 0) {
        const Lanes xs = rowOfFour(xi);
        drySoil = biome.Fbm(Each([&](size_t i) { return xs[i] / 150 + 4; }), Same(z / 150), 2);
        dirt = patches.Fbm(Each([&](size_t i) { return xs[i] / 60; }), Same(z / 60), 2);
        shade = shape.Detail().At(Each([&](size_t i) { return xs[i] / 9; }), Same(z / 9));
      }
      float x = xi * kStep;
      float h = field->At(xi, zi);
      float s = slope(x, z);
      float dry = 0.75f * Smooth((drySoil[k] + 0.05f) / 0.4f) + 0.4f * Smooth((h - 20) / 12);
      eng::Color c = Mix(kGrass, kDryGrass, std::min(1.0f, dry));
      c = Mix(c, kDirt, 0.7f * Smooth((dirt[k] - 0.3f) / 0.15f));
      c = Mix(c, kSand, 1 - Smooth((h - 1.4f) / 1.4f));
      c = Mix(c, kWetSand, 1 - Smooth((h + 0.2f) / 0.8f));
      c = Mix(c, kRock, Smooth((s - 0.5f) / 0.3f));
      c = Mix(c, kCliff, Smooth((s - 0.95f) / 0.35f));
      float v = 0.93f + 0.1f * shade[k];
      atSample[static_cast<size_t>(zi) * kResolution + xi] = Scale(c, v);
    }
  }
  // Where each texel's middle falls between the samples: the same along both axes.
  struct Between {
    int i;
    float t;
  };
  std::vector<Between> between(static_cast<size_t>(n));
  for (int t = 0; t < n; ++t) {
    float f = (t + 0.5f) * texel / kStep;
    int i = std::min(static_cast<int>(f), kResolution - 2);
    between[static_cast<size_t>(t)] = {i, f - i};
  }
  for (int ty = 0; ty < n; ++ty) {
    const int z0 = between[static_cast<size_t>(ty)].i;
    const float w = between[static_cast<size_t>(ty)].t;
    for (int tx = 0; tx < n; ++tx) {
      const int x0 = between[static_cast<size_t>(tx)].i;
      const float u = between[static_cast<size_t>(tx)].t;
      auto S = [&](int x, int z) { return atSample[static_cast<size_t>(z) * kResolution + x]; };
      eng::Color c = Mix(Mix(S(x0, z0), S(x0 + 1, z0), u), Mix(S(x0, z0 + 1), S(x0 + 1, z0 + 1), u), w);
      float grain = 0.95f + 0.08f * Hash01(tx, ty, seed + 40);
      layout.ground[static_cast<size_t>(ty) * n + tx] = Scale(c, grain);
    }
  }
  // Paints a soft disc of colour (or darkening, when `shade` is below 1) on the ground map.
  auto stamp = [&](float x, float z, float radius, eng::Color colour, float strength, float shade) {
    int t0 = std::max(0, static_cast<int>((x - radius) / texel)), t1 = std::min(n - 1, static_cast<int>((x + radius) / texel));
    int s0 = std::max(0, static_cast<int>((z - radius) / texel)), s1 = std::min(n - 1, static_cast<int>((z + radius) / texel));
    for (int ty = s0; ty <= s1; ++ty)
      for (int tx = t0; tx <= t1; ++tx) {
        float d = Hypot((tx + 0.5f) * texel - x, (ty + 0.5f) * texel - z);
        float k = strength * (1 - Smooth((d - radius * 0.6f) / (radius * 0.4f)));
        if (k <= 0) continue;
        eng::Color& g = layout.ground[static_cast<size_t>(ty) * n + tx];
        g = shade < 1 ? Scale(g, 1 - (1 - shade) * k) : Mix(g, colour, k);
      }
  };
  for (const FlatSpot& s : layout.settlements) {
    for (int k = 0; k < 40; ++k) {
      float a = kTau * Hash01(k, 1, seed + 50), r = s.radius * 0.75f * std::sqrt(Hash01(k, 2, seed + 50));
      stamp(s.x + std::cos(a) * r, s.z + std::sin(a) * r, 9, kYard, 0.55f, 1);
    }
  }
  for (const Road& r : layout.roads)
    for (size_t i = 0; i < r.points.size(); ++i) {
      // Half-way points too, so the stamps join up.
      eng::Vec2 p = r.points[i];
      stamp(p.x, p.y, r.width * 0.6f, kRoad, 0.9f, 1);
      if (i + 1 < r.points.size()) {
        eng::Vec2 m = (p + r.points[i + 1]) * 0.5f;
        stamp(m.x, m.y, r.width * 0.6f, kRoad, 0.9f, 1);
      }
    }
  // Shadows: each thing's shade falls away from the sun, its length by its height.
  eng::Vec2 away(-kToSun.x / kToSun.y, -kToSun.z / kToSun.y);
  static constexpr float kTreeHeight[] = {9, 8, 9, 8}, kTreeCrown[] = {2.4f, 3.0f, 2.2f, 2.6f};
  for (const Placed& t : layout.trees) {
    float hgt = kTreeHeight[t.kind] * t.scale;
    for (float f : {0.35f, 0.6f, 0.85f}) {
      eng::Vec2 c = eng::Vec2(t.position.x, t.position.z) + away * (hgt * f);
      stamp(c.x, c.y, kTreeCrown[t.kind] * t.scale * 1.3f, {}, 0.5f, 0.55f);
    }
  }
  for (const Placed& r : layout.rocks) {
    static constexpr float kRockR[] = {0.6f, 1.2f, 2.2f};
    float rad = kRockR[r.kind] * r.scale;
    eng::Vec2 c = eng::Vec2(r.position.x, r.position.z) + away * (rad * 0.7f);
    stamp(c.x, c.y, rad * 1.4f, {}, 0.6f, 0.6f);
  }
  for (const Placed& b : layout.buildings) {
    eng::Vec3 e = BuildingExtent(static_cast<BuildingKind>(b.kind));
    float rad = std::max(1.0f, std::min(e.x, e.z) * 1.2f);
    int steps = 1 + static_cast<int>(e.y * glm::length(away) / 2);
    for (int k = 0; k <= steps; ++k) {
      eng::Vec2 c = eng::Vec2(b.position.x, b.position.z) + away * (e.y * k / steps);
      for (float along : {-0.6f, 0.0f, 0.6f}) {
        eng::Vec2 p = c + Turn({along * e.x, along * e.z}, b.yaw);
        stamp(p.x, p.y, rad, {}, 0.55f, 0.5f);
      }
    }
  }
  return layout;
}

eng::SceneObject& BuildIsland(eng::Engine& engine, const IslandLayout& layout) {
  auto& island = engine.CreateObject("Island");
  island.SetLayer(kit::kLayerGround);
  island.AddComponent<eng::TerrainCollider>()->SetHeightField(layout.field);

  // The ground map as a texture over the whole terrain.
  const int n = kGroundMapSize;
  auto groundMap = std::make_shared<eng::Texture>(n, n, eng::TextureFormat::RGB24, true);
  groundMap->name = "GroundMap";
  for (int y = 0; y < n; ++y) groundMap->SetPixels(y, &layout.ground[static_cast<size_t>(y) * n], n);

  const eng::HeightField& f = *layout.field;
  auto mesh = std::make_shared<eng::Mesh>();
  mesh->name = "Terrain";
  mesh->vertices.reserve(static_cast<size_t>(f.resolutionX) * f.resolutionZ);
  float sx = f.size.x / (f.resolutionX - 1), sz = f.size.z / (f.resolutionZ - 1);
  for (int zi = 0; zi < f.resolutionZ; ++zi) {
    for (int xi = 0; xi < f.resolutionX; ++xi) {
      int xa = std::max(0, xi - 1), xb = std::min(f.resolutionX - 1, xi + 1);
      int za = std::max(0, zi - 1), zb = std::min(f.resolutionZ - 1, zi + 1);
      eng::Vec3 n3(-(f.At(xb, zi) - f.At(xa, zi)) / ((xb - xa) * sx), 1, -(f.At(xi, zb) - f.At(xi, za)) / ((zb - za) * sz));
      eng::MeshVertex v;
      v.position = {xi * sx, f.At(xi, zi), zi * sz};
      v.normal = glm::normalize(n3);
      v.uv = {v.position.x / f.size.x, v.position.z / f.size.z};
      mesh->vertices.push_back(v);
    }
  }
  mesh->indices.reserve(static_cast<size_t>(f.resolutionX - 1) * (f.resolutionZ - 1) * 6);
  for (int zi = 0; zi + 1 < f.resolutionZ; ++zi) {
    for (int xi = 0; xi + 1 < f.resolutionX; ++xi) {
      auto at = [&](int x, int z) { return static_cast<uint32_t>(z * f.resolutionX + x); };
      // Front faces have (b - a) x (c - a) pointing into the ground.
      for (uint32_t i : {at(xi, zi), at(xi + 1, zi), at(xi + 1, zi + 1), at(xi, zi), at(xi + 1, zi + 1), at(xi, zi + 1)})
        mesh->indices.push_back(i);
    }
  }
  mesh->Finish();

  auto* terrain = island.AddComponent<eng::MeshRenderer>();
  terrain->shape = eng::PrimitiveShape::Terrain;
  terrain->heightField = layout.field;
  terrain->mesh = mesh;
  terrain->isStatic = true;
  terrain->castShadows = false;
  terrain->color = eng::Color::White();
  auto ground = std::make_shared<eng::Material>();
  ground->name = "Ground";
  ground->mainTexture = groundMap;
  ground->SetMainColor(eng::Color::White());
  terrain->SetMaterial(ground);

  auto* env = island.AddComponent<eng::Environment>();
  env->toSun = kToSun;
  env->sunIntensity = 1.05f;
  env->sea = true;
  env->seaLevel = kSeaLevel;
  env->fogStart = 180;
  env->fogEnd = 1500;
  return island;
}

std::shared_ptr<eng::Texture> MakeMapPicture(const IslandLayout& layout, int size) {
  auto picture = std::make_shared<eng::Texture>(size, size, eng::TextureFormat::RGB24, false);
  picture->name = "IslandMap";
  const int n = kGroundMapSize;
  const float cell = kIslandSize / size;
  eng::Vec3 light = glm::normalize(eng::Vec3(-0.5f, 0.75f, 0.45f));  // from the north-west, as maps are lit
  // Each pixel samples the height at its middle and a cell either side each way: those
  // three places along each axis are worked out once per column and once per row.
  const eng::HeightField& f = *layout.field;
  struct Around {
    AxisAt at, ahead, behind;
  };
  auto around = [&](int i, float size, int resolution) {
    float w = (i + 0.5f) * cell;
    return Around{Axis(w, size, resolution), Axis(w + cell, size, resolution), Axis(w - cell, size, resolution)};
  };
  std::vector<Around> columns(static_cast<size_t>(size));
  for (int x = 0; x < size; ++x) columns[static_cast<size_t>(x)] = around(x, f.size.x, f.resolutionX);
  // The ground map's texel under each pixel, by column and by row.
  std::vector<int> groundAt(static_cast<size_t>(size));
  for (int i = 0; i < size; ++i) groundAt[static_cast<size_t>(i)] = std::min(n - 1, i * n / size);
  std::vector<eng::Color> row(static_cast<size_t>(size));
  for (int y = 0; y < size; ++y) {
    const Around r = around(y, f.size.z, f.resolutionZ);
    const eng::Color* groundRow = &layout.ground[static_cast<size_t>(groundAt[static_cast<size_t>(y)]) * n];
    for (int x = 0; x < size; ++x) {
      const Around& c0 = columns[static_cast<size_t>(x)];
      float h = Bilinear(f, c0.at, r.at);
      eng::Color c;
      if (h < kSeaLevel) {
        float depth = kSeaLevel - h;
        c = Mix(kShallowWater, kDeepWater, Smooth(depth / 7));
        if (depth < 0.35f) c = Mix(c, kFoam, 0.6f);
      } else {
        c = groundRow[groundAt[static_cast<size_t>(x)]];
        float dx = Bilinear(f, c0.ahead, r.at) - Bilinear(f, c0.behind, r.at);
        float dz = Bilinear(f, c0.at, r.ahead) - Bilinear(f, c0.at, r.behind);
        eng::Vec3 normal = glm::normalize(eng::Vec3(-dx, 2 * cell, -dz));
        c = Scale(c, 0.55f + 0.6f * std::max(0.0f, glm::dot(normal, light)));
      }
      row[static_cast<size_t>(x)] = c;
    }
    picture->SetPixels(y, row.data(), size);
  }
  // Roads a little lighter than the ground, buildings as dark dots.
  auto dot = [&](float wx, float wz, int radius, eng::Color colour) {
    int px = static_cast<int>(wx / cell), py = static_cast<int>(wz / cell);
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx)
        if (dx * dx + dy * dy <= radius * radius + radius) picture->SetPixel(px + dx, py + dy, colour);
  };
  for (const Road& r : layout.roads)
    for (const eng::Vec2& p : r.points) dot(p.x, p.y, 1, Hex(0xC9AE82));
  for (const Placed& b : layout.buildings) {
    auto kind = static_cast<BuildingKind>(b.kind);
    if (kind == BuildingKind::Fence || kind == BuildingKind::Wall) continue;
    dot(b.position.x, b.position.z, kind == BuildingKind::Warehouse ? 3 : 2, Hex(0x3A2F2A));
  }
  return picture;
}

}  // namespace content
