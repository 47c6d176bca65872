// The island and its scenery: the same every time, a coast with sea round it, the landing
// flat kept clear, settlements joined by roads, and scenery that stops shots and walkers
// where it stands (trunks, walls) but lets the player in by a door.
#include <cmath>

#include "../../kit/kit_fixture.h"
#include "KitAIMotor.h"
#include "KitWeapon.h"
#include "engine/modules/mesh.h"
#include "engine/modules/render.h"
#include "engine/published.h"
#include "island.h"
#include "scenery.h"
#include "scenery_meshes.h"

namespace {

using namespace lc::test;
using content::BuildingKind;

const content::IslandLayout& Island() {
  static const content::IslandLayout layout = content::MakeIsland();
  return layout;
}

int Count(const std::vector<content::Placed>& things, BuildingKind kind) {
  return static_cast<int>(std::count_if(things.begin(), things.end(), [&](const content::Placed& p) {
    return p.kind == static_cast<int>(kind);
  }));
}

TEST(IslandLayoutTest, IsTheSameEveryTimeWithACoastSettlementsRoadsAndAClearLandingFlat) {
  const content::IslandLayout& a = Island();
  content::IslandLayout b = content::MakeIsland();
  EXPECT_EQ(a.field->heights, b.field->heights);
  ASSERT_EQ(a.trees.size(), b.trees.size());
  ASSERT_EQ(a.buildings.size(), b.buildings.size());
  for (size_t i = 0; i < a.trees.size(); i += 97) EXPECT_EQ(a.trees[i].position, b.trees[i].position);
  EXPECT_NE(content::MakeIsland(7).field->heights, a.field->heights) << "the shape comes from the seed";

  // Sea at the corners and all round, land in the middle; the coast's distance from the
  // middle wanders with the direction (no square, no circle).
  for (eng::Vec2 corner : {eng::Vec2(10, 10), eng::Vec2(990, 10), eng::Vec2(10, 990), eng::Vec2(990, 990)})
    EXPECT_LT(a.HeightAt(corner.x, corner.y), content::kSeaLevel - 2);
  float nearest = 1e9f, farthest = 0;
  for (int k = 0; k < 72; ++k) {
    float angle = 6.2831853f * k / 72;
    float r = 0;
    while (r < 500 && a.HeightAt(500 + std::cos(angle) * r, 500 + std::sin(angle) * r) > content::kSeaLevel) r += 2;
    nearest = std::min(nearest, r);
    farthest = std::max(farthest, r);
  }
  EXPECT_GT(nearest, 300) << "room to play";
  EXPECT_GT(farthest - nearest, 40) << "a shaped coast";
  EXPECT_LT(farthest, 500) << "the sea all round";
  EXPECT_GT(a.field->MaxHeight(), 25) << "hills and ridges";

  // The landing flat where it always was, level and bare.
  const content::FlatSpot& flat = content::kLandingFlat;
  for (float d : {0.0f, 40.0f, 110.0f})
    EXPECT_NEAR(a.HeightAt(flat.x + d, flat.z), flat.height, 0.05f) << d;
  auto within = [&](const std::vector<content::Placed>& things, float x, float z, float r) {
    return std::count_if(things.begin(), things.end(), [&](const content::Placed& p) {
      return std::hypot(p.position.x - x, p.position.z - z) < r;
    });
  };
  EXPECT_EQ(within(a.trees, flat.x, flat.z, flat.radius), 0);
  EXPECT_EQ(within(a.rocks, flat.x, flat.z, flat.radius), 0);
  EXPECT_EQ(within(a.buildings, flat.x, flat.z, flat.radius), 0);
  EXPECT_TRUE(a.IsClear({flat.x, flat.z}, 5));

  // Thousands of trees, every kind of building, 5 to 8 settlements each with houses and a
  // tower, and a road reaching each of them.
  EXPECT_GT(a.trees.size(), 1500u);
  EXPECT_GT(a.rocks.size(), 100u);
  EXPECT_GT(a.decor.size(), 3000u);
  ASSERT_GE(a.settlements.size(), 5u);
  ASSERT_LE(a.settlements.size(), 8u);
  for (const content::FlatSpot& s : a.settlements) {
    EXPECT_GE(within(a.buildings, s.x, s.z, s.radius - 12), 5) << "houses at " << s.x << ", " << s.z;
    EXPECT_EQ(within(a.trees, s.x, s.z, s.radius), 0);
    bool reached = false;
    for (const content::Road& r : a.roads)
      for (eng::Vec2 p : r.points) reached = reached || std::hypot(p.x - s.x, p.y - s.z) < 5;
    EXPECT_TRUE(reached) << "a road to " << s.x << ", " << s.z;
  }
  EXPECT_EQ(a.roads.size(), a.settlements.size()) << "one tree of roads over the settlements and the landing";
  for (BuildingKind kind : {BuildingKind::House, BuildingKind::Tower, BuildingKind::Warehouse})
    EXPECT_GT(Count(a.buildings, kind), 0) << static_cast<int>(kind);
  EXPECT_GT(Count(a.buildings, BuildingKind::Fence) + Count(a.buildings, BuildingKind::Wall), 20);

  // Nothing stands in the sea; a trunk's spot is not clear.
  for (const content::Placed& t : a.trees) EXPECT_GT(t.position.y, content::kSeaLevel);
  const content::Placed& tree = a.trees.front();
  EXPECT_FALSE(a.IsClear({tree.position.x, tree.position.z}, 0.5f));
  eng::Vec2 spot = a.ClearSpotNear({tree.position.x, tree.position.z}, 1);
  EXPECT_TRUE(a.IsClear(spot, 1));
}

// FNV-1a over the generated island: its heights, where every tree, rock, bush and building
// stands, the ground's colours and the map picture, byte for byte.
uint64_t Fingerprint(const content::IslandLayout& layout) {
  uint64_t h = 14695981039346656037ull;
  auto add = [&](const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;
  };
  add(layout.field->heights.data(), layout.field->heights.size() * sizeof(float));
  for (const auto* things : {&layout.trees, &layout.rocks, &layout.decor, &layout.buildings})
    add(things->data(), things->size() * sizeof(content::Placed));
  add(layout.ground.data(), layout.ground.size() * sizeof(eng::Color));
  auto picture = content::MakeMapPicture(layout, content::kMapPictureSize);
  add(picture->Pixels().data(), picture->Pixels().size());
  return h;
}

// The island of a seed never changes, however its generation is worked out: these are the
// prints of the shipped seed's island and of seed 7's. A change that means to alter the
// island updates them and says so.
TEST(IslandLayoutTest, EachSeedsIslandStaysExactlyTheSame) {
  EXPECT_EQ(Fingerprint(Island()), 0xdbaf35f31008c70bull);
  EXPECT_EQ(Fingerprint(content::MakeIsland(7)), 0x64a6f7b42f60fa41ull);
}

TEST(IslandLayoutTest, GroundColoursAndTheMapPictureFollowTheLand) {
  const content::IslandLayout& a = Island();
  const int n = content::kGroundMapSize;
  ASSERT_EQ(a.ground.size(), static_cast<size_t>(n) * n);
  auto ground = [&](float x, float z) {
    return a.ground[static_cast<size_t>(z / content::kIslandSize * n) * n + static_cast<size_t>(x / content::kIslandSize * n)];
  };
  // Grass on the landing flat: green above red and blue; a road lies in dirt (red above green).
  eng::Color flat = ground(content::kLandingFlat.x + 60, content::kLandingFlat.z + 60);
  EXPECT_GT(flat.g, flat.r);
  EXPECT_GT(flat.g, flat.b);
  eng::Vec2 onRoad = a.roads.front().points[a.roads.front().points.size() / 2];
  eng::Color road = ground(onRoad.x, onRoad.y);
  EXPECT_GT(road.r, road.g);
  // A tree's shadow is darker than the open ground beside the same tree, away from the sun.
  // A tree standing alone, so no other shade falls where it is measured.
  auto alone = std::find_if(a.trees.begin(), a.trees.end(), [&](const content::Placed& p) {
    return std::none_of(a.trees.begin(), a.trees.end(), [&](const content::Placed& q) {
      return &q != &p && std::hypot(q.position.x - p.position.x, q.position.z - p.position.z) < 16;
    });
  });
  ASSERT_NE(alone, a.trees.end());
  const content::Placed& t = *alone;
  eng::Vec2 away = glm::normalize(eng::Vec2(-content::kToSun.x, -content::kToSun.z));
  auto brightness = [](eng::Color c) { return c.r + c.g + c.b; };
  EXPECT_LT(brightness(ground(t.position.x + away.x * 3, t.position.z + away.y * 3)),
            brightness(ground(t.position.x - away.x * 6, t.position.z - away.y * 6)) * 0.95f);

  auto picture = content::MakeMapPicture(a, 256);
  ASSERT_EQ(picture->Width(), 256);
  eng::Color sea = picture->GetPixel(3, 3), land = picture->GetPixel(128, 136);
  EXPECT_GT(sea.b, sea.r) << "water at the corner";
  EXPECT_GT(land.g, land.b) << "grass in the middle";
  const content::Placed& house = a.buildings.front();
  eng::Color dot = picture->GetPixel(static_cast<int>(house.position.x / 1000 * 256), static_cast<int>(house.position.z / 1000 * 256));
  EXPECT_LT(brightness(dot), 0.8f) << "a building is a dark dot";
}

class SceneryTest : public KitTest {
 protected:
  SceneryTest() {
    content::BuildIsland(engine(), Island());
    content::BuildScenery(engine(), Island());
    RunFrames(1);
  }
  // A point in a building's own frame (front wall at +z) in the world, on the ground.
  eng::Vec3 AtBuilding(const content::Placed& b, eng::Vec3 local) const {
    return b.position + eng::math::Euler(0, b.yaw, 0) * local;
  }
  eng::Vec3 ToBuilding(const content::Placed& b, eng::Vec3 world) const {
    return glm::inverse(eng::math::Euler(0, b.yaw, 0)) * (world - b.position);
  }
  const content::Placed& FirstHouse() const {
    for (const content::Placed& b : Island().buildings)
      if (b.kind == static_cast<int>(BuildingKind::House)) return b;
    return Island().buildings.front();
  }
};

TEST_F(SceneryTest, PublishesItsCountsAndSharesOneMeshAndMaterialAKind) {
  eng::SceneObject* scenery = engine().Find("Scenery");
  ASSERT_TRUE(scenery);
  for (auto [name, count] : {std::pair{"trees", Island().trees.size()}, std::pair{"rocks", Island().rocks.size()},
                             std::pair{"buildings", Island().buildings.size()}}) {
    auto v = eng::ReadPublished(*scenery, name);
    ASSERT_TRUE(v) << name;
    EXPECT_EQ(v->value, static_cast<double>(count)) << name;
  }
  // Every pine draws the same mesh with the same material, static, with its levels of detail.
  std::set<const eng::Mesh*> meshes;
  std::set<const eng::Material*> materials;
  int pines = 0;
  for (eng::Transform* t : engine().Find("Scenery/Trees")->GetTransform().Children()) {
    if (t->Object().Name() != "Pine") continue;
    ++pines;
    auto* r = t->Object().GetComponent<eng::MeshRenderer>();
    meshes.insert(r->mesh.get());
    materials.insert(r->sharedMaterial.get());
    EXPECT_TRUE(r->isStatic);
    auto* lod = t->Object().GetComponent<eng::LodGroup>();
    ASSERT_TRUE(lod);
    ASSERT_EQ(lod->levels.size(), 2u);
    EXPECT_LT(lod->levels[1].mesh->TriangleCount(), lod->levels[0].mesh->TriangleCount());
  }
  EXPECT_GT(pines, 100);
  EXPECT_EQ(meshes.size(), 1u);
  EXPECT_EQ(materials.size(), 1u);
  // The terrain draws its own coloured mesh over the height field, and the sea is on.
  auto* island = engine().Find("Island");
  auto* terrain = island->GetComponent<eng::MeshRenderer>();
  ASSERT_TRUE(terrain->mesh);
  EXPECT_GT(terrain->mesh->TriangleCount(), 10000u);
  ASSERT_TRUE(terrain->sharedMaterial->mainTexture);
  EXPECT_TRUE(island->GetComponent<eng::Environment>()->sea);
}

TEST_F(SceneryTest, TrunksRocksAndWallsStopRaysAndTheDoorwayDoesNot) {
  auto& world = eng::PhysicsWorld::Of(engine());
  const content::Placed& tree = Island().trees[Island().trees.size() / 3];
  eng::Vec3 chest = tree.position + eng::Vec3(0, 1.2f, 0);
  eng::RaycastHit hit;
  ASSERT_TRUE(world.Raycast(chest - eng::Vec3(5, 0, 0), {1, 0, 0}, hit, 10, kit::kGroundLayers));
  EXPECT_NEAR(hit.distance, 5 - content::TrunkSize(static_cast<content::TreeKind>(tree.kind)).x * tree.scale, 0.1f);
  const content::Placed& rock = Island().rocks.front();
  EXPECT_TRUE(world.Raycast(rock.position + eng::Vec3(0, 5, 0), {0, -1, 0}, hit, 10, kit::kGroundLayers));
  EXPECT_GT(hit.point.y, rock.position.y + 0.05f) << "the rock's top, not the ground";

  const content::Placed& house = FirstHouse();
  eng::Vec3 e = content::BuildingExtent(BuildingKind::House);
  content::DoorOpening door = content::DoorOf(BuildingKind::House);
  eng::Vec3 in = eng::math::Euler(0, house.yaw, 0) * eng::Vec3(0, 0, -1);
  // Through the front wall beside the door: stopped at the wall.
  eng::Vec3 wallFrom = AtBuilding(house, {door.x + door.width + 0.8f, 1.2f, e.z + 4});
  ASSERT_TRUE(world.Raycast(wallFrom, in, hit, 20, kit::kGroundLayers));
  EXPECT_NEAR(hit.distance, 4, 0.1f);
  // Through the doorway: on to the back wall.
  eng::Vec3 doorFrom = AtBuilding(house, {door.x, 1.2f, e.z + 4});
  ASSERT_TRUE(world.Raycast(doorFrom, in, hit, 20, kit::kGroundLayers));
  EXPECT_NEAR(hit.distance, 4 + 2 * e.z - content::kWallThickness, 0.1f);
  // The roof stops what falls on it.
  ASSERT_TRUE(world.Raycast(AtBuilding(house, {e.x * 0.5f, 20, 0}), {0, -1, 0}, hit, 30, kit::kGroundLayers));
  EXPECT_GT(hit.point.y, house.position.y + e.y);
}

TEST_F(SceneryTest, ThePlayerIsStoppedByAWallAndWalksInByTheDoor) {
  const content::Placed& house = FirstHouse();
  eng::Vec3 e = content::BuildingExtent(BuildingKind::House);
  content::DoorOpening door = content::DoorOf(BuildingKind::House);
  float facing = house.yaw + 180;  // towards the front wall, from outside
  struct Case {
    const char* what;
    float x;
    bool getsIn;
  };
  for (Case c : {Case{"at the wall", door.x + door.width + 1.2f, false}, Case{"at the door", door.x, true}}) {
    SCOPED_TRACE(c.what);
    kit::KitMotor& m = Character(AtBuilding(house, {c.x, 0.1f, e.z + 3}));
    m.GetTransform().SetEulerAngles({0, facing, 0});
    GiveStick(m).v = 1;
    RunSeconds(4);
    eng::Vec3 local = ToBuilding(house, m.GetTransform().Position());
    bool inside = std::abs(local.x) < e.x - content::kWallThickness && std::abs(local.z) < e.z - content::kWallThickness;
    EXPECT_EQ(inside, c.getsIn) << local.x << ", " << local.z;
    if (!c.getsIn) {
      EXPECT_GT(local.z, e.z) << "never through the wall";
    }
    EXPECT_FALSE(m.isDead);
    engine().Destroy(m.Object());
    RunFrames(1);
  }
}

TEST_F(SceneryTest, AWallStopsAShotThatTheDoorwayLetsThrough) {
  const content::Placed& house = FirstHouse();
  eng::Vec3 e = content::BuildingExtent(BuildingKind::House);
  content::DoorOpening door = content::DoorOf(BuildingKind::House);
  auto character = [&](eng::Vec3 at, kit::KitFaction faction) -> kit::KitAIMotor& {
    engine().BeginBuild();
    auto& o = engine().CreateObject("AI");
    o.GetTransform().SetPosition(at);
    auto* m = o.AddComponent<kit::KitAIMotor>();
    m->faction = faction;
    o.AddComponent<kit::KitWeapon>()->weaponId = 2;
    engine().EndBuild();
    return *m;
  };
  kit::KitAIMotor& target = character(AtBuilding(house, {door.x, 0.1f, 0}), kit::KitFaction::Enemy);
  kit::KitAIMotor& shooter = character(AtBuilding(house, {door.x, 0.1f, e.z + 6}), kit::KitFaction::Ally);
  RunFrames(2);
  auto* weapon = shooter.GetComponent<kit::KitWeapon>();
  ASSERT_TRUE(weapon->CanFire());
  eng::Vec3 chest = target.GetTransform().Position() + eng::Vec3(0, 1.2f, 0);
  // From beside the door the line to the target crosses the front wall: the wall takes it.
  eng::Vec3 beside = AtBuilding(house, {door.x + door.width + 1.0f, 1.5f, e.z + 6});
  kit::KitShot shot = weapon->Fire(shooter, beside, chest - beside, 0);
  EXPECT_TRUE(shot.fired);
  EXPECT_TRUE(shot.hit);
  EXPECT_EQ(shot.target, nullptr);
  EXPECT_EQ(target.currentHealth, target.maxHealth) << "not hurt behind the wall";
  // Straight in through the doorway it lands.
  RunSeconds(1);
  ASSERT_TRUE(weapon->CanFire());
  eng::Vec3 front = AtBuilding(house, {door.x, 1.5f, e.z + 6});
  shot = weapon->Fire(shooter, front, chest - front, 0);
  EXPECT_EQ(shot.target, &target);
  EXPECT_LT(target.currentHealth, target.maxHealth);
}

}  // namespace
