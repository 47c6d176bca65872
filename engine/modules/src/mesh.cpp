/*
 * Checks a mesh's triangle indices, then derives its bounds from the vertex positions.
 */
#include "engine/modules/mesh.h"

#include <algorithm>

#include "engine/log.h"

namespace eng {

void Mesh::Finish() {
  // An empty index list passes both checks, so vertices without triangles are kept and still
  // bounded.
  bool whole = indices.size() % 3 == 0;
  bool inRange = std::all_of(indices.begin(), indices.end(), [&](uint32_t i) { return i < vertices.size(); });
  if (!whole || !inRange) {
    Log::Error("mesh '" + name + "': " + (whole ? "an index lies past the vertices" : "the indices are not whole triangles") +
               "; the mesh is left empty");
    vertices.clear();
    indices.clear();
  }
  if (vertices.empty()) {
    boundsMin_ = boundsMax_ = Vec3(0);
  } else {
    boundsMin_ = boundsMax_ = vertices.front().position;
    for (const MeshVertex& v : vertices) {
      boundsMin_ = glm::min(boundsMin_, v.position);
      boundsMax_ = glm::max(boundsMax_, v.position);
    }
  }
  // Raised on the failure path too, because emptying the mesh also changes its contents.
  ++version_;
}

}  // namespace eng
