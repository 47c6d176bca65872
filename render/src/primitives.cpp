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

eng::Mesh PrimitiveMesh(eng::PrimitiveShape shape, Detail detail) {
  // An even number of rings: the capsule's straight part starts at the middle one.
  const int rings = detail == Detail::Full ? 16 : detail == Detail::Coarse ? 6 : 4;
  const int segments = detail == Detail::Full ? 24 : detail == Detail::Coarse ? 10 : 6;
  switch (shape) {
    case eng::PrimitiveShape::Box: return Box();
    case eng::PrimitiveShape::Sphere: return Round("Sphere", SphereRings(rings, 0, 0), segments);
    case eng::PrimitiveShape::Capsule: return Round("Capsule", SphereRings(rings, 0.5f, -0.5f), segments);
    case eng::PrimitiveShape::Cylinder: return Cylinder(segments);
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

void FrustumPlanes(const eng::Mat4& m, eng::Vec4 (&planes)[6]) {
  eng::Vec4 row[4];
  for (int i = 0; i < 4; ++i) row[i] = eng::Vec4(m[0][i], m[1][i], m[2][i], m[3][i]);
  for (int i = 0; i < 3; ++i) {
    planes[2 * i] = row[3] + row[i];
    planes[2 * i + 1] = row[3] - row[i];
  }
  for (eng::Vec4& p : planes) p /= std::max(1e-12f, glm::length(Vec3(p)));
}

bool SphereVisible(const eng::Vec4 (&planes)[6], Vec3 centre, float radius) {
  for (const eng::Vec4& p : planes)
    if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
  return true;
}

namespace {

// The grid positions a chunk samples along one axis at a step: every `step`-th from `from`,
// and always the last, so that a chunk's border is the same at every level.
std::vector<int> Samples(int from, int to, int step) {
  std::vector<int> s;
  for (int i = from; i < to; i += step) s.push_back(i);
  s.push_back(to);
  return s;
}

// One chunk at one step: the sampled grid (with the source's diagonals and winding), then a
// skirt along each edge in `skirts` (-x, +x, -z, +z), facing out of the chunk.
eng::Mesh ChunkMesh(const std::vector<eng::MeshVertex>& grid, int nx, int x0, int x1, int z0, int z1, int step,
                    const bool (&skirts)[4]) {
  std::vector<int> xs = Samples(x0, x1, step), zs = Samples(z0, z1, step);
  const auto mx = static_cast<uint32_t>(xs.size()), mz = static_cast<uint32_t>(zs.size());
  eng::Mesh m;
  m.name = "TerrainChunk";
  for (int z : zs)
    for (int x : xs) m.vertices.push_back(grid[static_cast<size_t>(z) * nx + x]);
  for (uint32_t j = 0; j + 1 < mz; ++j)
    for (uint32_t i = 0; i + 1 < mx; ++i) {
      uint32_t a = j * mx + i;
      m.indices.insert(m.indices.end(), {a, a + 1, a + 1 + mx, a, a + 1 + mx, a + mx});
    }
  // Each edge as its run of top vertices, and the way out of the chunk across it.
  struct Edge {
    std::vector<uint32_t> top;
    Vec3 out;
  };
  Edge edges[4] = {{{}, {-1, 0, 0}}, {{}, {1, 0, 0}}, {{}, {0, 0, -1}}, {{}, {0, 0, 1}}};
  for (uint32_t j = 0; j < mz; ++j) {
    edges[0].top.push_back(j * mx);
    edges[1].top.push_back(j * mx + mx - 1);
  }
  for (uint32_t i = 0; i < mx; ++i) {
    edges[2].top.push_back(i);
    edges[3].top.push_back((mz - 1) * mx + i);
  }
  // Below the edge's lowest full-resolution sample: a neighbour's edge at any level joins
  // some of those samples, so it never dips under that.
  float spacing = grid.size() > 1 ? std::abs(grid[1].position.x - grid[0].position.x) : 1.0f;
  auto lowest = [&](int e) {
    float low = 1e30f;
    bool alongX = e >= 2;
    int fixed = e == 0 ? x0 : e == 1 ? x1 : e == 2 ? z0 : z1;
    for (int k = alongX ? x0 : z0; k <= (alongX ? x1 : z1); ++k) {
      int x = alongX ? k : fixed, z = alongX ? fixed : k;
      low = std::min(low, grid[static_cast<size_t>(z) * nx + x].position.y);
    }
    return low - std::max(0.5f, spacing * 0.25f);
  };
  for (int e = 0; e < 4; ++e) {
    if (!skirts[e]) continue;
    const Edge& edge = edges[e];
    float bottom = lowest(e);
    auto first = static_cast<uint32_t>(m.vertices.size());
    for (uint32_t t : edge.top) {
      eng::MeshVertex v = m.vertices[t];
      v.position.y = bottom;
      m.vertices.push_back(v);
    }
    for (size_t k = 0; k + 1 < edge.top.size(); ++k) {
      uint32_t a = edge.top[k], b = edge.top[k + 1];
      uint32_t c = first + static_cast<uint32_t>(k) + 1, d = first + static_cast<uint32_t>(k);
      // Front faces have (b - a) x (c - a) pointing into the mesh: here, back into the chunk.
      Vec3 cross = glm::cross(m.vertices[b].position - m.vertices[a].position, m.vertices[c].position - m.vertices[a].position);
      if (glm::dot(cross, edge.out) > 0) std::swap(b, d);
      m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
    }
  }
  m.Finish();
  return m;
}

}  // namespace

std::vector<TerrainChunk> TerrainChunks(const std::vector<eng::MeshVertex>& grid, int nx, int nz, int perSide) {
  std::vector<TerrainChunk> chunks;
  if (nx < 2 || nz < 2 || grid.size() != static_cast<size_t>(nx) * nz) return chunks;
  int across = std::clamp(perSide, 1, std::min(nx, nz) - 1);
  for (int cz = 0; cz < across; ++cz)
    for (int cx = 0; cx < across; ++cx) {
      int x0 = (nx - 1) * cx / across, x1 = (nx - 1) * (cx + 1) / across;
      int z0 = (nz - 1) * cz / across, z1 = (nz - 1) * (cz + 1) / across;
      const bool skirts[4] = {cx > 0, cx + 1 < across, cz > 0, cz + 1 < across};
      TerrainChunk& c = chunks.emplace_back();
      for (int level = 0; level < kTerrainLevels; ++level)
        c.levels[level] = ChunkMesh(grid, nx, x0, x1, z0, z1, 1 << level, skirts);
      c.boundsMin = c.levels[0].BoundsMin();
      c.boundsMax = c.levels[0].BoundsMax();
    }
  return chunks;
}

int TerrainLevel(float distance, float spacing, bool orthographic) {
  if (orthographic) return kTerrainLevels - 1;
  // Half resolution from 30 samples' spacing away, quarter from 75.
  float samples = distance / std::max(1e-3f, spacing);
  return samples < 30 ? 0 : samples < 75 ? 1 : 2;
}

std::vector<TerrainPick> PickTerrainChunks(const std::vector<TerrainChunk>& chunks, const eng::Mat4& model,
                                           float spacing, const eng::Vec4 (&planes)[6], Vec3 eye, bool orthographic) {
  std::vector<TerrainPick> picks;
  for (size_t i = 0; i < chunks.size(); ++i) {
    const TerrainChunk& c = chunks[i];
    // The chunk's box in the world, as the box about its eight corners.
    Vec3 low(1e30f), high(-1e30f);
    for (int k = 0; k < 8; ++k) {
      Vec3 corner((k & 1) ? c.boundsMax.x : c.boundsMin.x, (k & 2) ? c.boundsMax.y : c.boundsMin.y,
                  (k & 4) ? c.boundsMax.z : c.boundsMin.z);
      Vec3 w(model * eng::Vec4(corner, 1));
      low = glm::min(low, w);
      high = glm::max(high, w);
    }
    Vec3 centre = (low + high) * 0.5f;
    if (!SphereVisible(planes, centre, glm::length(high - centre))) continue;
    float distance = glm::length(glm::max(glm::max(low - eye, eye - high), Vec3(0)));
    picks.push_back({static_cast<int>(i), TerrainLevel(distance, spacing, orthographic), distance});
  }
  std::sort(picks.begin(), picks.end(), [](const TerrainPick& a, const TerrainPick& b) { return a.distance < b.distance; });
  return picks;
}

}  // namespace render
