#pragma once
// The simple shapes a mesh renderer draws without a mesh of its own, and the terrain from a
// height field, as meshes (front faces counter-clockwise seen from outside, as mesh.h says).
#include <vector>

#include "engine/modules/geometry.h"
#include "engine/modules/mesh.h"
#include "engine/modules/render.h"

namespace render {

// The unit shape of a mesh renderer (render.h); Terrain gives an empty mesh. The round shapes
// (sphere, capsule, cylinder) come at three levels: full; coarse, with about a seventh of the
// triangles, for copies a few pixels across; tiny, a third of the coarse, for copies a pixel
// or two across and for shadow maps, whose texels are coarser still. The others have one.
enum class Detail { Full, Coarse, Tiny };
eng::Mesh PrimitiveMesh(eng::PrimitiveShape shape, Detail detail = Detail::Full);
// The terrain's grid, one vertex a sample, with smooth normals and 0..1 texture coordinates.
eng::Mesh TerrainMesh(const eng::HeightField& field);

// The six planes (inward normals, of unit length) of a view-projection's frustum, and whether
// a sphere reaches inside all of them.
void FrustumPlanes(const eng::Mat4& viewProjection, eng::Vec4 (&planes)[6]);
bool SphereVisible(const eng::Vec4 (&planes)[6], eng::Vec3 centre, float radius);

// A terrain grid cut into square chunks, each kept at full, half and quarter resolution so
// that far ground costs fewer triangles. Along every edge it shares with another chunk, a
// chunk hangs a skirt down to below that edge's lowest sample: where neighbours at different
// levels leave a crack between their edges, a skirt fills it.
inline constexpr int kTerrainLevels = 3;
struct TerrainChunk {
  eng::Vec3 boundsMin{0}, boundsMax{0};  // in the grid's own space, skirts included
  eng::Mesh levels[kTerrainLevels];
};
// `grid` holds nx * nz vertices, row after row along x, as TerrainMesh makes them; the grid
// is cut into `perSide` x `perSide` chunks (fewer when it is small).
std::vector<TerrainChunk> TerrainChunks(const std::vector<eng::MeshVertex>& grid, int nx, int nz, int perSide);
// The level a chunk is drawn at, its nearest point `distance` metres from the eye, with
// `spacing` metres between the grid's samples: a level's triangles are kept under about the
// same share of the view at every distance. A map looking straight down takes the coarsest.
int TerrainLevel(float distance, float spacing, bool orthographic);
struct TerrainPick {
  int chunk = 0, level = 0;
  float distance = 0;  // from the eye to the chunk's nearest point
};
// The chunks inside a view's frustum, under the terrain's model matrix, nearest first.
std::vector<TerrainPick> PickTerrainChunks(const std::vector<TerrainChunk>& chunks, const eng::Mat4& model,
                                           float spacing, const eng::Vec4 (&planes)[6], eng::Vec3 eye,
                                           bool orthographic);

}  // namespace render
