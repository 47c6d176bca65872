#include "scene_draw.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/modules/physics.h"

namespace render {
namespace {

const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
void main() {
  vNormal = uNormalMatrix * aNormal;
  gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0);
})";

const char* kLitFragment = R"(#version 330 core
in vec3 vNormal;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec3 uToSun;
out vec4 oColor;
void main() {
  vec3 n = normalize(gl_FrontFacing ? vNormal : -vNormal);
  float sun = max(dot(n, uToSun), 0.0);
  vec3 light = vec3(0.42, 0.44, 0.5) + vec3(0.75, 0.72, 0.65) * sun;
  oColor = vec4(uColor.rgb * light + uEmission, uColor.a);
})";

const char* kUnlitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
})";

const char* kUnlitFragment = R"(#version 330 core
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; })";

using eng::Vec3;

// Triangles facing away from their outward normal are turned round, so every shape has one
// winding for its front faces.
struct Builder {
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;
  uint32_t Add(Vec3 p, Vec3 n) {
    vertices.push_back({p, n});
    return static_cast<uint32_t>(vertices.size() - 1);
  }
  void Triangle(uint32_t a, uint32_t b, uint32_t c) {
    Vec3 pa = vertices[a].position, pb = vertices[b].position, pc = vertices[c].position;
    Vec3 outward = vertices[a].normal + vertices[b].normal + vertices[c].normal;
    if (glm::dot(glm::cross(pb - pa, pc - pa), outward) < 0) std::swap(b, c);
    indices.insert(indices.end(), {a, b, c});
  }
  void Quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
  }
};

void BuildBox(Mesh& mesh) {
  Builder b;
  const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {1.0f, -1.0f}) {
      Vec3 n = axes[axis] * sign, u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
      Vec3 c = n * 0.5f;
      uint32_t i0 = b.Add(c - (u + v) * 0.5f, n), i1 = b.Add(c + (u - v) * 0.5f, n);
      uint32_t i2 = b.Add(c + (u + v) * 0.5f, n), i3 = b.Add(c + (v - u) * 0.5f, n);
      b.Quad(i0, i1, i2, i3);
    }
  mesh.Upload(b.vertices, b.indices);
}

// Rings of a round shape about y: each ring's height, radius and normal's y and radial parts.
struct Ring {
  float y, radius, ny, nr;
};

void BuildRound(Mesh& mesh, const std::vector<Ring>& rings, int segments) {
  Builder b;
  std::vector<uint32_t> previous;
  for (const Ring& r : rings) {
    std::vector<uint32_t> ring;
    for (int s = 0; s <= segments; ++s) {
      float a = 2.0f * 3.14159265f * s / segments;
      Vec3 radial(std::cos(a), 0, std::sin(a));
      ring.push_back(b.Add(radial * r.radius + Vec3(0, r.y, 0), glm::normalize(radial * r.nr + Vec3(0, r.ny, 0))));
    }
    if (!previous.empty())
      for (int s = 0; s < segments; ++s) {
        if (r.radius > 1e-6f) b.Triangle(previous[s], previous[s + 1], ring[s + 1]);
        b.Triangle(previous[s], ring[s + 1], ring[s]);
      }
    previous = std::move(ring);
  }
  // Degenerate triangles at the poles are harmless; drop the ones with no area anyway.
  mesh.Upload(b.vertices, b.indices);
}

std::vector<Ring> SphereRings(int count, float offsetTop, float offsetBottom) {
  std::vector<Ring> rings;
  for (int i = 0; i <= count; ++i) {
    float t = 3.14159265f * i / count;
    float ny = std::cos(t), nr = std::sin(t);
    float offset = i <= count / 2 ? offsetTop : offsetBottom;
    rings.push_back({0.5f * ny + offset, 0.5f * nr, ny, nr});
    if (i == count / 2 && offsetTop != offsetBottom) rings.push_back({0.5f * ny + offsetBottom, 0.5f * nr, ny, nr});
  }
  return rings;
}

void BuildCylinder(Mesh& mesh, int segments) {
  Builder b;
  for (float y : {1.0f, -1.0f}) {
    Vec3 n(0, y, 0);
    uint32_t centre = b.Add({0, y, 0}, n);
    std::vector<uint32_t> rim;
    for (int s = 0; s <= segments; ++s) {
      float a = 2.0f * 3.14159265f * s / segments;
      rim.push_back(b.Add({0.5f * std::cos(a), y, 0.5f * std::sin(a)}, n));
    }
    for (int s = 0; s < segments; ++s) b.Triangle(centre, rim[s], rim[s + 1]);
  }
  std::vector<uint32_t> top, bottom;
  for (int s = 0; s <= segments; ++s) {
    float a = 2.0f * 3.14159265f * s / segments;
    Vec3 radial(std::cos(a), 0, std::sin(a));
    top.push_back(b.Add(radial * 0.5f + Vec3(0, 1, 0), radial));
    bottom.push_back(b.Add(radial * 0.5f - Vec3(0, 1, 0), radial));
  }
  for (int s = 0; s < segments; ++s) b.Quad(bottom[s], bottom[s + 1], top[s + 1], top[s]);
  mesh.Upload(b.vertices, b.indices);
}

void BuildPlane(Mesh& mesh) {
  Builder b;
  Vec3 n(0, 1, 0);
  b.Quad(b.Add({-5, 0, -5}, n), b.Add({5, 0, -5}, n), b.Add({5, 0, 5}, n), b.Add({-5, 0, 5}, n));
  mesh.Upload(b.vertices, b.indices);
}

void BuildTerrain(Mesh& mesh, const eng::HeightField& f) {
  Builder b;
  int nx = f.resolutionX, nz = f.resolutionZ;
  float dx = f.size.x / (nx - 1), dz = f.size.z / (nz - 1);
  for (int z = 0; z < nz; ++z)
    for (int x = 0; x < nx; ++x) {
      float hl = f.At(std::max(0, x - 1), z), hr = f.At(std::min(nx - 1, x + 1), z);
      float hd = f.At(x, std::max(0, z - 1)), hu = f.At(x, std::min(nz - 1, z + 1));
      Vec3 n = glm::normalize(Vec3((hl - hr) / (2 * dx), 1, (hd - hu) / (2 * dz)));
      b.Add({x * dx, f.At(x, z), z * dz}, n);
    }
  for (int z = 0; z + 1 < nz; ++z)
    for (int x = 0; x + 1 < nx; ++x) {
      uint32_t i = static_cast<uint32_t>(z * nx + x);
      b.Quad(i, i + 1, i + 1 + nx, i + nx);
    }
  mesh.Upload(b.vertices, b.indices);
}

eng::Mat4 Pose(Vec3 position, eng::Quat rotation) { return glm::translate(eng::Mat4(1), position) * glm::mat4_cast(rotation); }

// Where the physics step left a transform, moved to where its dynamic body is at the frame's
// interpolation fraction: the nearest body up the hierarchy carries the object with it.
eng::Mat4 Interpolation(const eng::Transform& t) {
  for (const eng::Transform* p = &t; p; p = p->Parent()) {
    auto* body = p->Object().GetComponent<eng::Rigidbody>();
    if (!body || !body->IsActiveAndEnabled()) continue;
    if (body->IsKinematic()) return eng::Mat4(1);
    return Pose(body->InterpolatedPosition(), body->InterpolatedRotation()) *
           glm::inverse(Pose(p->Position(), p->Rotation()));
  }
  return eng::Mat4(1);
}

eng::Mat4 ModelMatrix(const eng::Transform& t) {
  return Interpolation(t) * Pose(t.Position(), t.Rotation()) * glm::scale(eng::Mat4(1), t.LossyScale());
}

eng::Vec4 Mix(eng::Color a, eng::Color b, float t) {
  return glm::mix(eng::Vec4(a.r, a.g, a.b, a.a), eng::Vec4(b.r, b.g, b.b, b.a), t);
}

eng::Color Times(eng::Color a, eng::Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

eng::Color MaterialColor(const eng::Renderer& r) {
  return r.sharedMaterial ? r.sharedMaterial->MainColor() : eng::Color::White();
}

// A band of camera-facing quads along a polyline.
void AddBand(std::vector<ColorVertex>& out, const std::vector<Vec3>& points, Vec3 eye, float startWidth,
             float endWidth, eng::Color startColor, eng::Color endColor, eng::Color tint) {
  size_t n = points.size();
  if (n < 2) return;
  auto at = [&](size_t i, float side) {
    float t = static_cast<float>(i) / static_cast<float>(n - 1);
    Vec3 along = points[std::min(i + 1, n - 1)] - points[i > 0 ? i - 1 : 0];
    Vec3 across = glm::cross(along, eye - points[i]);
    float len = glm::length(across);
    across = len > 1e-6f ? across / len : Vec3(0, 1, 0);
    float width = startWidth + (endWidth - startWidth) * t;
    eng::Vec4 c = Mix(startColor, endColor, t) * eng::Vec4(tint.r, tint.g, tint.b, tint.a);
    return ColorVertex{points[i] + across * (width * 0.5f * side), c};
  };
  for (size_t i = 0; i + 1 < n; ++i) {
    ColorVertex a = at(i, 1), b = at(i, -1), c = at(i + 1, -1), d = at(i + 1, 1);
    out.insert(out.end(), {a, b, c, a, c, d});
  }
}

}  // namespace

SceneDraw::~SceneDraw() {
  if (lineVbo_) glDeleteBuffers(1, &lineVbo_);
  if (lineVao_) glDeleteVertexArrays(1, &lineVao_);
}

bool SceneDraw::Init(std::string& error) {
  if (!lit_.Build(kLitVertex, kLitFragment, error) || !unlit_.Build(kUnlitVertex, kUnlitFragment, error)) return false;
  BuildBox(box_);
  BuildRound(sphere_, SphereRings(16, 0, 0), 24);
  BuildRound(capsule_, SphereRings(16, 0.5f, -0.5f), 24);
  BuildCylinder(cylinder_, 24);
  BuildPlane(plane_);
  glGenVertexArrays(1, &lineVao_);
  glGenBuffers(1, &lineVbo_);
  glBindVertexArray(lineVao_);
  glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColorVertex), reinterpret_cast<void*>(offsetof(ColorVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ColorVertex), reinterpret_cast<void*>(offsetof(ColorVertex, color)));
  glBindVertexArray(0);
  return true;
}

const Mesh* SceneDraw::MeshFor(const eng::MeshRenderer& r) {
  switch (r.shape) {
    case eng::PrimitiveShape::Box: return &box_;
    case eng::PrimitiveShape::Sphere: return &sphere_;
    case eng::PrimitiveShape::Capsule: return &capsule_;
    case eng::PrimitiveShape::Cylinder: return &cylinder_;
    case eng::PrimitiveShape::Plane: return &plane_;
    case eng::PrimitiveShape::Terrain: break;
  }
  if (!r.heightField || !r.heightField->IsValid()) return nullptr;
  TerrainMesh& t = terrains_[r.heightField.get()];
  if (t.field.expired() || t.field.lock() != r.heightField) {
    t.field = r.heightField;
    t.mesh = std::make_unique<Mesh>();
    BuildTerrain(*t.mesh, *r.heightField);
  }
  return t.mesh.get();
}

GLuint SceneDraw::TextureFor(const eng::Texture* texture) const {
  auto it = textures_.find(texture);
  return it == textures_.end() || it->second.texture.expired() ? 0 : it->second.target->ColorTexture();
}

void SceneDraw::Draw(const eng::FrameView& frame, const Target& screen) {
  drawCalls_ = 0;
  std::erase_if(terrains_, [](auto& t) { return t.second.field.expired(); });
  std::erase_if(textures_, [](auto& t) { return t.second.texture.expired(); });
  std::vector<eng::Camera*> cameras;
  for (eng::Camera& c : frame.cameras.As<eng::Camera>())
    if (c.IsActiveAndEnabled()) cameras.push_back(&c);
  std::stable_sort(cameras.begin(), cameras.end(), [](auto* a, auto* b) { return a->depth < b->depth; });

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // the engine's axes are left-handed: outward faces turn clockwise on screen

  for (eng::Camera* c : cameras) {
    if (!c->targetTexture) continue;
    TextureTarget& t = textures_[c->targetTexture.get()];
    if (!t.target) t.target = std::make_unique<Target>();
    t.texture = c->targetTexture;
    if (!t.target->Ensure(c->targetTexture->Width(), c->targetTexture->Height())) continue;
    t.target->Bind();
    glClearColor(c->backgroundColor.r, c->backgroundColor.g, c->backgroundColor.b, c->backgroundColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawCamera(frame, *c, t.target->Width(), t.target->Height());
  }

  screen.Bind();
  bool cleared = false;
  for (eng::Camera* c : cameras) {
    if (c->targetTexture) continue;
    if (!cleared) glClearColor(c->backgroundColor.r, c->backgroundColor.g, c->backgroundColor.b, 1);
    glClear(cleared ? GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    cleared = true;
    DrawCamera(frame, *c, screen.Width(), screen.Height());
  }
  if (!cleared) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
}

void SceneDraw::DrawCamera(const eng::FrameView& frame, const eng::Camera& camera, int width, int height) {
  const eng::Transform& ct = camera.GetTransform();
  eng::Mat4 cameraPose = Interpolation(ct) * Pose(ct.Position(), ct.Rotation());
  eng::Mat4 view = glm::inverse(cameraPose);
  float aspect = static_cast<float>(width) / static_cast<float>(std::max(1, height));
  float nearClip = std::max(1e-4f, camera.nearClipPlane), farClip = std::max(nearClip * 1.001f, camera.farClipPlane);
  eng::Mat4 projection =
      camera.orthographic
          ? glm::orthoLH_NO(-camera.orthographicSize * aspect, camera.orthographicSize * aspect,
                            -camera.orthographicSize, camera.orthographicSize, nearClip, farClip)
          : glm::perspectiveLH_NO(glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f)), aspect, nearClip, farClip);
  eng::Mat4 viewProjection = projection * view;
  Vec3 eye = Vec3(cameraPose[3]);

  struct Item {
    const Mesh* mesh;
    eng::Mat4 model;
    eng::Color color;
    Vec3 emission;
    float distance;
  };
  std::vector<Item> opaque, blended;
  std::vector<ColorVertex> lines;
  for (eng::Renderer& renderer : frame.renderers.As<eng::Renderer>()) {
    eng::Renderer* r = &renderer;
    eng::SceneObject& o = r->Object();
    if (!r->IsActiveAndEnabled() || o.IsHidden()) continue;
    {
      eng::Color tint = MaterialColor(*r);
      if (auto* m = dynamic_cast<eng::MeshRenderer*>(r)) {
        const Mesh* mesh = MeshFor(*m);
        if (!mesh) continue;
        Vec3 emission(0);
        if (m->sharedMaterial && m->sharedMaterial->HasProperty("_EmissionColor")) {
          eng::Color e = m->sharedMaterial->GetColor("_EmissionColor");
          emission = Vec3(e.r, e.g, e.b);
        }
        eng::Mat4 model = ModelMatrix(o.GetTransform());
        Item item{mesh, model, Times(m->color, tint), emission, glm::distance(eye, Vec3(model[3]))};
        (item.color.a < 0.999f ? blended : opaque).push_back(item);
      } else if (auto* l = dynamic_cast<eng::LineRenderer*>(r)) {
        std::vector<Vec3> points;
        for (int i = 0; i < l->PositionCount(); ++i) points.push_back(l->WorldPosition(i));
        if (l->loop && points.size() > 2) points.push_back(points.front());
        AddBand(lines, points, eye, l->startWidth, l->endWidth, l->startColor, l->endColor, tint);
      } else if (auto* t = dynamic_cast<eng::TrailRenderer*>(r)) {
        // Newest point first: the trail's start is at the object.
        std::vector<Vec3> points;
        for (auto it = t->Points().rbegin(); it != t->Points().rend(); ++it) points.push_back(it->position);
        AddBand(lines, points, eye, t->startWidth, t->endWidth, t->startColor, t->endColor, tint);
      }
    }
  }

  glUseProgram(lit_.Id());
  glUniformMatrix4fv(lit_.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
  Vec3 toSun = glm::normalize(Vec3(-0.35f, 0.8f, -0.45f));
  glUniform3fv(lit_.Uniform("uToSun"), 1, glm::value_ptr(toSun));
  GLint model = lit_.Uniform("uModel"), normal = lit_.Uniform("uNormalMatrix"), color = lit_.Uniform("uColor"),
        emission = lit_.Uniform("uEmission");
  auto drawItem = [&](const Item& item) {
    glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(item.model)));
    glUniformMatrix4fv(model, 1, GL_FALSE, glm::value_ptr(item.model));
    glUniformMatrix3fv(normal, 1, GL_FALSE, glm::value_ptr(normalMatrix));
    glUniform4f(color, item.color.r, item.color.g, item.color.b, item.color.a);
    glUniform3fv(emission, 1, glm::value_ptr(item.emission));
    item.mesh->Draw();
    ++drawCalls_;
  };
  for (const Item& item : opaque) drawItem(item);

  // See-through surfaces (a zone wall) after the solid ones, far to near, both sides, without
  // writing depth.
  std::sort(blended.begin(), blended.end(), [](const Item& a, const Item& b) { return a.distance > b.distance; });
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  for (const Item& item : blended) drawItem(item);
  if (!lines.empty()) {
    glUseProgram(unlit_.Id());
    glUniformMatrix4fv(unlit_.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection));
    DrawLines(lines);
  }
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glUseProgram(0);
}

void SceneDraw::DrawLines(const std::vector<ColorVertex>& vertices) {
  glBindVertexArray(lineVao_);
  glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(ColorVertex)), vertices.data(),
               GL_STREAM_DRAW);
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
  glBindVertexArray(0);
  ++drawCalls_;
}

}  // namespace render
