#pragma once
// Meshes made in code, levels of detail, and the scene's light and atmosphere. Headless runs
// hold all of it as data; the window draws it.
//
// A mesh renderer (render.h) with a `mesh` draws that mesh in place of its primitive shape.
// Renderers that share one mesh and one material are drawn together (instanced), so scenery
// shares its meshes and materials rather than copying them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace eng {

class Texture;

struct MeshVertex {
  Vec3 position{0};
  Vec3 normal{0, 1, 0};
  Vec2 uv{0};
  Color color = Color::White();  // multiplies the renderer's colour and the material's
};

// Triangles by index into the vertices, three a triangle, front faces counter-clockwise
// seen from outside (the engine's axes are left-handed, so for a front face a, b, c the
// cross product (b - a) x (c - a) points into the mesh; the window culls back faces). Build it, then call Finish(); a renderer draws what Finish() last saw.
class Mesh {
 public:
  std::string name;
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;

  // Checks the indices (a whole number of triangles, each index in range; a bad mesh is
  // emptied with an error naming it), computes the bounds and bumps the version.
  void Finish();
  Vec3 BoundsMin() const { return boundsMin_; }
  Vec3 BoundsMax() const { return boundsMax_; }
  // Changes each time Finish() runs, so a drawer knows to upload it again.
  uint64_t Version() const { return version_; }
  size_t TriangleCount() const { return indices.size() / 3; }

 private:
  Vec3 boundsMin_{0}, boundsMax_{0};
  uint64_t version_ = 0;
};

// Distance levels of detail for the mesh renderer on the same object: within each level's
// distance (from the camera, in world units, nearest level first) that level's mesh is
// drawn; past the last level the billboard (a flat camera-facing picture of `billboardSize`
// metres, in `billboardColor` times its texture) up to `cullDistance`; past that, nothing.
class LodGroup : public Component {
 public:
  struct Level {
    std::shared_ptr<const Mesh> mesh;
    float distance = 0;
  };
  std::vector<Level> levels;
  std::shared_ptr<Texture> billboard;  // null: a flat colour
  Color billboardColor = Color::White();
  Vec2 billboardSize{1, 1};  // width and height; its foot is at the object's origin
  float cullDistance = 1000;
};

// The scene's sun, sky, fog and sea as plain values: an Environment holds them, and the
// window draws with these defaults when the scene has none.
struct EnvironmentSettings {
  Vec3 toSun{0.35f, 0.8f, 0.3f};  // direction towards the sun (normalised when drawn)
  Color sunColor{1.0f, 0.914f, 0.769f, 1};
  float sunIntensity = 1.0f;
  Color ambientSky{0.616f, 0.722f, 0.851f, 1};
  Color ambientGround{0.42f, 0.369f, 0.29f, 1};
  float ambientIntensity = 0.75f;  // scales both ambient colours
  Color skyZenith{0.29f, 0.471f, 0.71f, 1};
  Color skyHorizon{0.812f, 0.89f, 0.941f, 1};
  bool fog = true;
  Color fogColor{0.812f, 0.89f, 0.941f, 1};  // the horizon's, so far things fade into the sky
  float fogStart = 150, fogEnd = 1400;
  float cloudCover = 0.4f;  // 0 clear .. 1 overcast
  bool shadows = true;      // the sun's shadows of what moves
  int shadowMapSize = 1024;     // texels a side of the sun's shadow map
  float shadowDistance = 60;    // how far from the camera moving things cast shadows
  // The sea: a water plane at `seaLevel` to the horizon, lighter where it is shallow over
  // the terrain (the height field of the scene's terrain renderer), with foam at the shore.
  bool sea = false;
  float seaLevel = 0;
  Color seaDeep{0.122f, 0.306f, 0.42f, 1};
  Color seaShallow{0.247f, 0.631f, 0.659f, 1};
  Color seaFoam{0.91f, 0.957f, 0.949f, 1};
};

// The scene's sun, sky, fog and sea. The window uses the first active and enabled one in
// the tree, else the defaults above.
class Environment : public Component, public EnvironmentSettings {};

}  // namespace eng
