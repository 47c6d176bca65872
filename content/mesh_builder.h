#pragma once
// Flat-shaded low-poly meshes put together from faces, boxes, prisms and lumps.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/modules/mesh.h"

namespace content {

class MeshBuilder {
 public:
  explicit MeshBuilder(std::string name) { mesh_->name = std::move(name); }

  // A triangle seen from the side `outward` points to; its vertices are turned to face it.
  void Tri(eng::Vec3 a, eng::Vec3 b, eng::Vec3 c, eng::Color color, eng::Vec3 outward);
  // A flat four-cornered face, corners in order round its edge.
  void Quad(eng::Vec3 a, eng::Vec3 b, eng::Vec3 c, eng::Vec3 d, eng::Color color, eng::Vec3 outward);
  // An axis-aligned box; `bottom` adds its underside.
  void Box(eng::Vec3 min, eng::Vec3 max, eng::Color color, bool bottom = false);
  // A prism or frustum of `sides` round the y axis from `base` up `height`, radius r0 at
  // the foot and r1 at the top (0: a cone), with its top cap.
  void Frustum(eng::Vec3 base, float height, float r0, float r1, int sides, eng::Color color, float turn = 0);
  // A faceted lump: a sphere of `sides` x `rings`, squashed to `radii`, its points pushed
  // in and out by up to `jitter` of its size from `seed`.
  void Lump(eng::Vec3 centre, eng::Vec3 radii, int sides, int rings, eng::Color color, float jitter, uint32_t seed,
            eng::Color bottomColor);

  // Finishes and hands the mesh over; the builder is empty after.
  std::shared_ptr<eng::Mesh> Done();
  size_t VertexCount() const { return mesh_->vertices.size(); }

 private:
  std::shared_ptr<eng::Mesh> mesh_ = std::make_shared<eng::Mesh>();
};

}  // namespace content
