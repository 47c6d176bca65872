/*
 * Builds a mesh triangle by triangle: every shape comes down to Tri, which appends three vertices
 * of its own and their indices to the builder's current mesh. Quad splits into two Tri calls, and
 * the larger shapes work out corners and a rough outward direction for each face. Callers need not
 * mind the winding, as Tri fixes it from that direction. Shapes pile up in the same mesh until
 * Done hands it over and starts another.
 */
#include "mesh_builder.h"

#include <cmath>
#include <vector>

#include "noise.h"

namespace content {

namespace {
constexpr float kTau = 6.2831853f;
}

// Only the side that `outward` lies on matters, so it need be neither unit length nor exactly
// perpendicular.
void MeshBuilder::Tri(eng::Vec3 a, eng::Vec3 b, eng::Vec3 c, eng::Color color, eng::Vec3 outward) {
  eng::Vec3 g = glm::cross(b - a, c - a);
  float area = glm::length(g);
  // The length is twice the triangle's area; a degenerate face adds nothing, which also keeps the
  // division below from zero.
  if (area < 1e-8f) return;
  // The window's front faces: (b - a) x (c - a) points into the mesh (left-handed axes).
  if (glm::dot(g, outward) > 0) {
    std::swap(b, c);
    g = -g;
  }
  // By now g points inward, so its negative is the outward normal: corners (0,0,0), (1,0,0),
  // (0,0,1) facing up give g = (0,-1,0) and n = (0,1,0).
  eng::Vec3 n = -g / area;
  auto& v = mesh_->vertices;
  auto base = static_cast<uint32_t>(v.size());
  for (eng::Vec3 p : {a, b, c}) {
    eng::MeshVertex mv;
    mv.position = p;
    mv.normal = n;
    // Planar texture coordinates by the face's main axis, a metre a unit.
    if (std::abs(n.y) > 0.7f) mv.uv = {p.x, p.z};
    else if (std::abs(n.x) > std::abs(n.z)) mv.uv = {p.z, p.y};
    else mv.uv = {p.x, p.y};
    mv.color = color;
    v.push_back(mv);
  }
  for (uint32_t i = 0; i < 3; ++i) mesh_->indices.push_back(base + i);
}

void MeshBuilder::Quad(eng::Vec3 a, eng::Vec3 b, eng::Vec3 c, eng::Vec3 d, eng::Color color, eng::Vec3 outward) {
  Tri(a, b, c, color, outward);
  Tri(a, c, d, color, outward);
}

void MeshBuilder::Box(eng::Vec3 lo, eng::Vec3 hi, eng::Color color, bool bottom) {
  using V = eng::Vec3;
  Quad(V(lo.x, hi.y, lo.z), V(hi.x, hi.y, lo.z), V(hi.x, hi.y, hi.z), V(lo.x, hi.y, hi.z), color, {0, 1, 0});
  if (bottom)
    Quad(V(lo.x, lo.y, lo.z), V(hi.x, lo.y, lo.z), V(hi.x, lo.y, hi.z), V(lo.x, lo.y, hi.z), color, {0, -1, 0});
  Quad(V(lo.x, lo.y, lo.z), V(hi.x, lo.y, lo.z), V(hi.x, hi.y, lo.z), V(lo.x, hi.y, lo.z), color, {0, 0, -1});
  Quad(V(lo.x, lo.y, hi.z), V(hi.x, lo.y, hi.z), V(hi.x, hi.y, hi.z), V(lo.x, hi.y, hi.z), color, {0, 0, 1});
  Quad(V(lo.x, lo.y, lo.z), V(lo.x, lo.y, hi.z), V(lo.x, hi.y, hi.z), V(lo.x, hi.y, lo.z), color, {-1, 0, 0});
  Quad(V(hi.x, lo.y, lo.z), V(hi.x, lo.y, hi.z), V(hi.x, hi.y, hi.z), V(hi.x, hi.y, lo.z), color, {1, 0, 0});
}

void MeshBuilder::Frustum(eng::Vec3 base, float height, float r0, float r1, int sides, eng::Color color, float turn) {
  eng::Vec3 top = base + eng::Vec3(0, height, 0);
  for (int i = 0; i < sides; ++i) {
    float a0 = turn + kTau * i / sides, a1 = turn + kTau * (i + 1) / sides;
    eng::Vec3 d0(std::cos(a0), 0, std::sin(a0)), d1(std::cos(a1), 0, std::sin(a1));
    eng::Vec3 mid = glm::normalize(d0 + d1);
    // Perpendicular to the slope: going up, the side moves inward by r0 - r1 over `height`.
    eng::Vec3 out = mid * height + eng::Vec3(0, r0 - r1, 0);
    if (r1 > 0.001f) {
      Quad(base + d0 * r0, base + d1 * r0, top + d1 * r1, top + d0 * r1, color, out);
      Tri(top, top + d0 * r1, top + d1 * r1, color, {0, 1, 0});
    } else {
      Tri(base + d0 * r0, base + d1 * r0, top, color, out);
    }
  }
}

void MeshBuilder::Lump(eng::Vec3 centre, eng::Vec3 radii, int sides, int rings, eng::Color color, float jitter,
                       uint32_t seed, eng::Color bottomColor) {
  // Points ring by ring from the top pole to the bottom one.
  std::vector<eng::Vec3> pts;
  auto at = [&](int ring, int side) -> eng::Vec3& { return pts[static_cast<size_t>(ring) * sides + side]; };
  pts.resize(static_cast<size_t>(rings + 1) * sides);
  for (int r = 0; r <= rings; ++r) {
    float phi = 3.14159265f * r / rings;
    for (int s = 0; s < sides; ++s) {
      float theta = kTau * (s + 0.5f * (r % 2)) / sides;
      eng::Vec3 d(std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta));
      bool pole = r == 0 || r == rings;
      // Poles stay unjittered so that all of a pole ring's points meet at one tip.
      float k = pole ? 1 : 1 + jitter * (Hash01(r, s, seed) * 2 - 1);
      at(r, s) = centre + d * radii * k;
    }
  }
  for (int r = 0; r < rings; ++r) {
    for (int s = 0; s < sides; ++s) {
      int s1 = (s + 1) % sides;
      eng::Vec3 a = at(r, s), b = at(r, s1), c = at(r + 1, s1), d = at(r + 1, s);
      eng::Vec3 mid = (a + b + c + d) * 0.25f;
      // With centre.y 5 and radii.y 2, faces whose middle is below 4.4 take bottomColor.
      eng::Color col = (mid.y < centre.y - radii.y * 0.3f) ? bottomColor : color;
      eng::Vec3 out = mid - centre;
      // At either end one edge of the quad shrinks to the pole, leaving a single triangle.
      if (r == 0) Tri(a, c, d, col, out);
      else if (r == rings - 1) Tri(a, b, c, col, out);
      else Quad(a, b, c, d, col, out);
    }
  }
}

std::shared_ptr<eng::Mesh> MeshBuilder::Done() {
  auto out = std::move(mesh_);
  out->Finish();
  // The move left mesh_ null, so later calls need this new mesh; the constructor's name went with
  // the old one.
  mesh_ = std::make_shared<eng::Mesh>();
  return out;
}

}  // namespace content
