/*
 * Turns an island layout into scene objects that can be seen and collided with. BuildScenery makes
 * the meshes once, then takes each tree, rock and building through Place for its transform and
 * Dress for its drawing, and adds colliders last. Rock and building colliders read RockRadii,
 * BuildingExtent and DoorOf, which also shape the meshes, but some roof, tower and wall numbers
 * are written out in both places and must change together. Bushes and tufts go through MergedDecor
 * and get no collider.
 */
#include "scenery.h"

#include <cmath>
#include <map>
#include <string>

#include "KitLayers.h"
#include "engine/modules/mesh.h"
#include "engine/modules/physics.h"
#include "engine/modules/render.h"
#include "engine/published.h"
#include "mesh_builder.h"
#include "scenery_meshes.h"

namespace content {

namespace {

using V = eng::Vec3;

// Distances at which the near mesh gives way to the far one, the far one to the flat billboard,
// and drawing stops. A tree is a billboard from 320 to 1000; rocks and buildings have far equal to
// cull, so they have no billboard stretch.
struct Lods {
  float near, far, cull;
};
constexpr Lods kTreeLods{70, 320, 1000};
constexpr Lods kRockLods{60, 300, 300};
constexpr Lods kBuildingLods{220, 1500, 1500};
constexpr float kBushCell = 125, kTuftCell = 62.5f;
constexpr float kBushReach = 260, kTuftReach = 110;

std::shared_ptr<eng::Material> KindMaterial(const std::string& name) {
  auto m = std::make_shared<eng::Material>();
  m->name = name;
  m->SetMainColor(eng::Color::White());
  return m;
}

// The object's renderer and levels of detail for one kind.
void Dress(eng::SceneObject& o, const KindMeshes& k, const std::shared_ptr<eng::Material>& material, Lods lods) {
  auto* r = o.AddComponent<eng::MeshRenderer>();
  r->mesh = k.near;
  r->isStatic = true;
  r->SetMaterial(material);
  auto* lod = o.AddComponent<eng::LodGroup>();
  lod->levels = {{k.near, lods.near}, {k.far, lods.far}};
  lod->billboardColor = k.billboard;
  lod->billboardSize = k.billboardSize;
  lod->cullDistance = lods.cull;
}

eng::SceneObject& Place(eng::Engine& engine, const std::string& name, eng::Transform& parent, const Placed& p) {
  auto& o = engine.CreateObject(name, &parent);
  o.SetLayer(kit::kLayerGround);
  auto& t = o.GetTransform();
  t.SetPosition(p.position);
  t.SetEulerAngles({0, p.yaw, 0});
  if (p.scale != 1) t.SetLocalScale(V(p.scale));
  return o;
}

void Box(eng::SceneObject& o, V centre, V size) {
  auto* c = o.AddComponent<eng::BoxCollider>();
  c->SetCenter(centre);
  c->SetSize(size);
}

// A roof's two slopes as tilted slabs under the building, so what lands on it stands on it.
void RoofColliders(eng::Engine& engine, eng::SceneObject& building, float hx, float hz, float top, float rise,
                   float overhang) {
  // The slope runs on past the wall at the same pitch, so the eaves end below the wall top. With
  // hx 4, rise 1.8 and overhang 0.45, ex is 4.45, drop 0.2025 and lift 2.0025; 2.0025 / 4.45 is
  // 0.45, the same as 1.8 / 4. GableRoof does the same sum for the drawn roof.
  float ex = hx + overhang, drop = rise * overhang / hx;
  float run = ex, lift = rise + drop;
  float length = std::hypot(run, lift);
  constexpr float kThickness = 0.3f;
  for (float side : {-1.0f, 1.0f}) {
    // Each slab is a child object because its tilt needs a transform of its own; as a child it
    // also follows the building's yaw.
    auto& slab = engine.CreateObject("Roof", &building.GetTransform());
    slab.SetLayer(kit::kLayerGround);
    V normal = glm::normalize(V(side * lift, run, 0));
    V mid(side * run * 0.5f, top - drop + lift * 0.5f, 0);
    // mid lies on the drawn slope, halfway from eave to ridge. Going back half a thickness along
    // the normal puts the slab's top face there instead of its core.
    slab.GetTransform().SetLocalPosition(mid - normal * (kThickness * 0.5f));
    // Local y becomes the slope's normal and z stays along the ridge, which leaves x running along
    // the slope, so the size below reads length, thickness, depth.
    slab.GetTransform().SetLocalRotation(eng::math::LookRotation({0, 0, 1}, normal));
    slab.AddComponent<eng::BoxCollider>()->SetSize({length, kThickness, (hz + overhang) * 2});
  }
}

// The walls of a building with a door opening in its front (+z) wall.
void WallColliders(eng::SceneObject& o, BuildingKind kind) {
  V e = BuildingExtent(kind);
  float t = kWallThickness, top = e.y;
  DoorOpening door = DoorOf(kind);
  Box(o, {0, top / 2, -e.z + t / 2}, {e.x * 2, top, t});
  Box(o, {-e.x + t / 2, top / 2, 0}, {t, top, e.z * 2 - 2 * t});
  Box(o, {e.x - t / 2, top / 2, 0}, {t, top, e.z * 2 - 2 * t});
  // The front wall is three boxes round the opening. A House door at x -1, 1.4 wide, gives d0 =
  // -1.7 and d1 = -0.3. The opening must lie within the wall and below its top, or a box gets a
  // negative size.
  float d0 = door.x - door.width / 2, d1 = door.x + door.width / 2;
  Box(o, {(d0 - e.x) / 2, top / 2, e.z - t / 2}, {d0 + e.x, top, t});
  Box(o, {(d1 + e.x) / 2, top / 2, e.z - t / 2}, {e.x - d1, top, t});
  Box(o, {door.x, (door.height + top) / 2, e.z - t / 2}, {door.width, top - door.height, t});
}

void BuildingColliders(eng::Engine& engine, eng::SceneObject& o, BuildingKind kind) {
  V e = BuildingExtent(kind);
  switch (kind) {
    case BuildingKind::House:
    case BuildingKind::LongHouse:
      WallColliders(o, kind);
      // Rise and overhang must equal those HouseInto gives GableRoof, or things would come to rest
      // off the visible roof.
      RoofColliders(engine, o, e.x, e.z, e.y, kRoofRise, 0.45f);
      break;
    case BuildingKind::Warehouse:
      WallColliders(o, kind);
      RoofColliders(engine, o, e.x, e.z, e.y, 1.2f, 0.3f);
      break;
    case BuildingKind::Tower: {
      // The legs end at 8.2 and the deck fills 6.0 to 6.2, as TowerInto draws them with h = 6.
      float leg = e.x - 0.2f;
      for (float x : {-leg, leg})
        for (float z : {-leg, leg}) Box(o, {x, 4.1f, z}, {0.3f, 8.2f, 0.3f});
      Box(o, {0, 6.1f, 0}, {e.x * 2, 0.2f, e.z * 2});
      break;
    }
    // The extra 0.15 is the cap that WallInto lays on top.
    case BuildingKind::Wall: Box(o, {0, (e.y + 0.15f) / 2, 0}, {e.x * 2, e.y + 0.15f, e.z * 2}); break;
    case BuildingKind::Fence: Box(o, {0, e.y / 2, 0}, {e.x * 2, e.y, 0.12f}); break;
  }
}

// Copies a mesh, turned and scaled and moved, into a builder's mesh.
void Append(eng::Mesh& into, const eng::Mesh& part, V offset, float yaw, float scale) {
  eng::Quat q = eng::math::Euler(0, yaw, 0);
  // Taken before any vertex is added: with 12 vertices already there, the part's index 2 becomes
  // 14.
  auto base = static_cast<uint32_t>(into.vertices.size());
  for (eng::MeshVertex v : part.vertices) {
    v.position = offset + q * (v.position * scale);
    v.normal = q * v.normal;
    into.vertices.push_back(v);
  }
  for (uint32_t i : part.indices) into.indices.push_back(base + i);
}

// Bushes or tufts merged into one mesh a cell, each cell an object at its middle.
void MergedDecor(eng::Engine& engine, eng::Transform& parent, const IslandLayout& layout, DecorKind kind,
                 const KindMeshes& meshes, float cell, float reach) {
  int cells = static_cast<int>(std::ceil(kIslandSize / cell));
  auto cellOf = [&](const Placed& d) {
    // The clamp keeps items on or past the island's edge in the outermost cell. With cells of 125,
    // x = 300 falls in column 2.
    int cx = std::clamp(static_cast<int>(d.position.x / cell), 0, cells - 1);
    int cz = std::clamp(static_cast<int>(d.position.z / cell), 0, cells - 1);
    return cz * cells + cx;
  };
  // How many land in each cell first, so each cell's mesh is sized once.
  std::map<int, size_t> counts;
  for (const Placed& d : layout.decor)
    if (d.kind == static_cast<int>(kind)) ++counts[cellOf(d)];
  std::map<int, std::shared_ptr<eng::Mesh>> merged;
  for (const Placed& d : layout.decor) {
    if (d.kind != static_cast<int>(kind)) continue;
    const int index = cellOf(d);
    auto& mesh = merged[index];
    if (!mesh) {
      mesh = std::make_shared<eng::Mesh>();
      mesh->name = meshes.near->name + "Cell";
      mesh->vertices.reserve(counts[index] * meshes.near->vertices.size());
      mesh->indices.reserve(counts[index] * meshes.near->indices.size());
    }
    // Undoes cellOf's packing: the column is the remainder, the row the quotient. Vertices are
    // stored relative to this middle and the object is later placed on it, so the two cancel;
    // height stays in the vertices because the middle is at y 0.
    V middle((index % cells + 0.5f) * cell, 0, (index / cells + 0.5f) * cell);
    Append(*mesh, *meshes.near, d.position - middle, d.yaw, d.scale);
  }
  auto material = KindMaterial("Decor/" + meshes.near->name);
  const std::string name = kind == DecorKind::Bush ? "Bushes" : "Tufts";
  for (auto& [index, mesh] : merged) {
    mesh->Finish();
    auto& o = engine.CreateObject(name, &parent);
    o.GetTransform().SetPosition({(index % cells + 0.5f) * cell, 0, (index / cells + 0.5f) * cell});
    auto* r = o.AddComponent<eng::MeshRenderer>();
    r->mesh = mesh;
    r->isStatic = true;
    r->castShadows = false;
    r->SetMaterial(material);
    auto* lod = o.AddComponent<eng::LodGroup>();
    lod->levels = {{mesh, reach}};
    lod->cullDistance = reach;
  }
}

}  // namespace

void Scenery::Publish(eng::PublishedValues& out) const {
  out.Number("trees", trees);
  out.Number("rocks", rocks);
  out.Number("buildings", buildings);
}

// The kinds in the layout index the name, mesh and material arrays directly, so they must lie
// within their enums. The local meshes may go at the end, since the objects share ownership of
// them.
eng::SceneObject& BuildScenery(eng::Engine& engine, const IslandLayout& layout) {
  SceneryMeshes meshes = MakeSceneryMeshes();
  auto& root = engine.CreateObject("Scenery");
  auto* counts = root.AddComponent<Scenery>();

  auto& trees = engine.CreateObject("Trees", &root.GetTransform());
  static const char* kTreeNames[] = {"Pine", "Oak", "Birch", "Palm"};
  std::array<std::shared_ptr<eng::Material>, kTreeKinds> treeMaterials;
  for (int i = 0; i < kTreeKinds; ++i) treeMaterials[i] = KindMaterial(std::string("Tree/") + kTreeNames[i]);
  for (const Placed& t : layout.trees) {
    auto& o = Place(engine, kTreeNames[t.kind], trees.GetTransform(), t);
    Dress(o, meshes.trees[t.kind], treeMaterials[t.kind], kTreeLods);
    eng::Vec2 trunk = TrunkSize(static_cast<TreeKind>(t.kind));
    auto* c = o.AddComponent<eng::CapsuleCollider>();
    c->SetRadius(trunk.x);
    c->SetHeight(trunk.y);
    // Half the height up, so the capsule stands on the ground: a Pine's is 3 high with its centre
    // at 1.5.
    c->SetCenter({0, trunk.y / 2, 0});
  }
  counts->trees = static_cast<int>(layout.trees.size());

  auto& rocks = engine.CreateObject("Rocks", &root.GetTransform());
  static const char* kRockNames[] = {"Stone", "Rock", "Boulder"};
  std::array<std::shared_ptr<eng::Material>, kRockKinds> rockMaterials;
  for (int i = 0; i < kRockKinds; ++i) rockMaterials[i] = KindMaterial(std::string("Rock/") + kRockNames[i]);
  for (const Placed& r : layout.rocks) {
    auto& o = Place(engine, kRockNames[r.kind], rocks.GetTransform(), r);
    Dress(o, meshes.rocks[r.kind], rockMaterials[r.kind], kRockLods);
    V radii = RockRadii(static_cast<RockKind>(r.kind));
    auto* c = o.AddComponent<eng::SphereCollider>();
    // One sphere stands in for the lump, with the mean radius cut by 15 percent. A Stone gives
    // (0.6 + 0.4 + 0.5) / 3 * 0.85 = 0.425, centred at 0.4 * 0.3 = 0.12.
    c->SetRadius((radii.x + radii.y + radii.z) / 3 * 0.85f);
    c->SetCenter({0, radii.y * kRockSink, 0});
  }
  counts->rocks = static_cast<int>(layout.rocks.size());

  auto& buildings = engine.CreateObject("Buildings", &root.GetTransform());
  static const char* kBuildingNames[] = {"House", "LongHouse", "Warehouse", "Tower", "Wall", "Fence"};
  std::array<std::shared_ptr<eng::Material>, kBuildingKinds> buildingMaterials;
  for (int i = 0; i < kBuildingKinds; ++i)
    buildingMaterials[i] = KindMaterial(std::string("Building/") + kBuildingNames[i]);
  for (const Placed& b : layout.buildings) {
    auto kind = static_cast<BuildingKind>(b.kind);
    auto& o = Place(engine, kBuildingNames[b.kind], buildings.GetTransform(), b);
    Dress(o, meshes.buildings[b.kind], buildingMaterials[b.kind], kBuildingLods);
    BuildingColliders(engine, o, kind);
  }
  counts->buildings = static_cast<int>(layout.buildings.size());

  auto& decor = engine.CreateObject("Decor", &root.GetTransform());
  MergedDecor(engine, decor.GetTransform(), layout, DecorKind::Bush, meshes.decor[0], kBushCell, kBushReach);
  MergedDecor(engine, decor.GetTransform(), layout, DecorKind::Tuft, meshes.decor[1], kTuftCell, kTuftReach);
  return root;
}

}  // namespace content
