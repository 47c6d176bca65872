#pragma once
// The simple shapes a mesh renderer draws without a mesh of its own, and the terrain from a
// height field, as meshes (front faces counter-clockwise seen from outside, as mesh.h says).
#include "engine/modules/geometry.h"
#include "engine/modules/mesh.h"
#include "engine/modules/render.h"

namespace render {

// The unit shape of a mesh renderer (render.h); Terrain gives an empty mesh.
eng::Mesh PrimitiveMesh(eng::PrimitiveShape shape);
// The terrain's grid, one vertex a sample, with smooth normals and 0..1 texture coordinates.
eng::Mesh TerrainMesh(const eng::HeightField& field);

}  // namespace render
