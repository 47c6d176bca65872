#include "render/primitives.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace render {
namespace {

using eng::Vec2;
using eng::Vec3;

constexpr float kPi = 3.14159265f;

// Triangles are turned round where needed so that each one is counter-clockwise seen from
// outside: in the engine's left-handed axes its cross product points against its normals.
struct Builder {
  eng::Mesh mesh;
  uint32_t Add(Vec3 p, Vec3 n, Vec2 uv) {
    eng::MeshVertex v;
    v.position = p;
    v.normal = n;
    v.uv = uv;
    mesh.vertices.push_back(v);
    return static_cast<uint32_t>(mesh.vertices.size() - 1);
  }
  void Triangle(uint32_t a, uint32_t b, uint32_t c) {
    const auto& v = mesh.vertices;
    Vec3 outward = v[a].normal + v[b].normal + v[c].normal;
    if (glm::dot(glm::cross(v[b].position - v[a].position, v[c].position - v[a].position), outward) > 0) std::swap(b, c);
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
  }
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }
  eng::Mesh Done(const char* name) {
    mesh.name = name;
    mesh.Finish();
    return std::move(mesh);
  }
};

eng::Mesh Box() {
  Builder b;
  const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {1.0f, -1.0f}) {
      Vec3 n = axes[axis] * sign, u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
      Vec3 c = n * 0.5f;
      uint32_t i0 = b.Add(c - (u + v) * 0.5f, n, {0, 0}), i1 = b.Add(c + (u - v) * 0.5f, n, {1, 0});
      uint32_t i2 = b.Add(c + (u + v) * 0.5f, n, {1, 1}), i3 = b.Add(c + (v - u) * 0.5f, n, {0, 1});
      b.Quad(i0, i1, i2, i3);
    }
  return b.Done("Box");
}

// Rings of a round shape about y, top to bottom: each ring's height, radius and normal's y
// and radial parts.
struct Ring {
  float y, radius, ny, nr;
};

eng::Mesh Round(const char* name, const std::vector<Ring>& rings, int segments) {
  Builder b;
  std::vector<uint32_t> previous;
  float previousRadius = 0;
  for (size_t i = 0; i < rings.size(); ++i) {
    const Ring& r = rings[i];
    std::vector<uint32_t> ring;
    float v = 1.0f - static_cast<float>(i) / static_cast<float>(rings.size() - 1);
    for (int s = 0; s <= segments; ++s) {
      float a = 2.0f * kPi * s / segments;
      Vec3 radial(std::cos(a), 0, std::sin(a));
      ring.push_back(b.Add(radial * r.radius + Vec3(0, r.y, 0), glm::normalize(radial * r.nr + Vec3(0, r.ny, 0)),
                           {static_cast<float>(s) / segments, v}));
    }
    // A band between two rings is two triangles a segment; at a pole (a ring of radius 0,
    // which the cosine leaves a hair off zero) one of them has no area and is left out.
    if (!previous.empty())
      for (int s = 0; s < segments; ++s) {
        if (std::abs(previousRadius) > 1e-6f) b.Triangle(previous[s], previous[s + 1], ring[s + 1]);
        if (std::abs(r.radius) > 1e-6f) b.Triangle(previous[s], ring[s + 1], ring[s]);
      }
    previous = std::move(ring);
    previousRadius = r.radius;
  }
  return b.Done(name);
}

std::vector<Ring> SphereRings(int count, float offsetTop, float offsetBottom) {
  std::vector<Ring> rings;
  for (int i = 0; i <= count; ++i) {
    float t = kPi * i / count;
    float ny = std::cos(t), nr = std::sin(t);
    float offset = i <= count / 2 ? offsetTop : offsetBottom;
    rings.push_back({0.5f * ny + offset, 0.5f * nr, ny, nr});
    if (i == count / 2 && offsetTop != offsetBottom) rings.push_back({0.5f * ny + offsetBottom, 0.5f * nr, ny, nr});
  }
  return rings;
}

eng::Mesh Cylinder(int segments) {
  Builder b;
  for (float y : {1.0f, -1.0f}) {
    Vec3 n(0, y, 0);
    uint32_t centre = b.Add({0, y, 0}, n, {0.5f, 0.5f});
    std::vector<uint32_t> rim;
    for (int s = 0; s <= segments; ++s) {
      float a = 2.0f * kPi * s / segments;
      rim.push_back(b.Add({0.5f * std::cos(a), y, 0.5f * std::sin(a)}, n, {0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)}));
    }
    for (int s = 0; s < segments; ++s) b.Triangle(centre, rim[s], rim[s + 1]);
  }
  std::vector<uint32_t> top, bottom;
  for (int s = 0; s <= segments; ++s) {
    float a = 2.0f * kPi * s / segments, u = static_cast<float>(s) / segments;
    Vec3 radial(std::cos(a), 0, std::sin(a));
    top.push_back(b.Add(radial * 0.5f + Vec3(0, 1, 0), radial, {u, 1}));
    bottom.push_back(b.Add(radial * 0.5f - Vec3(0, 1, 0), radial, {u, 0}));
  }
  for (int s = 0; s < segments; ++s) b.Quad(bottom[s], bottom[s + 1], top[s + 1], top[s]);
  return b.Done("Cylinder");
}

eng::Mesh Plane() {
  Builder b;
  Vec3 n(0, 1, 0);
  b.Quad(b.Add({-5, 0, -5}, n, {0, 0}), b.Add({5, 0, -5}, n, {1, 0}), b.Add({5, 0, 5}, n, {1, 1}),
         b.Add({-5, 0, 5}, n, {0, 1}));
  return b.Done("Plane");
}

}  // namespace

eng::Mesh PrimitiveMesh(eng::PrimitiveShape shape) {
  switch (shape) {
    case eng::PrimitiveShape::Box: return Box();
    case eng::PrimitiveShape::Sphere: return Round("Sphere", SphereRings(16, 0, 0), 24);
    case eng::PrimitiveShape::Capsule: return Round("Capsule", SphereRings(16, 0.5f, -0.5f), 24);
    case eng::PrimitiveShape::Cylinder: return Cylinder(24);
    case eng::PrimitiveShape::Plane: return Plane();
    case eng::PrimitiveShape::Terrain: break;
  }
  eng::Mesh empty;
  empty.Finish();
  return empty;
}

eng::Mesh TerrainMesh(const eng::HeightField& f) {
  Builder b;
  int nx = f.resolutionX, nz = f.resolutionZ;
  float dx = f.size.x / (nx - 1), dz = f.size.z / (nz - 1);
  b.mesh.vertices.reserve(static_cast<size_t>(nx) * nz);
  for (int z = 0; z < nz; ++z)
    for (int x = 0; x < nx; ++x) {
      float hl = f.At(std::max(0, x - 1), z), hr = f.At(std::min(nx - 1, x + 1), z);
      float hd = f.At(x, std::max(0, z - 1)), hu = f.At(x, std::min(nz - 1, z + 1));
      Vec3 n = glm::normalize(Vec3((hl - hr) / (2 * dx), 1, (hd - hu) / (2 * dz)));
      b.Add({x * dx, f.At(x, z), z * dz}, n, {static_cast<float>(x) / (nx - 1), static_cast<float>(z) / (nz - 1)});
    }
  for (int z = 0; z + 1 < nz; ++z)
    for (int x = 0; x + 1 < nx; ++x) {
      uint32_t i = static_cast<uint32_t>(z * nx + x);
      b.Quad(i, i + 1, i + 1 + nx, i + nx);
    }
  return b.Done("Terrain");
}

}  // namespace render
