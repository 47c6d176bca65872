// What the 3D drawing shows: the sun's shadow of what moves, textures, fog, levels of
// detail, and the fallbacks when the driver refuses a texture or the shadow map; and the
// primitive shapes being closed.
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <tuple>

#include "engine/modules/camera.h"
#include "engine/modules/mesh.h"
#include "render/primitives.h"
#include "window_fixture.h"

namespace lc::test {
namespace {

float Brightness(eng::Color c) { return (c.r + c.g + c.b) / 3; }

std::string Text(eng::Color c) {
  return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b);
}

class SceneDrawTest : public WindowTest {
 protected:
  eng::Camera& MakeCamera(eng::Vec3 at, eng::Vec3 lookAt) {
    auto& o = engine().CreateObject("Main Camera");
    o.SetTag("MainCamera");
    o.GetTransform().SetPosition(at);
    o.GetTransform().LookAt(lookAt, {0, 1, 0});
    auto* c = o.AddComponent<eng::Camera>();
    c->backgroundColor = {0.1f, 0.2f, 0.6f, 1};
    camera_ = c;
    return *c;
  }
  eng::MeshRenderer& MakeMesh(const std::string& name, eng::PrimitiveShape shape, eng::Vec3 at, eng::Vec3 scale,
                              eng::Color color) {
    auto& o = engine().CreateObject(name);
    o.GetTransform().SetPosition(at);
    o.GetTransform().SetLocalScale(scale);
    auto* m = o.AddComponent<eng::MeshRenderer>();
    m->shape = shape;
    m->color = color;
    return *m;
  }
  eng::Environment& MakeEnvironment() { return *engine().CreateObject("Environment").AddComponent<eng::Environment>(); }
  // The sea at 0, without fog or shadows.
  eng::Environment& MakeSeaEnvironment() {
    eng::Environment& env = MakeEnvironment();
    env.sea = true;
    env.seaLevel = 0;
    env.fog = false;
    env.shadows = false;
    return env;
  }
  // The drawn colour at a point of the world.
  eng::Color At(const render::Image& shot, eng::Vec3 world) {
    eng::Vec3 s = camera_->WorldToScreenPoint(world);
    return shot.At(static_cast<int>(s.x), kHeight - 1 - static_cast<int>(s.y));
  }
  eng::Camera* camera_ = nullptr;
};

// A grey ground, a box held above it, and the sun low from +x: the shadow falls at -x.
struct ShadowCase {
  const char* name;
  bool isStatic;
  int shadowMapSize;
  bool shaded;
};

TEST_F(SceneDrawTest, AMovingBoxCastsTheSunsShadowOnTheGround) {
  const ShadowCase cases[] = {
      {"a moving box", false, 1024, true},
      {"static scenery (its shadow is baked, not drawn)", true, 1024, false},
      {"a shadow map the driver refuses", false, 1 << 20, false},
  };
  for (const ShadowCase& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    ASSERT_TRUE(Open());
    size_t logFrom = 0;
    MakeCamera({0, 9, -9}, {-1, 0, 0});
    MakeMesh("Ground", eng::PrimitiveShape::Plane, {0, 0, 0}, {3, 1, 3}, {0.7f, 0.7f, 0.7f, 1});
    MakeMesh("Box", eng::PrimitiveShape::Box, {0, 2, 0}, {1.5f, 1.5f, 1.5f}, {0.8f, 0.3f, 0.2f, 1}).isStatic = c.isStatic;
    eng::Environment& env = MakeEnvironment();
    env.toSun = {1, 1, 0};
    env.fog = false;
    env.shadowMapSize = c.shadowMapSize;
    RunFrames(2);
    render::Image shot = Shot();
    eng::Color under = At(shot, {-2, 0, 0}), beside = At(shot, {-2, 0, 3});
    if (c.shaded)
      EXPECT_LT(Brightness(under), Brightness(beside) * 0.8f) << Text(under) << " / " << Text(beside);
    else
      EXPECT_NEAR(Brightness(under), Brightness(beside), 0.03f) << Text(under) << " / " << Text(beside);
    // The frame is drawn either way: the lit ground, not black.
    EXPECT_GT(Brightness(beside), 0.4f) << Text(beside);
    if (c.shadowMapSize > 4096) {
      EXPECT_TRUE(HasLog("the driver refused the shadow map (1048576 x 1048576)", logFrom));
      RunFrames(3);
      EXPECT_EQ(CountLog("the driver refused the shadow map"), 1);
    }
  }
}

// Only what a caster's shadow may reach looks the shadow up: a moving box's shadow falls on
// a static block beside it as on the ground, while a block far from it stays lit.
TEST_F(SceneDrawTest, AMovingBoxsShadowFallsOnStaticSceneryBesideIt) {
  ASSERT_TRUE(Open());
  MakeCamera({0, 9, -9}, {-1, 0, 0});
  MakeMesh("Ground", eng::PrimitiveShape::Plane, {0, 0, 0}, {3, 1, 3}, {0.7f, 0.7f, 0.7f, 1});
  MakeMesh("Box", eng::PrimitiveShape::Box, {0, 2, 0}, {1.5f, 1.5f, 1.5f}, {0.8f, 0.3f, 0.2f, 1});
  // Its top at 1 m: the box's shadow covers x from -2.5 to 0.5 there, z from -0.75 to 0.75.
  MakeMesh("Near", eng::PrimitiveShape::Box, {-2, 0.5f, 0}, {1.5f, 1, 5}, {0.7f, 0.7f, 0.7f, 1}).isStatic = true;
  MakeMesh("Far", eng::PrimitiveShape::Box, {3, 0.5f, 8}, {1.5f, 1, 1.5f}, {0.7f, 0.7f, 0.7f, 1}).isStatic = true;
  eng::Environment& env = MakeEnvironment();
  env.toSun = {1, 1, 0};
  env.fog = false;
  RunFrames(2);
  render::Image shot = Shot();
  eng::Color under = At(shot, {-2, 1, 0}), beside = At(shot, {-2, 1, 2}), far = At(shot, {3, 1, 8});
  EXPECT_LT(Brightness(under), Brightness(beside) * 0.8f) << Text(under) << " / " << Text(beside);
  EXPECT_NEAR(Brightness(far), Brightness(beside), 0.03f) << Text(far) << " / " << Text(beside);
}

// The left half of the texture red, the right half blue, on a plane seen from above.
TEST_F(SceneDrawTest, ATexturedQuadShowsItsTextureAndARefusedOneItsFlatColour) {
  ASSERT_TRUE(Open());
  MakeCamera({0, 10, -0.01f}, {0, 0, 0});
  auto& quad = MakeMesh("Quad", eng::PrimitiveShape::Plane, {0, 0, 0}, {1, 1, 1}, eng::Color::White());
  auto texture = std::make_shared<eng::Texture>(8, 8);
  texture->name = "Halves";
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) texture->SetPixel(x, y, x < 4 ? eng::Color{0.9f, 0.1f, 0.1f, 1} : eng::Color{0.1f, 0.1f, 0.9f, 1});
  auto material = std::make_shared<eng::Material>();
  material->mainTexture = texture;
  quad.SetMaterial(material);
  RunFrames(2);
  render::Image shot = Shot();
  eng::Color left = At(shot, {-2.5f, 0, 0}), right = At(shot, {2.5f, 0, 0});
  EXPECT_GT(left.r, left.b * 3) << Text(left);
  EXPECT_GT(right.b, right.r * 3) << Text(right);

  // Pixels changed later are uploaded again.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 4; ++x) texture->SetPixel(x, y, {0.1f, 0.9f, 0.1f, 1});
  RunFrames(1);
  shot = Shot();
  left = At(shot, {-2.5f, 0, 0});
  EXPECT_GT(left.g, left.r * 3) << Text(left);

  // A texture taller than any driver takes: a warning naming it, the quad in its colour.
  auto huge = std::make_shared<eng::Texture>(1, 70000);
  huge->name = "TooTall";
  material->mainTexture = huge;
  quad.color = {0.2f, 0.8f, 0.3f, 1};
  RunFrames(2);
  EXPECT_TRUE(HasLog("the driver refused the texture 'TooTall' (1 x 70000)"));
  EXPECT_EQ(CountLog("the driver refused the texture"), 1);
  shot = Shot();
  eng::Color flat = At(shot, {-2.5f, 0, 0});
  EXPECT_GT(flat.g, 0.5f) << Text(flat);
  EXPECT_LT(flat.r, 0.4f) << Text(flat);
}

TEST_F(SceneDrawTest, FogThickensWithDistance) {
  ASSERT_TRUE(Open());
  MakeCamera({0, 1, 0}, {0, 1, 10});
  eng::Environment& env = MakeEnvironment();
  env.fogStart = 5;
  env.fogEnd = 120;
  env.fogColor = {0.9f, 0.9f, 0.9f, 1};
  env.shadows = false;
  const float distances[] = {6, 40, 90};
  for (float d : distances)
    MakeMesh("Box", eng::PrimitiveShape::Box, {d * 0.25f - 6, 1, d}, eng::Vec3(d * 0.08f), {0.1f, 0.15f, 0.5f, 1});
  RunFrames(2);
  render::Image shot = Shot();
  float previous = 1e9f;
  for (float d : distances) {
    eng::Color c = At(shot, {d * 0.25f - 6, 1, d});
    float toFog = std::abs(c.r - 0.9f) + std::abs(c.g - 0.9f) + std::abs(c.b - 0.9f);
    EXPECT_LT(toFog, previous - 0.1f) << "at " << d << " m: " << Text(c);
    previous = toFog;
  }
}

// Trees with a LodGroup: a box level up to 20 m, a magenta picture up to 60 m, then none.
TEST_F(SceneDrawTest, AFarTreeTurnsIntoItsBillboardAndAFartherOneIsNotDrawn) {
  ASSERT_TRUE(Open());
  MakeCamera({0, 2, 0}, {0, 2, 10});
  auto trunk = std::make_shared<eng::Mesh>(render::PrimitiveMesh(eng::PrimitiveShape::Box));
  struct Tree {
    float z;
    float x;
  };
  const Tree trees[] = {{10, -3}, {40, 0}, {80, 6}};
  for (const Tree& t : trees) {
    auto& m = MakeMesh("Tree", eng::PrimitiveShape::Box, {t.x, 0, t.z}, {1, 1, 1}, {0.1f, 0.8f, 0.1f, 1});
    m.mesh = trunk;
    auto* lod = m.Object().AddComponent<eng::LodGroup>();
    lod->levels.push_back({nullptr, 20});  // the renderer's own mesh
    lod->billboardColor = {1, 0, 1, 1};
    lod->billboardSize = {6, 8};
    lod->cullDistance = 60;
  }
  RunFrames(2);
  render::Image shot = Shot();
  eng::Color nearTree = At(shot, {-3, 0.2f, 10}), billboard = At(shot, {0, 4, 40}), farTree = At(shot, {6, 4, 80});
  EXPECT_GT(nearTree.g, nearTree.r * 2) << Text(nearTree);
  EXPECT_GT(billboard.r, billboard.g * 2) << Text(billboard);
  EXPECT_GT(billboard.b, billboard.g * 2) << Text(billboard);
  EXPECT_NEAR(farTree.b, 0.6f, 0.03f) << Text(farTree);  // the camera's background
  EXPECT_NEAR(farTree.r, 0.1f, 0.03f) << Text(farTree);
}

// A ball close to the camera is drawn at its full level; the same ball farther off, a few
// pixels across, at its coarse level, and a pixel or two across at its tiny one, and still
// there at each.
TEST_F(SceneDrawTest, AFarRoundShapeIsDrawnWithFewerTrianglesAndStillShows) {
  ASSERT_TRUE(Open());
  MakeCamera({0, 1, 0}, {0, 1, 10});
  eng::MeshRenderer& ball = MakeMesh("Ball", eng::PrimitiveShape::Sphere, {0, 1, 3}, {0.5f, 0.5f, 0.5f}, {1, 0, 0, 1});
  long long previous = 0;
  for (auto [distance, detail] : {std::pair{3.0f, render::Detail::Full}, {30.0f, render::Detail::Coarse}, {90.0f, render::Detail::Tiny}}) {
    SCOPED_TRACE(distance);
    ball.GetTransform().SetPosition({0, 1, distance});
    RunFrames(2);
    long long triangles = view().LastDrawStats().triangles;
    EXPECT_EQ(triangles, static_cast<long long>(render::PrimitiveMesh(eng::PrimitiveShape::Sphere, detail).TriangleCount()));
    if (previous) {
      EXPECT_LT(triangles * 2, previous);
    }
    previous = triangles;
    eng::Color seen = At(Shot(), {0, 1, distance});
    EXPECT_GT(seen.r, 0.5f) << Text(seen);
    EXPECT_LT(seen.b, 0.3f) << Text(seen);
  }
}

// Every triangle has area and every edge joins exactly two triangles: no holes, at every
// level. The sphere's and capsule's bottom caps used to keep only their degenerate triangles.
TEST(PrimitiveMeshes, AreClosed) {
  for (auto shape : {eng::PrimitiveShape::Box, eng::PrimitiveShape::Sphere, eng::PrimitiveShape::Capsule, eng::PrimitiveShape::Cylinder})
    for (auto detail : {render::Detail::Full, render::Detail::Coarse, render::Detail::Tiny}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(shape)) + " at level " + std::to_string(static_cast<int>(detail)));
      eng::Mesh m = render::PrimitiveMesh(shape, detail);
      ASSERT_GT(m.TriangleCount(), 0u);
      // Vertices at one place (the seams, the poles) are one.
      std::map<std::tuple<long, long, long>, int> places;
      auto place = [&](uint32_t i) {
        eng::Vec3 p = m.vertices[i].position * 1e4f;
        return places.try_emplace({std::lround(p.x), std::lround(p.y), std::lround(p.z)}, static_cast<int>(places.size()))
            .first->second;
      };
      std::map<std::pair<int, int>, int> edges;
      int degenerate = 0;
      for (size_t t = 0; t < m.indices.size(); t += 3) {
        int a = place(m.indices[t]), b = place(m.indices[t + 1]), c = place(m.indices[t + 2]);
        if (a == b || b == c || a == c) {
          ++degenerate;
          continue;
        }
        for (auto [u, v] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) ++edges[{std::min(u, v), std::max(u, v)}];
      }
      EXPECT_EQ(degenerate, 0);
      int open = 0;
      for (auto& [edge, count] : edges) open += count != 2;
      EXPECT_EQ(open, 0) << "edges not shared by exactly two triangles";
    }
}

// A 1000 m field on the island's grid (193 samples a side), flat at 0 with every sample in
// an odd row or column at -2 m: coarser levels, which skip those, lie flat, while the full
// level dips between them, so chunks at different levels meet with notches between them.
std::shared_ptr<eng::HeightField> NotchedField() {
  auto field = eng::HeightField::Flat(193, 193, {1000, 0, 1000});
  for (int z = 0; z < 193; ++z)
    for (int x = 0; x < 193; ++x)
      if (x % 2 || z % 2) field->heights[static_cast<size_t>(z) * 193 + x] = -2;
  return field;
}

// The terrain in chunks, seen from over its second row of chunks looking along +z: those behind
// the eye are not drawn, and the farther a chunk, the coarser its level and the fewer its
// triangles; a map looking straight down takes the coarsest level everywhere.
TEST(TerrainChunks, FarChunksAreCoarserAndChunksOutOfViewAreLeftOut) {
  auto field = NotchedField();
  eng::Mesh grid = render::TerrainMesh(*field);
  std::vector<render::TerrainChunk> chunks = render::TerrainChunks(grid.vertices, 193, 193, 8);
  ASSERT_EQ(chunks.size(), 64u);
  const float spacing = 1000.0f / 192;
  for (const render::TerrainChunk& c : chunks) {
    EXPECT_GT(c.levels[0].TriangleCount(), 3 * c.levels[1].TriangleCount());
    EXPECT_GT(c.levels[1].TriangleCount(), 3 * c.levels[2].TriangleCount());
  }

  eng::Vec3 eye(500, 120, 190);
  eng::Mat4 viewProjection = glm::perspectiveLH_NO(glm::radians(60.0f), 16.0f / 9, 0.3f, 1500.0f) *
                             glm::lookAtLH(eye, eng::Vec3(500, 0, 530), eng::Vec3(0, 1, 0));
  eng::Vec4 planes[6];
  render::FrustumPlanes(viewProjection, planes);
  std::vector<render::TerrainPick> picks = render::PickTerrainChunks(chunks, eng::Mat4(1), spacing, planes, eye, false);
  std::map<int, int> levelOf;
  for (const render::TerrainPick& p : picks) levelOf[p.chunk] = p.level;
  auto chunkAt = [](float x, float z) { return static_cast<int>(z / 125) * 8 + static_cast<int>(x / 125); };
  EXPECT_EQ(levelOf.count(chunkAt(500, 10)), 0u) << "the row of chunks behind the eye";
  ASSERT_EQ(levelOf.count(chunkAt(500, 200)), 1u);
  ASSERT_EQ(levelOf.count(chunkAt(500, 400)), 1u);
  ASSERT_EQ(levelOf.count(chunkAt(500, 900)), 1u);
  EXPECT_EQ(levelOf[chunkAt(500, 200)], 0);
  EXPECT_EQ(levelOf[chunkAt(500, 400)], 1);
  EXPECT_EQ(levelOf[chunkAt(500, 900)], 2);
  EXPECT_LT(picks.size(), 56u) << "the chunks beside the view are left out too";
  for (size_t i = 1; i < picks.size(); ++i) EXPECT_LE(picks[i - 1].distance, picks[i].distance) << "nearest first";

  eng::Mat4 map = glm::orthoLH_NO(-600.0f, 600.0f, -600.0f, 600.0f, 0.3f, 1000.0f) *
                  glm::lookAtLH(eng::Vec3(500, 500, 500), eng::Vec3(500, 0, 500), eng::Vec3(0, 0, 1));
  render::FrustumPlanes(map, planes);
  picks = render::PickTerrainChunks(chunks, eng::Mat4(1), spacing, planes, {500, 500, 500}, true);
  EXPECT_EQ(picks.size(), 64u);
  for (const render::TerrainPick& p : picks) EXPECT_EQ(p.level, render::kTerrainLevels - 1);
}

// The notched field drawn against a magenta background, from low over its -z edge: chunks
// at all three levels meet in view, and no background shows through between them.
TEST_F(SceneDrawTest, TerrainChunksAtDifferentLevelsLeaveNoCracks) {
  ASSERT_TRUE(Open());
  eng::Camera& camera = MakeCamera({480, 120, -60}, {480, 0, 300});
  camera.backgroundColor = {1, 0, 1, 1};
  camera.farClipPlane = 1500;
  auto& terrain = MakeMesh("Terrain", eng::PrimitiveShape::Terrain, {0, 0, 0}, {1, 1, 1}, {0.6f, 0.6f, 0.6f, 1});
  terrain.heightField = NotchedField();
  RunFrames(2);
  render::Image shot = Shot();
  auto background = [&](int x, int y) {
    eng::Color c = shot.At(x, y);
    return c.r > 0.9f && c.g < 0.1f && c.b > 0.9f;
  };
  // Each row from its first to its last ground pixel, away from the field's own outline.
  int top = -1, cracks = 0, rows = 0;
  for (int y = 0; y < kHeight; ++y) {
    int first = -1, last = -1;
    for (int x = 0; x < kWidth; ++x)
      if (!background(x, y)) {
        if (first < 0) first = x;
        last = x;
      }
    if (first < 0) continue;
    if (top < 0) top = y;
    if (y < top + 10) continue;
    ++rows;
    for (int x = first + 3; x < last - 3; ++x) cracks += background(x, y);
  }
  EXPECT_GT(rows, kHeight / 2) << "the ground fills most of the view";
  EXPECT_EQ(cracks, 0) << "background pixels between the chunks";
}

// An islet in the middle of a 640 m field whose ground elsewhere lies 20 m under the sea,
// seen from high above against a magenta background: the sea near the islet, over its
// depth map's shallows, and the sea far past the map (drawn by the deep water's cheaper
// pass) are both drawn, the shallows lighter than the deep water.
TEST_F(SceneDrawTest, TheSeaIsDrawnOverTheShallowsAndFarPastTheDepthMap) {
  ASSERT_TRUE(Open());
  eng::Camera& camera = MakeCamera({320, 700, -200}, {320, 0, 320});
  camera.backgroundColor = {1, 0, 1, 1};
  camera.farClipPlane = 3000;
  auto field = eng::HeightField::Flat(65, 65, {640, 0, 640});
  for (int z = 0; z < 65; ++z)
    for (int x = 0; x < 65; ++x)
      field->heights[static_cast<size_t>(z) * 65 + x] = std::max(-20.0f, 5 - std::hypot(x * 10.0f - 320, z * 10.0f - 320) / 10);
  auto& terrain = MakeMesh("Terrain", eng::PrimitiveShape::Terrain, {0, 0, 0}, {1, 1, 1}, {0.6f, 0.5f, 0.3f, 1});
  terrain.heightField = field;
  MakeSeaEnvironment();
  RunFrames(2);
  render::Image shot = Shot();
  eng::Color shallow = At(shot, {320, 0, 250}), deep = At(shot, {320, 0, 1000}), farther = At(shot, {-400, 0, 900});
  for (eng::Color c : {shallow, deep, farther}) {
    EXPECT_FALSE(c.r > 0.9f && c.g < 0.1f && c.b > 0.9f) << "the background shows: " << Text(c);
    EXPECT_GT(c.b, c.r) << Text(c);
  }
  EXPECT_GT(shallow.g, deep.g + 0.05f) << Text(shallow) << " against " << Text(deep);
}

// A plateau 640 m across, the camera over its middle looking out to sea: the water under the
// plateau is not drawn, and past its edge it still is. The same plateau sunk under the sea
// has all of it drawn.
TEST_F(SceneDrawTest, TheSeaUnderDryLandIsLeftOutAndPastTheCoastItIsDrawn) {
  auto frame = [&](float plateau, long long& triangles) {
    Restart();
    EXPECT_TRUE(Open());
    eng::Camera& camera = MakeCamera({320, 60, 320}, {320, 0, 900});
    camera.backgroundColor = {1, 0, 1, 1};
    camera.farClipPlane = 3000;
    auto& terrain = MakeMesh("Terrain", eng::PrimitiveShape::Terrain, {0, plateau, 0}, {1, 1, 1}, {0.6f, 0.5f, 0.3f, 1});
    terrain.heightField = eng::HeightField::Flat(65, 65, {640, 0, 640});
    MakeSeaEnvironment();
    RunFrames(2);
    triangles = view().LastDrawStats().triangles;
    return Shot();
  };
  long long dryTriangles = 0, wetTriangles = 0;
  render::Image dry = frame(20, dryTriangles);
  eng::Color land = At(dry, {320, 20, 500}), sea = At(dry, {320, 0, 1200});
  frame(-20, wetTriangles);
  EXPECT_LT(dryTriangles + 1000, wetTriangles);
  EXPECT_GT(land.r, land.b) << "the plateau: " << Text(land);
  EXPECT_FALSE(sea.r > 0.9f && sea.g < 0.1f && sea.b > 0.9f) << "the background shows past the coast: " << Text(sea);
  EXPECT_GT(sea.b, sea.r) << Text(sea);
}

TEST_F(SceneDrawTest, AOneByOneWindowWithShadowsAndSeaKeepsStepping) {
  ASSERT_TRUE(Open());
  MakeCamera({0, 5, -10}, {0, 0, 0});
  MakeMesh("Box", eng::PrimitiveShape::Box, {0, 1, 0}, {1, 1, 1}, eng::Color::White());
  MakeEnvironment().sea = true;
  RunFrames(2);
  StepAtOneByOne();
  render::Image shot = Shot();
  EXPECT_GT(Brightness(At(shot, {0, 1.5f, 0})), 0.3f);
}


// A zone wall of the energy wall's material before a black sky: it glows most at its
// foot, fades out by its fade height (nothing drawn above it, however tall the mesh), and its
// bands move.
TEST_F(SceneDrawTest, AnEnergyWallGlowsAtItsFootFadesWithHeightAndItsBandsMove) {
  ASSERT_TRUE(Open());
  MakeCamera({0, 10, -30}, {0, 10, 0});
  auto& wall = MakeMesh("Wall", eng::PrimitiveShape::Box, {0, 0, 0}, {40, 100, 0.2f}, {0.22f, 0.776f, 0.957f, 0.25f});
  auto energy = std::make_shared<eng::Material>("Zone/EnergyWall");
  energy->SetFloat("_FadeHeight", 20);
  energy->SetFloat("_BaseGlow", 1.5f);
  energy->SetFloat("_BandCount", 6);
  energy->SetFloat("_BandSpeed", 0.35f);
  wall.SetMaterial(energy);
  eng::Environment& env = MakeEnvironment();
  env.fog = false;
  env.seaLevel = 0;
  env.skyZenith = env.skyHorizon = {0, 0, 0, 1};
  env.cloudCover = 0;
  RunFrames(2);
  render::Image shot = Shot();
  // Brightness up the wall's face, averaged over a band's height to leave the bands out.
  auto band = [&](const render::Image& image, float y0, float y1) {
    float sum = 0;
    int n = 0;
    for (float y = y0; y <= y1; y += 0.25f, ++n) sum += Brightness(At(image, {0, y, 0}));
    return sum / static_cast<float>(n);
  };
  float foot = band(shot, 0.2f, 2.0f), middle = band(shot, 8, 11.3f), top = band(shot, 15, 18.3f);
  EXPECT_GT(foot, middle * 1.3f) << foot << " / " << middle;
  EXPECT_GT(middle, top * 1.3f) << middle << " / " << top;
  EXPECT_GT(top, 0.005f);
  // Above the fade height the background shows.
  EXPECT_LT(Brightness(At(shot, {0, 22, 0})), 0.01f) << Text(At(shot, {0, 22, 0}));
  // A second later the bands have moved up the face.
  RunFrames(60);
  render::Image later = Shot();
  float changed = 0;
  for (float y = 3; y < 14; y += 0.25f) changed += std::abs(Brightness(At(later, {0, y, 0})) - Brightness(At(shot, {0, y, 0})));
  EXPECT_GT(changed, 0.2f);
}

}  // namespace
}  // namespace lc::test
