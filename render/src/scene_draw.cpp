#include "scene_draw.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/log.h"
#include "engine/modules/physics.h"
#include "render/primitives.h"

namespace render {
namespace {

using eng::Mat4;
using eng::Vec3;
using eng::Vec4;

// --- shaders (bodies after the #version line that Program::Build adds) ---

// Copies carry their model matrix and colour; normals go through the model's rotation and
// inverse scale (exact for rotation times scale, which is what the scene's transforms make).
// Light and fog are worked out a vertex (the software rasteriser pays for every pixel and for
// every value it interpolates): hemisphere ambient from the ground's colour below to the
// sky's above, the sun, and the fog's share by distance, folded with the surface's colour
// into what a pixel multiplies its texture by and what it adds. The shader comes in variants
// (TEXTURE, CUTOUT, SHADOW defined or not), so a pixel pays only for what its batch uses;
// without SHADOW the sun is in vLit, with it the share the shadow map may take is in vSun.
const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 iModel;
layout(location = 8) in vec4 iColor;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
uniform vec4 uUvTransform;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uEye;
uniform vec3 uFog;     // start, 1 / (end - start), on
uniform vec2 uShadow;  // depth bias, distance at which shadows have faded out
uniform vec3 uEmission;
uniform vec3 uFogColor;
out vec4 vLit;    // the surface's colour under the light it always gets, fog taken out; alpha
out vec3 vAdd;    // emission and fog, added after
#ifdef TEXTURE
out vec2 vUv;
#endif
#ifdef SHADOW
out vec3 vSun;    // the sun's share where the shadow map says it is lit
out vec3 vShadow;
#endif
void main() {
  vec4 world = iModel * vec4(aPosition, 1.0);
  mat3 m = mat3(iModel);
  vec3 inverseScale = 1.0 / max(vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2])), vec3(1e-12));
  vec3 n = normalize(m * (aNormal * inverseScale));
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vec3 sun = uSunColor * max(dot(n, uToSun), 0.0);
  float distanceToEye = distance(world.xyz, uEye);
  float fog = clamp((distanceToEye - uFog.x) * uFog.y, 0.0, 1.0) * uFog.z;
  vec4 color = aColor * iColor;
  vec3 kept = color.rgb * (1.0 - fog);
#ifdef SHADOW
  vShadow = (uShadowMatrix * world).xyz;
  vec2 edge = min(vShadow.xy, 1.0 - vShadow.xy);
  float shade = (1.0 - smoothstep(uShadow.y * 0.8, uShadow.y, distanceToEye)) * smoothstep(0.0, 0.04, min(edge.x, edge.y));
  vLit = vec4(kept * (ambient + sun * (1.0 - shade)), color.a);
  vSun = kept * sun * shade;
#else
  vLit = vec4(kept * (ambient + sun), color.a);
#endif
  vAdd = uEmission * (1.0 - fog) + uFogColor * fog;
#ifdef TEXTURE
  vUv = aUv * uUvTransform.xy + uUvTransform.zw;
#endif
  gl_Position = uViewProjection * world;
})";

// The texture under the light worked out a vertex, the sun where the shadow map lets it
// through, then emission and fog added.
const char* kLitFragment = R"(
in vec4 vLit;
in vec3 vAdd;
#ifdef TEXTURE
in vec2 vUv;
uniform sampler2D uTexture;
#endif
#ifdef SHADOW
in vec3 vSun;
in vec3 vShadow;
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadow;
#endif
uniform float uAlphaCut;
out vec4 oColor;
void main() {
  vec3 light = vLit.rgb;
#ifdef SHADOW
  light += vSun * texture(uShadowMap, vec3(vShadow.xy, vShadow.z - uShadow.x));
#endif
#ifdef TEXTURE
  vec4 t = texture(uTexture, vUv);
  float alpha = vLit.a * t.a;
  vec3 color = t.rgb * light;
#else
  float alpha = vLit.a;
  vec3 color = light;
#endif
#ifdef CUTOUT
  if (alpha < uAlphaCut) discard;
#endif
  oColor = vec4(color + vAdd, alpha);
})";

const char* kDepthFragment = R"(
out vec4 oColor;
void main() { oColor = vec4(1.0); })";

const char* kUnlitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
})";

const char* kUnlitFragment = R"(
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; })";

// The sky is a coarse dome about the eye, pinned to the far plane (drawn only where nothing
// else was). Its gradient, the sun's glow and the clouds' place on their plane high above
// are worked out a vertex; a pixel only reads the cloud texture and mixes, since the
// software rasteriser pays for every pixel of sky.
const char* kSkyVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uViewProjection;
uniform vec3 uEye;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform float uCloudCover;
uniform float uTime;
out vec3 vSky;
out vec3 vCloud;
out vec3 vCloudSpan;
out vec2 vUv;
out float vCover;
void main() {
  vec3 dir = normalize(aPosition);
  float up = clamp(dir.y, 0.0, 1.0);
  float toSun = max(dot(dir, uToSun), 0.0);
  vSky = mix(uHorizon, uZenith, sqrt(up)) + uSunColor * (pow(toSun, 48.0) * 0.35);
  float lit = 0.85 + 0.15 * toSun;
  vCloud = mix(uHorizon, vec3(1.0), 0.6) * lit;
  vCloudSpan = (vec3(1.0) - uHorizon) * 0.4 * lit;
  vUv = dir.xz / (max(dir.y, 0.0) + 0.12) * 0.18 + uTime * vec2(0.0035, 0.0015);
  vCover = uCloudCover > 0.0 ? smoothstep(0.0, 0.12, dir.y) * 0.9 : 0.0;
  vec4 p = uViewProjection * vec4(uEye + aPosition, 1.0);
  gl_Position = p.xyww;
})";

const char* kSkyFragment = R"(
in vec3 vSky;
in vec3 vCloud;
in vec3 vCloudSpan;
in vec2 vUv;
in float vCover;
uniform sampler2D uClouds;
uniform float uCloudCover;
out vec4 oColor;
void main() {
  float c = texture(uClouds, vUv).r;
  float edge = 1.0 - uCloudCover;
  float cover = smoothstep(edge - 0.08, edge + 0.22, c) * vCover;
  oColor = vec4(mix(vSky, vCloud + vCloudSpan * c, cover), 1.0);
})";

// The sun's disc: a small square about its direction on the far plane, added to the sky,
// dimmed where a cloud passes in front.
const char* kSunVertex = R"(
uniform mat4 uViewProjection;
uniform vec3 uEye;
uniform vec3 uToSun;
out vec3 vDir;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) * 2.0 - 1.0;
  vec3 side = normalize(abs(uToSun.y) > 0.99 ? cross(uToSun, vec3(1.0, 0.0, 0.0)) : cross(uToSun, vec3(0.0, 1.0, 0.0)));
  vec3 over = cross(side, uToSun);
  vDir = uToSun + (side * corner.x + over * corner.y) * 0.06;
  vec4 p = uViewProjection * vec4(uEye + vDir, 1.0);
  gl_Position = p.xyww;
})";

const char* kSunFragment = R"(
in vec3 vDir;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform sampler2D uClouds;
uniform float uCloudCover;
uniform float uTime;
out vec4 oColor;
void main() {
  vec3 dir = normalize(vDir);
  float disc = smoothstep(0.9985, 0.9993, dot(dir, uToSun)) * 1.2;
  float cover = 0.0;
  if (uCloudCover > 0.0 && dir.y > 0.0) {
    float c = texture(uClouds, dir.xz / (dir.y + 0.12) * 0.18 + uTime * vec2(0.0035, 0.0015)).r;
    float edge = 1.0 - uCloudCover;
    cover = smoothstep(edge - 0.08, edge + 0.22, c) * smoothstep(0.0, 0.12, dir.y) * 0.9;
  }
  oColor = vec4(uSunColor * disc * (1.0 - cover), 1.0);
})";

// The zone's energy wall: unlit, brightest at its foot and fading out `_FadeHeight` above
// the sea, with `_BandCount` bands over that height drifting up at `_BandSpeed` a second.
// Nothing is drawn above the fade: the wall's top comes down to it.
const char* kEnergyVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in mat4 iModel;
layout(location = 8) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec3 uEye;
uniform vec3 uFog;
uniform float uBase;
uniform float uFadeHeight;
out vec4 vColor;
out float vHeight;  // 0 at the foot, 1 where it has faded out
out float vFog;
void main() {
  vec4 world = iModel * vec4(aPosition, 1.0);
  world.y = min(world.y, uBase + uFadeHeight);
  vHeight = (world.y - uBase) / uFadeHeight;
  vColor = iColor;
  vFog = clamp((distance(world.xyz, uEye) - uFog.x) * uFog.y, 0.0, 1.0) * uFog.z;
  gl_Position = uViewProjection * world;
})";

const char* kEnergyFragment = R"(
in vec4 vColor;
in float vHeight;
in float vFog;
uniform float uBaseGlow;
uniform float uBandCount;
uniform float uBandPhase;
uniform vec3 uFogColor;
out vec4 oColor;
void main() {
  float h = clamp(vHeight, 0.0, 1.0);
  float fade = 1.0 - h;
  float band = 0.5 + 0.5 * sin((h * uBandCount - uBandPhase) * 6.2831853);
  band *= band;
  float glow = uBaseGlow * (1.0 - smoothstep(0.0, 0.12, h));
  vec3 color = vColor.rgb * (1.0 + 0.6 * band + glow);
  float alpha = vColor.a * fade * (0.45 + 0.55 * band + glow);
  oColor = vec4(mix(color, uFogColor, vFog), clamp(alpha * (1.0 - vFog), 0.0, 1.0));
})";

// Water to the horizon on a disc of rings about the eye, closer together near it: the waves
// (a sum of moving sines, finer ones faded out where the rings are too far apart to show
// them), their light, the sky's colour at grazing angles, the sun's glint and the fog are
// worked out a vertex. A pixel reads how deep the ground lies below, for the lighter
// shallows, the foam at the shore and how much of the ground shows through. Deep water
// (DEEP defined), where none of that shows, takes its whole colour from the vertices.
const char* kSeaVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uViewProjection;
uniform vec3 uEye;
uniform vec3 uToSun;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uHorizon;
uniform vec3 uFog;
uniform float uTime;
uniform float uLevel;
uniform float uReach;
#ifdef DEEP
uniform vec3 uDeepWater;  // the water's colour at its deepest
uniform vec3 uFogColor;
out vec3 vColor;
#else
uniform vec4 uDepthRect;  // x0, z0, 1 / width, 1 / depth of the terrain's square
out vec3 vLight;    // the light on the water times how much of its own colour is left
out vec3 vSky;      // the sky's colour the surface takes, times how much
out vec2 vDepthUv;
out float vLine;    // where the foam's line lies, in metres of depth
out float vFog;
#endif
void main() {
  vec2 p = uEye.xz + aPosition.xz * uReach;
  vec3 world = vec3(p.x, uLevel, p.y);
  float spacing = max(aPosition.y * uReach, 0.05);  // metres to the next ring out
  vec2 slope = vec2(0.0);
  float height = 0.0;
  vec2 dirs[4] = vec2[4](vec2(0.8, 0.6), vec2(-0.5, 0.87), vec2(0.97, -0.26), vec2(-0.2, -0.98));
  vec3 waves[4] = vec3[4](vec3(0.09, 0.9, 0.16), vec3(0.21, 1.4, 0.08), vec3(0.53, 2.1, 0.04), vec3(1.3, 3.3, 0.02));
  for (int i = 0; i < 4; ++i) {
    float phase = dot(dirs[i], p) * waves[i].x + uTime * waves[i].y;
    float amplitude = waves[i].z * clamp(1.0 - spacing * waves[i].x * 0.5, 0.0, 1.0);
    height += amplitude * sin(phase);
    slope += amplitude * waves[i].x * cos(phase) * dirs[i];
  }
  vec3 n = normalize(vec3(-slope.x * 3.0, 1.0, -slope.y * 3.0));
  vec3 toEye = normalize(uEye - world);
  float fresnel = pow(1.0 - max(dot(n, toEye), 0.0), 4.0) * 0.55;
  vec3 light = (uAmbientSky * 0.55 + uSunColor * (0.35 + 0.4 * max(dot(n, uToSun), 0.0))) * (0.92 + height * 1.2) * (1.0 - fresnel);
  vec3 sky = uHorizon * fresnel + uSunColor * pow(max(dot(reflect(-uToSun, n), toEye), 0.0), 90.0) * 0.8;
  float fog = clamp((distance(world, uEye) - uFog.x) * uFog.y, 0.0, 1.0) * uFog.z;
#ifdef DEEP
  vColor = mix(uDeepWater * light + sky, uFogColor, fog);
#else
  vLight = light;
  vSky = sky;
  vDepthUv = (p - uDepthRect.xy) * uDepthRect.zw;
  vLine = 0.45 + 0.2 * sin(uTime * 1.1 + p.x * 0.21 + p.y * 0.17);
  vFog = fog;
#endif
  gl_Position = uViewProjection * vec4(world, 1.0);
})";

const char* kSeaFragment = R"(
out vec4 oColor;
#ifdef DEEP
in vec3 vColor;
void main() { oColor = vec4(vColor, 1.0); }
#else
in vec3 vLight;
in vec3 vSky;
in vec2 vDepthUv;
in float vLine;
in float vFog;
uniform vec3 uFogColor;
uniform vec3 uDeep;
uniform vec3 uShallow;
uniform vec3 uFoam;
uniform sampler2D uDepthMap;  // clamped at its edges, where the ground is deep
uniform float uHasDepth;
uniform float uMaxDepth;
void main() {
  float depth = uHasDepth > 0.5 ? texture(uDepthMap, vDepthUv).r * uMaxDepth : uMaxDepth;
  vec3 water = mix(uDeep, uShallow, exp(-depth * 0.35));
  vec3 color = water * vLight + vSky;
  float foam = (1.0 - smoothstep(vLine * 0.35, vLine, depth)) * 0.85;
  color = mix(color, uFoam, foam);
  float alpha = mix(0.6, 1.0, smoothstep(0.0, 2.0, depth));
  oColor = vec4(mix(color, uFogColor, vFog), max(alpha, foam));
}
#endif
)";

constexpr int kShapes = 5;  // box, sphere, capsule, cylinder, plane: PrimitiveShape's order
constexpr float kSeaMaxDepth = 10;
constexpr float kSeaDeepFrom = 8.5f;  // metres: below it no shallows, foam or ground show
const int kEmission = eng::Material::PropertyToID("_EmissionColor");
const int kUvTransform = eng::Material::PropertyToID("_MainTex_ST");
const int kCutoff = eng::Material::PropertyToID("_Cutoff");
const int kCull = eng::Material::PropertyToID("_Cull");
const int kFadeHeight = eng::Material::PropertyToID("_FadeHeight");
const int kBaseGlow = eng::Material::PropertyToID("_BaseGlow");
const int kBandCount = eng::Material::PropertyToID("_BandCount");
const int kBandSpeed = eng::Material::PropertyToID("_BandSpeed");

Mat4 Pose(Vec3 position, eng::Quat rotation) { return glm::translate(Mat4(1), position) * glm::mat4_cast(rotation); }

// Where the physics step left a transform, moved to where its dynamic body is at the frame's
// interpolation fraction: the nearest body up the hierarchy carries the object with it.
Mat4 Interpolation(const eng::Transform& t) {
  for (const eng::Transform* p = &t; p; p = p->Parent()) {
    auto* body = p->Object().GetComponent<eng::Rigidbody>();
    if (!body || !body->IsActiveAndEnabled()) continue;
    if (body->IsKinematic()) return Mat4(1);
    return Pose(body->InterpolatedPosition(), body->InterpolatedRotation()) * glm::inverse(Pose(p->Position(), p->Rotation()));
  }
  return Mat4(1);
}

Mat4 ModelMatrix(const eng::Transform& t) {
  return Interpolation(t) * Pose(t.Position(), t.Rotation()) * glm::scale(Mat4(1), t.LossyScale());
}

Vec4 ToVec(eng::Color c) { return {c.r, c.g, c.b, c.a}; }
Vec3 Rgb(eng::Color c) { return {c.r, c.g, c.b}; }

eng::Color MaterialColor(const eng::Renderer& r) {
  return r.sharedMaterial ? r.sharedMaterial->MainColor() : eng::Color::White();
}

float BoundingRadius(const Mat4& model, Vec3 halfExtent) {
  float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
  return glm::length(halfExtent) * scale;
}

// A mesh's bounding sphere under a model matrix.
bool InView(const Vec4 (&planes)[6], const Mat4& model, Vec3 centre, Vec3 halfExtent) {
  return SphereVisible(planes, Vec3(model * Vec4(centre, 1)), BoundingRadius(model, halfExtent));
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
    Vec4 c = glm::mix(ToVec(startColor), ToVec(endColor), t) * ToVec(tint);
    return ColorVertex{points[i] + across * (width * 0.5f * side), c};
  };
  for (size_t i = 0; i + 1 < n; ++i) {
    ColorVertex a = at(i, 1), b = at(i, -1), c = at(i + 1, -1), d = at(i + 1, 1);
    out.insert(out.end(), {a, b, c, a, c, d});
  }
}

// Tileable value noise in octaves, for the clouds: a fixed pattern, the same every run.
std::vector<uint8_t> CloudPixels(int size) {
  auto lattice = [](int x, int y, int period) {
    x = (x % period + period) % period;
    y = (y % period + period) % period;
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + 0x5bd1e995u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
  };
  std::vector<uint8_t> rgb(static_cast<size_t>(size) * size * 3);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float value = 0, weight = 0.5f, total = 0;
      for (int period = 4; period <= size / 4; period *= 2) {
        float fx = static_cast<float>(x) * period / size, fy = static_cast<float>(y) * period / size;
        int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
        float tx = fx - ix, ty = fy - iy;
        tx = tx * tx * (3 - 2 * tx);
        ty = ty * ty * (3 - 2 * ty);
        float a = glm::mix(lattice(ix, iy, period), lattice(ix + 1, iy, period), tx);
        float b = glm::mix(lattice(ix, iy + 1, period), lattice(ix + 1, iy + 1, period), tx);
        value += glm::mix(a, b, ty) * weight;
        total += weight;
        weight *= 0.5f;
      }
      uint8_t v = static_cast<uint8_t>(std::clamp(value / total, 0.0f, 1.0f) * 255);
      uint8_t* p = &rgb[(static_cast<size_t>(y) * size + x) * 3];
      p[0] = p[1] = p[2] = v;
    }
  return rgb;
}

// A camera-facing picture's quad: 1 x 1, its foot at the origin, facing -z.
eng::Mesh BillboardQuad() {
  eng::Mesh m;
  m.name = "Billboard";
  Vec3 n = glm::normalize(Vec3(0, 0.6f, -0.8f));
  m.vertices = {{{-0.5f, 0, 0}, n, {0, 0}}, {{0.5f, 0, 0}, n, {1, 0}}, {{0.5f, 1, 0}, n, {1, 1}}, {{-0.5f, 1, 0}, n, {0, 1}}};
  m.indices = {0, 2, 1, 0, 3, 2};
  m.Finish();
  return m;
}

// The sky's dome: unit directions in rings from below the horizon to the zenith, closer
// together near the horizon where the gradient and the clouds change fastest.
eng::Mesh SkyDome() {
  constexpr int kSegments = 48;
  const float elevations[] = {-30, -4, 0, 2, 4, 7, 11, 16, 23, 32, 44, 58, 73, 90};
  eng::Mesh m;
  m.name = "SkyDome";
  constexpr float kDegrees = 3.14159265f / 180;
  for (float e : elevations)
    for (int s = 0; s <= kSegments; ++s) {
      float a = 2 * 3.14159265f * static_cast<float>(s) / kSegments;
      eng::MeshVertex v;
      v.position = Vec3(std::cos(e * kDegrees) * std::cos(a), std::sin(e * kDegrees), std::cos(e * kDegrees) * std::sin(a));
      m.vertices.push_back(v);
    }
  const auto rings = static_cast<uint32_t>(std::size(elevations));
  for (uint32_t r = 0; r + 1 < rings; ++r)
    for (uint32_t s = 0; s < kSegments; ++s) {
      uint32_t a = r * (kSegments + 1) + s, b = a + 1, c = a + kSegments + 1, d = c + 1;
      m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
    }
  m.Finish();
  return m;
}

// The sea's disc: rings about the eye out to radius 1, each further out by a fixed share,
// so that the vertices lie closer together near the eye. Each vertex's y holds the gap to
// the next ring, for the waves to fade out those too fine to show.
eng::Mesh SeaDisc() {
  constexpr int kSegments = 64, kRings = 40;
  constexpr float kNearest = 0.0005f;  // of the reach
  const float growth = std::pow(1 / kNearest, 1.0f / (kRings - 1));
  eng::Mesh m;
  m.name = "SeaDisc";
  m.vertices.push_back({});
  for (int r = 0; r < kRings; ++r) {
    float radius = kNearest * std::pow(growth, static_cast<float>(r));
    for (int s = 0; s < kSegments; ++s) {
      float a = 2 * 3.14159265f * static_cast<float>(s) / kSegments;
      eng::MeshVertex v;
      v.position = Vec3(std::cos(a) * radius, radius * (growth - 1), std::sin(a) * radius);
      m.vertices.push_back(v);
    }
  }
  for (uint32_t s = 0; s < kSegments; ++s) m.indices.insert(m.indices.end(), {0, 1 + s, 1 + (s + 1) % kSegments});
  for (uint32_t r = 0; r + 1 < kRings; ++r)
    for (uint32_t s = 0; s < kSegments; ++s) {
      uint32_t a = 1 + r * kSegments + s, b = 1 + r * kSegments + (s + 1) % kSegments;
      uint32_t c = a + kSegments, d = b + kSegments;
      m.indices.insert(m.indices.end(), {a, b, d, a, d, c});
    }
  m.Finish();
  return m;
}

void Bounds(const eng::Mesh& m, Vec3& centre, Vec3& halfExtent) {
  centre = (m.BoundsMin() + m.BoundsMax()) * 0.5f;
  halfExtent = (m.BoundsMax() - m.BoundsMin()) * 0.5f;
}

struct BatchKey {
  const void* mesh;
  const void* material;
  const void* texture;
  bool shadowed;
  bool operator==(const BatchKey&) const = default;
};
struct BatchKeyHash {
  size_t operator()(const BatchKey& k) const {
    std::hash<const void*> h;
    return h(k.mesh) * 31 + h(k.material) * 17 + h(k.texture) * 3 + (k.shadowed ? 1 : 0);
  }
};

}  // namespace

SceneDraw::~SceneDraw() {
  for (auto& [key, t] : materialTextures_)
    if (t.name) glDeleteTextures(1, &t.name);
  for (GLuint* t : {&clouds_, &seaDepth_})
    if (*t) glDeleteTextures(1, t);
  for (GLuint* b : {&lineVbo_, &instanceVbo_})
    if (*b) glDeleteBuffers(1, b);
  for (GLuint* a : {&lineVao_, &emptyVao_})
    if (*a) glDeleteVertexArrays(1, a);
}

bool SceneDraw::Init(std::string& error) {
  for (int v = 0; v < kLitVariants; ++v) {
    std::string defines;
    if (v & kLitTexture) defines += "#define TEXTURE\n";
    if (v & kLitShadow) defines += "#define SHADOW\n";
    if (v & kLitCutout) defines += "#define CUTOUT\n";
    if (!lit_[v].Build((defines + kLitVertex).c_str(), (defines + kLitFragment).c_str(), error)) return false;
  }
  if (!depth_.Build(kLitVertex, kDepthFragment, error) || !unlit_.Build(kUnlitVertex, kUnlitFragment, error) ||
      !sky_.Build(kSkyVertex, kSkyFragment, error) || !sun_.Build(kSunVertex, kSunFragment, error) ||
      !sea_.Build(kSeaVertex, kSeaFragment, error) ||
      !seaDeep_.Build((std::string("#define DEEP\n") + kSeaVertex).c_str(), (std::string("#define DEEP\n") + kSeaFragment).c_str(), error) ||
      !energy_.Build(kEnergyVertex, kEnergyFragment, error))
    return false;
  glGenBuffers(1, &instanceVbo_);
  auto upload = [&](GpuMesh& gpu, const eng::Mesh& m) {
    gpu.mesh.Upload(m.vertices, m.indices, instanceVbo_);
    Bounds(m, gpu.centre, gpu.halfExtent);
  };
  for (Detail d : {Detail::Full, Detail::Coarse, Detail::Tiny})
    for (int s = 0; s < kShapes; ++s)
      upload(primitives_[static_cast<int>(d)][s], PrimitiveMesh(static_cast<eng::PrimitiveShape>(s), d));
  upload(billboard_, BillboardQuad());
  upload(skyDome_, SkyDome());
  seaDiscShape_ = SeaDisc();
  upload(seaDisc_, seaDiscShape_);
  glGenVertexArrays(1, &lineVao_);
  glGenBuffers(1, &lineVbo_);
  glBindVertexArray(lineVao_);
  glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColorVertex), reinterpret_cast<void*>(offsetof(ColorVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ColorVertex), reinterpret_cast<void*>(offsetof(ColorVertex, color)));
  glBindVertexArray(0);
  glGenVertexArrays(1, &emptyVao_);
  std::vector<uint8_t> clouds = CloudPixels(128);
  if (!UploadTexture(clouds_, 128, 128, false, clouds.data(), false, true))
    eng::Log::Warning("window: the cloud texture was refused by the driver; the sky is drawn without clouds");
  for (Program* p : LitPrograms()) {
    glUseProgram(p->Id());
    glUniform1i(p->Uniform("uTexture"), 0);
    glUniform1i(p->Uniform("uShadowMap"), 1);
    glUniform1i(p->Uniform("uDepthMap"), 2);
  }
  for (Program* p : {&sky_, &sun_}) {
    glUseProgram(p->Id());
    glUniform1i(p->Uniform("uClouds"), 0);
  }
  glUseProgram(0);
  return true;
}

const SceneDraw::GpuMesh* SceneDraw::MeshOf(const std::shared_ptr<const eng::Mesh>& mesh) {
  MeshEntry& e = meshes_[mesh.get()];
  if (e.mesh.expired() || e.mesh.lock() != mesh || e.version != mesh->Version() || !e.gpu) {
    e.mesh = mesh;
    e.version = mesh->Version();
    if (!e.gpu) e.gpu = std::make_unique<GpuMesh>();
    e.gpu->mesh.Upload(mesh->vertices, mesh->indices, instanceVbo_);
    Bounds(*mesh, e.gpu->centre, e.gpu->halfExtent);
  }
  return e.gpu->mesh.Empty() ? nullptr : e.gpu.get();
}

const SceneDraw::ChunkedTerrain* SceneDraw::ChunksFor(const eng::MeshRenderer& r) {
  const eng::HeightField* field = r.heightField.get();
  if (!field || !field->IsValid()) return nullptr;
  ChunkedTerrain& t = chunkedTerrains_[field];
  const std::shared_ptr<const eng::Mesh>& source = r.mesh;
  uint64_t version = source ? source->Version() : 0;
  if (t.field.expired() || t.field.lock() != r.heightField || t.source.lock() != source || t.sourceVersion != version) {
    t = ChunkedTerrain{};
    t.field = r.heightField;
    t.source = source;
    t.sourceVersion = version;
    // The renderer's own mesh when it is the field's grid (as TerrainMesh lays it out),
    // else the field's.
    int nx = field->resolutionX, nz = field->resolutionZ;
    bool grid = source && source->vertices.size() == static_cast<size_t>(nx) * nz && source->indices.size() >= 3 &&
                source->indices[0] == 0 && source->indices[1] == 1 && source->indices[2] == static_cast<uint32_t>(nx + 1);
    if (source && !grid) return nullptr;
    eng::Mesh own;
    if (!source) own = TerrainMesh(*field);
    const std::vector<eng::MeshVertex>& vertices = source ? source->vertices : own.vertices;
    std::vector<TerrainChunk> chunks = TerrainChunks(vertices, nx, nz, kTerrainChunksPerSide);
    t.spacing = std::abs(vertices[1].position.x - vertices[0].position.x);
    t.gpu = std::vector<GpuMesh>(chunks.size() * kTerrainLevels);
    for (size_t c = 0; c < chunks.size(); ++c) {
      for (int level = 0; level < kTerrainLevels; ++level) {
        GpuMesh& gpu = t.gpu[c * kTerrainLevels + level];
        const eng::Mesh& m = chunks[c].levels[level];
        gpu.mesh.Upload(m.vertices, m.indices, instanceVbo_);
        Bounds(m, gpu.centre, gpu.halfExtent);
      }
      for (eng::Mesh& m : chunks[c].levels) m = eng::Mesh{};  // only the bounds are kept
    }
    t.chunked = !chunks.empty();
    t.chunks = std::move(chunks);
  }
  return t.chunked ? &t : nullptr;
}

const SceneDraw::GpuMesh* SceneDraw::MeshFor(const eng::MeshRenderer& r, Detail detail) {
  if (r.mesh) return MeshOf(r.mesh);
  if (r.shape != eng::PrimitiveShape::Terrain) return &primitives_[static_cast<int>(detail)][static_cast<int>(r.shape)];
  if (!r.heightField || !r.heightField->IsValid()) return nullptr;
  TerrainEntry& t = terrains_[r.heightField.get()];
  if (t.field.expired() || t.field.lock() != r.heightField) {
    t.field = r.heightField;
    t.gpu = std::make_unique<GpuMesh>();
    eng::Mesh m = TerrainMesh(*r.heightField);
    t.gpu->mesh.Upload(m.vertices, m.indices, instanceVbo_);
    Bounds(m, t.gpu->centre, t.gpu->halfExtent);
  }
  return t.gpu.get();
}

const Mat4& SceneDraw::PoseOf(const eng::MeshRenderer& r, Mat4& scratch) {
  if (!r.isStatic) return scratch = ModelMatrix(r.GetTransform());
  StaticPose& pose = statics_[&r];
  if (!(pose.id == r.Id())) {
    pose.id = r.Id();
    pose.model = ModelMatrix(r.GetTransform());
  }
  return pose.model;
}

GLuint SceneDraw::MaterialTexture(const std::shared_ptr<eng::Texture>& texture) {
  if (!texture) return 0;
  if (GLuint drawn = TextureFor(texture.get())) return drawn;
  TextureEntry& e = materialTextures_[texture.get()];
  if (e.texture.expired() || e.texture.lock() != texture || e.version != texture->Version()) {
    e.texture = texture;
    e.version = texture->Version();
    bool rgba = texture->Format() == eng::TextureFormat::RGBA32;
    if (!UploadTexture(e.name, texture->Width(), texture->Height(), rgba, texture->Pixels().data(), true, true))
      eng::Log::Warning("window: the driver refused the texture '" + texture->name + "' (" +
                        std::to_string(texture->Width()) + " x " + std::to_string(texture->Height()) +
                        "); drawn in flat colour without it");
  }
  return e.name;
}

GLuint SceneDraw::TextureFor(const eng::Texture* texture) const {
  auto it = textures_.find(texture);
  return it == textures_.end() || it->second.texture.expired() || !it->second.target ? 0 : it->second.target->ColorTexture();
}

SceneDraw::View SceneDraw::MakeView(const eng::Camera& camera, int width, int height) const {
  View v;
  const eng::Transform& ct = camera.GetTransform();
  Mat4 cameraPose = Interpolation(ct) * Pose(ct.Position(), ct.Rotation());
  v.view = glm::inverse(cameraPose);
  float aspect = static_cast<float>(std::max(1, width)) / static_cast<float>(std::max(1, height));
  v.nearClip = std::max(1e-4f, camera.nearClipPlane);
  v.farClip = std::max(v.nearClip * 1.001f, camera.farClipPlane);
  v.orthographic = camera.orthographic;
  v.projection = camera.orthographic
                     ? glm::orthoLH_NO(-camera.orthographicSize * aspect, camera.orthographicSize * aspect,
                                       -camera.orthographicSize, camera.orthographicSize, v.nearClip, v.farClip)
                     : glm::perspectiveLH_NO(glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f)), aspect,
                                             v.nearClip, v.farClip);
  v.viewProjection = v.projection * v.view;
  v.pixelsAtOneMetre = v.projection[1][1] * 0.5f * static_cast<float>(std::max(1, height));
  v.eye = Vec3(cameraPose[3]);
  // The sky behind what a perspective camera on the screen sees, in a scene with an
  // Environment; other cameras (maps, pictures) keep their background colour.
  v.sky = hasEnvironment_ && !camera.orthographic && !camera.targetTexture;
  FrustumPlanes(v.viewProjection, v.planes);
  return v;
}

void SceneDraw::Draw(eng::Engine& engine, const eng::FrameView& frame, const Target& screen) {
  drawCalls_ = 0;
  triangles_ = 0;
  time_ += frame.delta;
  std::erase_if(terrains_, [](auto& t) { return t.second.field.expired(); });
  std::erase_if(chunkedTerrains_, [](auto& t) { return t.second.field.expired(); });
  std::erase_if(textures_, [](auto& t) { return t.second.texture.expired(); });
  std::erase_if(meshes_, [](auto& m) { return m.second.mesh.expired(); });
  std::erase_if(materialTextures_, [](auto& t) {
    if (!t.second.texture.expired()) return false;
    if (t.second.name) glDeleteTextures(1, &t.second.name);
    return true;
  });
  if (statics_.size() > 2 * frame.renderers.size() + 64) statics_.clear();

  // The first active and enabled Environment; looked for again when it goes, and now and
  // then in case an earlier one in the tree appeared.
  eng::Environment* env = environment_.Get();
  if (!env || !env->IsActiveAndEnabled() || frame.frame % 60 == 0) {
    env = nullptr;
    for (eng::Environment* e : engine.FindObjectsOfType<eng::Environment>())
      if (e->IsActiveAndEnabled()) {
        env = e;
        break;
      }
    environment_ = env;
  }
  hasEnvironment_ = env != nullptr;
  if (env) env_ = *env;
  else {
    // Without one: the default light from over the camera's shoulder as a scene's camera
    // usually looks (+z), no fog, no shadows.
    env_ = eng::EnvironmentSettings{};
    env_.toSun = Vec3(-0.35f, 0.8f, -0.45f);
    env_.fog = false;
    env_.shadows = false;
  }

  std::vector<eng::Camera*> cameras;
  for (eng::Camera& c : frame.cameras.As<eng::Camera>())
    if (c.IsActiveAndEnabled()) cameras.push_back(&c);
  std::stable_sort(cameras.begin(), cameras.end(), [](auto* a, auto* b) { return a->depth < b->depth; });

  // The shadow map follows the main view: the main camera, else the first on the screen.
  shadow_.on = false;
  const eng::Camera* main = eng::Camera::Main(engine);
  if (!main || !main->IsActiveAndEnabled() || main->targetTexture) main = nullptr;
  for (eng::Camera* c : cameras)
    if (!main && !c->targetTexture) main = c;
  if (main && env_.shadows) DrawShadowMap(frame, MakeView(*main, screen.Width(), screen.Height()));

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);

  for (eng::Camera* c : cameras) {
    if (!c->targetTexture) continue;
    TextureTarget& t = textures_[c->targetTexture.get()];
    if (!t.target) t.target = std::make_unique<Target>();
    t.texture = c->targetTexture;
    if (!t.target->Ensure(c->targetTexture->Width(), c->targetTexture->Height())) {
      if (!t.refused)
        eng::Log::Warning("window: the driver refused the render texture '" + c->targetTexture->name + "' (" +
                          std::to_string(c->targetTexture->Width()) + " x " + std::to_string(c->targetTexture->Height()) +
                          ") of camera '" + c->Object().Name() + "'; that camera draws nothing");
      t.refused = true;
      t.target.reset();
      continue;
    }
    t.refused = false;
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
  glDepthFunc(GL_LESS);
}

void SceneDraw::DrawCamera(const eng::FrameView& frame, const eng::Camera& camera, int width, int height) {
  View view = MakeView(camera, width, height);
  Visible visible;
  Gather(frame, view, visible);
  SetState(view);
  DrawPasses(view, visible);
}

void SceneDraw::Gather(const eng::FrameView& frame, const View& view, Visible& out) {
  // A batch's look: its material's texture and properties.
  auto describe = [&](Batch& b, const GpuMesh* mesh, const eng::Material* material,
                      const std::shared_ptr<eng::Texture>& texture, bool billboard) {
    b.mesh = mesh;
    b.texture = MaterialTexture(texture);
    b.twoSided = billboard;
    if (billboard && b.texture) b.alphaCut = 0.5f;
    if (!material) return;
    if (material->HasProperty(kEmission)) b.emission = Rgb(material->GetColor(kEmission));
    if (material->HasProperty(kUvTransform)) b.uvTransform = material->GetVector(kUvTransform);
    if (material->HasProperty(kCutoff)) b.alphaCut = material->GetFloat(kCutoff);
    if (material->HasProperty(kCull)) b.twoSided = material->GetFloat(kCull) == 0;
    if (material->shader == "Zone/EnergyWall") {
      b.energy = true;
      b.fadeHeight = material->HasProperty(kFadeHeight) ? std::max(0.1f, material->GetFloat(kFadeHeight)) : 60.0f;
      b.baseGlow = std::max(0.0f, material->GetFloat(kBaseGlow));
      b.bandCount = std::max(0.0f, material->GetFloat(kBandCount));
      b.bandSpeed = material->GetFloat(kBandSpeed);
    }
  };
  std::unordered_map<BatchKey, size_t, BatchKeyHash> batches;
  auto batchFor = [&](BatchKey key, const GpuMesh* mesh, const eng::Material* material,
                      const std::shared_ptr<eng::Texture>& texture, bool billboard) -> Batch& {
    auto [it, added] = batches.try_emplace(key, out.opaque.size());
    if (added) {
      describe(out.opaque.emplace_back(), mesh, material, texture, billboard);
      out.opaque.back().shadowed = key.shadowed;
    }
    return out.opaque[it->second];
  };
  // Only what comes within the shadows' reach of the eye pays for looking them up, and of
  // that only what a caster's shadow may fall on.
  float shadowReach = shadow_.on ? std::clamp(env_.shadowDistance, 1.0f, view.farClip) : -1e30f;
  auto shadowed = [&](const Mat4& model, const GpuMesh& mesh) {
    Vec3 centre(model * Vec4(mesh.centre, 1));
    float radius = BoundingRadius(model, mesh.halfExtent);
    return glm::distance(view.eye, centre) - radius < shadowReach && InCastersShadow(centre, radius);
  };

  for (eng::Renderer& renderer : frame.renderers.As<eng::Renderer>()) {
    eng::Renderer* r = &renderer;
    if (!r->IsActiveAndEnabled()) continue;
    eng::SceneObject& o = r->Object();
    if (o.IsHidden()) continue;
    if (auto* m = dynamic_cast<eng::MeshRenderer*>(r)) {
      if (!out.terrain && m->heightField) out.terrain = m;
      Mat4 scratch;
      const Mat4& pose = PoseOf(*m, scratch);
      Vec3 position(pose[3]);
      float distance = glm::distance(view.eye, position);
      const GpuMesh* mesh = nullptr;
      const eng::LodGroup* lod = o.GetComponent<eng::LodGroup>();
      if (lod && !lod->IsActiveAndEnabled()) lod = nullptr;
      if (!lod && m->heightField) {
        // The ground in chunks: only those in view, far ones at a coarser level.
        Vec4 color = ToVec(m->color) * ToVec(MaterialColor(*m));
        if (const ChunkedTerrain* t = color.w >= 0.999f ? ChunksFor(*m) : nullptr) {
          const eng::Material* material = m->sharedMaterial.get();
          const std::shared_ptr<eng::Texture> none;
          const std::shared_ptr<eng::Texture>& texture = material ? material->mainTexture : none;
          float scale = std::max({glm::length(Vec3(pose[0])), glm::length(Vec3(pose[2]))});
          for (const TerrainPick& p : PickTerrainChunks(t->chunks, pose, t->spacing * scale, view.planes, view.eye, view.orthographic)) {
            const GpuMesh* chunk = &t->gpu[static_cast<size_t>(p.chunk) * kTerrainLevels + p.level];
            Batch& b = batchFor({chunk, material, texture.get(), shadowed(pose, *chunk)}, chunk, material, texture, false);
            b.ground = true;
            b.instances.push_back({pose, color});
          }
          continue;
        }
      }
      if (lod && !lod->levels.empty()) {
        // A map looking straight down sees the coarsest mesh; others pick by distance.
        const eng::LodGroup::Level* level = view.orthographic ? &lod->levels.back() : nullptr;
        for (size_t i = 0; !level && i < lod->levels.size(); ++i)
          if (distance <= lod->levels[i].distance) level = &lod->levels[i];
        if (level) mesh = level->mesh ? MeshOf(level->mesh) : MeshFor(*m);
      } else if (!lod) {
        mesh = MeshFor(*m);
        // A primitive a few pixels across (a head twenty metres away) takes its coarse level,
        // one a pixel or two across its tiny one: a software rasteriser pays for each
        // triangle, however small.
        if (mesh && !m->mesh && !view.orthographic) {
          float pixels = BoundingRadius(pose, mesh->halfExtent) * view.pixelsAtOneMetre;
          if (pixels < kCoarseBelowPixels * distance)
            mesh = MeshFor(*m, pixels < kTinyBelowPixels * distance ? Detail::Tiny : Detail::Coarse);
        }
      }
      if (!mesh && lod && !view.orthographic) {
        // Past the levels: the picture, turned about y to face the camera, then nothing.
        if (distance > lod->cullDistance) continue;
        Vec3 toObject = position - view.eye;
        float yaw = std::atan2(toObject.x, toObject.z);
        Mat4 model = glm::translate(Mat4(1), position) * glm::rotate(Mat4(1), yaw, Vec3(0, 1, 0)) *
                     glm::scale(Mat4(1), Vec3(lod->billboardSize.x, lod->billboardSize.y, 1));
        if (!InView(view.planes, model, billboard_.centre, billboard_.halfExtent)) continue;
        Batch& b = batchFor({&billboard_, lod->billboard.get(), nullptr, false}, &billboard_, nullptr, lod->billboard, true);
        b.instances.push_back({model, ToVec(lod->billboardColor)});
        continue;
      }
      if (!mesh || !InView(view.planes, pose, mesh->centre, mesh->halfExtent)) continue;
      const eng::Material* material = m->sharedMaterial.get();
      eng::Color c = m->color;
      eng::Color tint = MaterialColor(*m);
      Vec4 color = ToVec(c) * ToVec(tint);
      const std::shared_ptr<eng::Texture> none;
      const std::shared_ptr<eng::Texture>& texture = material ? material->mainTexture : none;
      if (color.w < 0.999f) {
        // See-through: drawn one by one, far to near.
        Batch& b = out.blended.emplace_back();
        describe(b, mesh, material, texture, false);
        b.shadowed = shadowed(pose, *mesh);
        b.distance = distance;
        b.instances.push_back({pose, color});
        continue;
      }
      Batch& b = batchFor({mesh, material, texture.get(), shadowed(pose, *mesh)}, mesh, material, texture, false);
      if (m->heightField) b.ground = true;
      b.instances.push_back({pose, color});
    } else if (auto* l = dynamic_cast<eng::LineRenderer*>(r)) {
      std::vector<Vec3> points;
      for (int i = 0; i < l->PositionCount(); ++i) points.push_back(l->WorldPosition(i));
      if (l->loop && points.size() > 2) points.push_back(points.front());
      AddBand(out.lines, points, view.eye, l->startWidth, l->endWidth, l->startColor, l->endColor, MaterialColor(*l));
    } else if (auto* t = dynamic_cast<eng::TrailRenderer*>(r)) {
      // Newest point first: the trail's start is at the object.
      std::vector<Vec3> points;
      for (auto it = t->Points().rbegin(); it != t->Points().rend(); ++it) points.push_back(it->position);
      AddBand(out.lines, points, view.eye, t->startWidth, t->endWidth, t->startColor, t->endColor, MaterialColor(*t));
    }
  }
}

void SceneDraw::GatherCasters(const eng::FrameView& frame, const View& main, std::vector<Batch>& out) {
  std::unordered_map<const GpuMesh*, size_t> batches;
  for (eng::Renderer& renderer : frame.renderers.As<eng::Renderer>()) {
    auto* m = dynamic_cast<eng::MeshRenderer*>(&renderer);
    if (!m || !m->castShadows || m->isStatic || !m->IsActiveAndEnabled() || m->Object().IsHidden()) continue;
    Vec4 color = ToVec(m->color) * ToVec(MaterialColor(*m));
    if (color.w < 0.999f) continue;
    Mat4 pose = ModelMatrix(m->GetTransform());
    const GpuMesh* mesh = nullptr;
    if (auto* lod = m->Object().GetComponent<eng::LodGroup>(); lod && lod->IsActiveAndEnabled() && !lod->levels.empty()) {
      float distance = glm::distance(main.eye, Vec3(pose[3]));
      for (const auto& level : lod->levels)
        if (distance <= level.distance) {
          mesh = level.mesh ? MeshOf(level.mesh) : MeshFor(*m);
          break;
        }
    } else {
      mesh = MeshFor(*m, Detail::Tiny);  // the shadow map's texels are coarser still
    }
    if (!mesh || !InView(shadow_.planes, pose, mesh->centre, mesh->halfExtent)) continue;
    auto [it, added] = batches.try_emplace(mesh, out.size());
    if (added) out.emplace_back().mesh = mesh;
    out[it->second].instances.push_back({pose, color});
  }
}

void SceneDraw::DrawShadowMap(const eng::FrameView& frame, const View& main) {
  int size = std::clamp(env_.shadowMapSize, 1, 1 << 20);
  if (size == refusedShadowSize_) return;
  if (!shadowMap_.Ensure(size)) {
    eng::Log::Warning("window: the driver refused the shadow map (" + std::to_string(size) + " x " +
                      std::to_string(size) + "); drawing without shadows");
    refusedShadowSize_ = size;
    return;
  }
  refusedShadowSize_ = 0;
  // A square about the nearer part of the view, seen from the sun; its centre moves in
  // whole texels so that the edges of shadows hold still while the camera moves.
  Vec3 toSun = glm::length(env_.toSun) > 1e-6f ? glm::normalize(env_.toSun) : Vec3(0, 1, 0);
  float reach = std::clamp(env_.shadowDistance, 1.0f, main.farClip);
  Vec3 forward = glm::normalize(Vec3(glm::inverse(main.view)[2]));
  Vec3 centre = main.eye + forward * (reach * 0.5f);
  float radius = reach * 0.75f;
  Vec3 up = std::abs(toSun.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  Mat4 lightView = glm::lookAtLH(Vec3(0), -toSun, up);
  Vec3 c(lightView * Vec4(centre, 1));
  float texel = 2 * radius / static_cast<float>(size);
  c.x = std::floor(c.x / texel) * texel;
  c.y = std::floor(c.y / texel) * texel;
  Mat4 projection = glm::orthoLH_NO(c.x - radius, c.x + radius, c.y - radius, c.y + radius, c.z - 400, c.z + radius);
  shadow_.viewProjection = projection * lightView;
  FrustumPlanes(shadow_.viewProjection, shadow_.planes);

  std::vector<Batch> casters;
  GatherCasters(frame, main, casters);
  shadow_.on = true;
  shadow_.lightView = lightView;
  shadow_.casters.clear();
  shadow_.casterRadius = 0;
  for (const Batch& b : casters)
    for (const Instance& i : b.instances) {
      Vec3 c(lightView * (i.model * Vec4(b.mesh->centre, 1)));
      float r = BoundingRadius(i.model, b.mesh->halfExtent);
      shadow_.casters.push_back({c.x, c.y, c.z - r, r});
      shadow_.casterRadius = std::max(shadow_.casterRadius, r);
    }
  std::sort(shadow_.casters.begin(), shadow_.casters.end(), [](const Vec4& a, const Vec4& b) { return a.x < b.x; });
  shadowMap_.Bind();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  if (casters.empty()) return;
  // Pushed back a little, so surfaces do not shade themselves. The closed primitives give
  // only their sides turned from the sun (half the triangles to fill, and their lit sides
  // nowhere near the depth they leave); any other mesh may be open and gives both sides.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 3.0f);
  glUseProgram(depth_.Id());
  glUniformMatrix4fv(depth_.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(shadow_.viewProjection));
  glCullFace(GL_FRONT);
  for (const Batch& b : casters) {
    if (ClosedPrimitive(b.mesh)) glEnable(GL_CULL_FACE);
    else glDisable(GL_CULL_FACE);
    DrawBatch(b);
  }
  glCullFace(GL_BACK);
  glDisable(GL_CULL_FACE);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glUseProgram(0);
}

bool SceneDraw::ClosedPrimitive(const GpuMesh* mesh) const {
  for (const auto& level : primitives_)
    for (eng::PrimitiveShape shape : {eng::PrimitiveShape::Box, eng::PrimitiveShape::Sphere, eng::PrimitiveShape::Capsule,
                                      eng::PrimitiveShape::Cylinder})
      if (mesh == &level[static_cast<int>(shape)]) return true;
  return false;
}

bool SceneDraw::InCastersShadow(Vec3 centre, float radius) const {
  // Seen from the sun, a caster's shadow lies within its disc, and only beyond it.
  Vec3 c(shadow_.lightView * Vec4(centre, 1));
  float span = radius + shadow_.casterRadius;
  auto it = std::lower_bound(shadow_.casters.begin(), shadow_.casters.end(), c.x - span,
                             [](const Vec4& caster, float x) { return caster.x < x; });
  for (; it != shadow_.casters.end() && it->x <= c.x + span; ++it) {
    float dx = c.x - it->x, dy = c.y - it->y, reach = radius + it->w;
    if (dx * dx + dy * dy < reach * reach && c.z + radius > it->z) return true;
  }
  return false;
}

void SceneDraw::SetState(const View& view) {
  Vec3 toSun = glm::length(env_.toSun) > 1e-6f ? glm::normalize(env_.toSun) : Vec3(0, 1, 0);
  Vec3 sun = Rgb(env_.sunColor) * std::max(0.0f, env_.sunIntensity);
  float ambient = std::max(0.0f, env_.ambientIntensity);
  bool fog = env_.fog && !view.orthographic;
  float fogRange = std::max(1e-3f, env_.fogEnd - env_.fogStart);
  const Mat4 bias = glm::translate(Mat4(1), Vec3(0.5f)) * glm::scale(Mat4(1), Vec3(0.5f));
  Mat4 shadowMatrix = bias * shadow_.viewProjection;
  for (Program* p : LitPrograms()) {
    glUseProgram(p->Id());
    glUniformMatrix4fv(p->Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    glUniformMatrix4fv(p->Uniform("uShadowMatrix"), 1, GL_FALSE, glm::value_ptr(shadowMatrix));
    glUniform4f(p->Uniform("uUvTransform"), 1, 1, 0, 0);
    glUniform3fv(p->Uniform("uToSun"), 1, glm::value_ptr(toSun));
    glUniform3fv(p->Uniform("uSunColor"), 1, glm::value_ptr(sun));
    glUniform3fv(p->Uniform("uAmbientSky"), 1, glm::value_ptr(Rgb(env_.ambientSky) * ambient));
    glUniform3fv(p->Uniform("uAmbientGround"), 1, glm::value_ptr(Rgb(env_.ambientGround) * ambient));
    glUniform3fv(p->Uniform("uEye"), 1, glm::value_ptr(view.eye));
    glUniform3fv(p->Uniform("uFogColor"), 1, glm::value_ptr(Rgb(env_.fogColor)));
    glUniform3f(p->Uniform("uFog"), env_.fogStart, 1.0f / fogRange, fog ? 1.0f : 0.0f);
    glUniform2f(p->Uniform("uShadow"), 0.0015f, std::clamp(env_.shadowDistance, 1.0f, view.farClip));
  }
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadow_.on ? shadowMap_.Texture() : 0);
  glActiveTexture(GL_TEXTURE0);
  glUseProgram(0);
}

void SceneDraw::DrawBatch(const Batch& b) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(b.instances.size() * sizeof(Instance)), b.instances.data(),
               GL_STREAM_DRAW);
  b.mesh->mesh.Draw(static_cast<int>(b.instances.size()));
  ++drawCalls_;
  triangles_ += static_cast<long long>(b.mesh->mesh.Triangles()) * static_cast<long long>(b.instances.size());
}

std::vector<Program*> SceneDraw::LitPrograms() {
  std::vector<Program*> all{&depth_, &sea_, &seaDeep_, &energy_};
  for (Program& p : lit_) all.push_back(&p);
  return all;
}

void SceneDraw::DrawPasses(const View& view, Visible& visible) {
  auto drawLit = [&](const Batch& b) {
    int variant = (b.texture ? kLitTexture : 0) | (b.shadowed && shadow_.on ? kLitShadow : 0) | (b.alphaCut > 0 ? kLitCutout : 0);
    const Program& p = lit_[variant];
    glUseProgram(p.Id());
    glUniform1f(p.Uniform("uAlphaCut"), b.alphaCut);
    glUniform3fv(p.Uniform("uEmission"), 1, glm::value_ptr(b.emission));
    glUniform4fv(p.Uniform("uUvTransform"), 1, glm::value_ptr(b.uvTransform));
    glBindTexture(GL_TEXTURE_2D, b.texture);
    if (b.twoSided) glDisable(GL_CULL_FACE);
    DrawBatch(b);
    if (b.twoSided) glEnable(GL_CULL_FACE);
  };
  // The ground last: what stands on it hides much of it, and hidden pixels cost little.
  std::stable_partition(visible.opaque.begin(), visible.opaque.end(), [](const Batch& b) { return !b.ground; });
  for (const Batch& b : visible.opaque) drawLit(b);

  if (env_.sea && hasEnvironment_) DrawSea(view, visible);
  if (view.sky) DrawSky(view);

  // See-through surfaces (a zone wall) after the solid ones, far to near, both sides, without
  // writing depth.
  std::sort(visible.blended.begin(), visible.blended.end(), [](const Batch& a, const Batch& b) { return a.distance > b.distance; });
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  for (Batch& b : visible.blended) {
    b.twoSided = false;  // culling is off for all of them already
    if (b.energy) DrawEnergyWall(b);
    else drawLit(b);
  }
  if (!visible.lines.empty()) {
    glUseProgram(unlit_.Id());
    glUniformMatrix4fv(unlit_.Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    DrawLines(visible.lines);
  }
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}

void SceneDraw::DrawEnergyWall(const Batch& b) {
  glUseProgram(energy_.Id());
  glUniform1f(energy_.Uniform("uBase"), env_.seaLevel);
  glUniform1f(energy_.Uniform("uFadeHeight"), b.fadeHeight);
  glUniform1f(energy_.Uniform("uBaseGlow"), b.baseGlow);
  glUniform1f(energy_.Uniform("uBandCount"), b.bandCount);
  glUniform1f(energy_.Uniform("uBandPhase"), static_cast<float>(std::fmod(time_ * b.bandSpeed, 1.0)));
  DrawBatch(b);
}

void SceneDraw::DrawSky(const View& view) {
  Vec3 toSun = glm::length(env_.toSun) > 1e-6f ? glm::normalize(env_.toSun) : Vec3(0, 1, 0);
  Vec3 sun = Rgb(env_.sunColor) * std::max(0.0f, env_.sunIntensity);
  float cover = clouds_ ? std::clamp(env_.cloudCover, 0.0f, 1.0f) : 0.0f;
  // Both at the far plane: only where nothing else was drawn.
  for (Program* p : {&sky_, &sun_}) {
    glUseProgram(p->Id());
    glUniformMatrix4fv(p->Uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    glUniform3fv(p->Uniform("uEye"), 1, glm::value_ptr(view.eye));
    glUniform3fv(p->Uniform("uToSun"), 1, glm::value_ptr(toSun));
    glUniform3fv(p->Uniform("uSunColor"), 1, glm::value_ptr(sun));
    glUniform1f(p->Uniform("uCloudCover"), cover);
    glUniform1f(p->Uniform("uTime"), static_cast<float>(time_));
  }
  glUseProgram(sky_.Id());
  glUniform3fv(sky_.Uniform("uZenith"), 1, glm::value_ptr(Rgb(env_.skyZenith)));
  glUniform3fv(sky_.Uniform("uHorizon"), 1, glm::value_ptr(Rgb(env_.skyHorizon)));
  glBindTexture(GL_TEXTURE_2D, clouds_);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  skyDome_.mesh.Draw(1);
  // The disc added on top of the dome.
  glUseProgram(sun_.Id());
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glBindVertexArray(emptyVao_);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindVertexArray(0);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);
  glBindTexture(GL_TEXTURE_2D, 0);
  drawCalls_ += 2;
}

void SceneDraw::UpdateSeaDepth(const eng::MeshRenderer* terrain) {
  const eng::HeightField* field = terrain && terrain->heightField && terrain->heightField->IsValid() ? terrain->heightField.get() : nullptr;
  if (field == seaDepthField_ && env_.seaLevel == seaDepthLevel_) return;
  seaDepthField_ = field;
  seaDepthLevel_ = env_.seaLevel;
  seaWet_ = {};
  if (!field) return;
  // How far the ground lies below the sea, 0 (at or above it) to kSeaMaxDepth metres.
  const eng::Transform& t = terrain->GetTransform();
  Vec3 origin = t.Position(), scale = t.LossyScale();
  int nx = field->resolutionX, nz = field->resolutionZ;
  std::vector<uint8_t> rgb(static_cast<size_t>(nx) * nz * 3);
  // The samples shallower than kSeaDeepFrom, by their bounds, and the depths of the others.
  int low[2] = {nx, nz}, high[2] = {-1, -1};
  float deepest = 0, shallowestDeep = kSeaMaxDepth;
  for (int z = 0; z < nz; ++z)
    for (int x = 0; x < nx; ++x) {
      float depth = env_.seaLevel - (origin.y + field->At(x, z) * scale.y);
      uint8_t v = static_cast<uint8_t>(std::lround(std::clamp(depth / kSeaMaxDepth, 0.0f, 1.0f) * 255));
      uint8_t* p = &rgb[(static_cast<size_t>(z) * nx + x) * 3];
      p[0] = p[1] = p[2] = v;
      float read = v / 255.0f * kSeaMaxDepth;
      if (read < kSeaDeepFrom) {
        low[0] = std::min(low[0], x), high[0] = std::max(high[0], x);
        low[1] = std::min(low[1], z), high[1] = std::max(high[1], z);
      } else {
        deepest = std::max(deepest, read);
        shallowestDeep = std::min(shallowestDeep, read);
      }
    }
  if (!UploadTexture(seaDepth_, nx, nz, false, rgb.data(), false, false)) {
    eng::Log::Warning("window: the driver refused the sea's depth map (" + std::to_string(nx) + " x " +
                      std::to_string(nz) + "); the sea is drawn without shallows");
    return;
  }
  float width = field->size.x * scale.x, depth = field->size.z * scale.z;
  seaDepthRect_ = Vec4(origin.x, origin.z, 1.0f / std::max(1e-3f, width), 1.0f / std::max(1e-3f, depth));
  // A cell is dry when every sample over it and over the cells about it lies above the
  // highest wave: a coarser level of the ground, whose triangles reach into the next cell,
  // stays above the water there too.
  constexpr int k = kSeaDryCell;
  constexpr float kAboveWaves = 1;  // metres; the waves reach about a third of that
  seaWetOrigin_ = eng::Vec2(origin.x, origin.z);
  seaWetExtent_ = eng::Vec2(width, depth);
  seaWetCell_ = eng::Vec2(width * k / static_cast<float>(std::max(1, nx - 1)), depth * k / static_cast<float>(std::max(1, nz - 1)));
  seaWet_ = SummedGrid((nx - 1 + k - 1) / k, (nz - 1 + k - 1) / k, [&](int cx, int cz) {
    for (int z = std::max(0, (cz - 1) * k); z <= std::min(nz - 1, (cz + 2) * k); ++z)
      for (int x = std::max(0, (cx - 1) * k); x <= std::min(nx - 1, (cx + 2) * k); ++x)
        if (origin.y + field->At(x, z) * scale.y < env_.seaLevel + kAboveWaves) return true;
    return false;
  });
  // Where a pixel's bilinear read can reach a shallow sample, with a texel to spare; open
  // on a side where those reach the map's edge, which the read repeats past it.
  const float open = 1e30f;
  const int samples[2] = {nx, nz};
  const float corner[2] = {origin.x, origin.z}, extent[2] = {width, depth};
  for (int a = 0; a < 2; ++a) {
    if (high[a] < 0) {
      seaShallowRect_ = Vec4(open, open, -open, -open);  // nowhere
      break;
    }
    float from = low[a] == 0 ? -open : corner[a] + extent[a] * (static_cast<float>(low[a]) - 1) / samples[a];
    float to = high[a] == samples[a] - 1 ? open : corner[a] + extent[a] * (static_cast<float>(high[a]) + 2) / samples[a];
    seaShallowRect_[a] = from;
    seaShallowRect_[a + 2] = to;
  }
  // The deep water's colour halfway between those of the deep samples' extremes: within a
  // third of an 8-bit step of what the full shader gives anywhere there.
  seaDeepShare_ = deepest == 0 ? std::exp(-kSeaMaxDepth * 0.35f)
                               : (std::exp(-shallowestDeep * 0.35f) + std::exp(-deepest * 0.35f)) / 2;
}

bool SceneDraw::UnderDryLand(Vec3 low, Vec3 high) const {
  if (seaWet_.Width() == 0) return false;
  eng::Vec2 from = (eng::Vec2(low.x, low.z) - seaWetOrigin_) / seaWetCell_, to = (eng::Vec2(high.x, high.z) - seaWetOrigin_) / seaWetCell_;
  // Past the terrain's square there is no land to hide the water.
  if (low.x < seaWetOrigin_.x || low.z < seaWetOrigin_.y || high.x > seaWetOrigin_.x + seaWetExtent_.x ||
      high.z > seaWetOrigin_.y + seaWetExtent_.y)
    return false;
  return seaWet_.CountIn(static_cast<int>(from.x), static_cast<int>(from.y), static_cast<int>(to.x) + 1, static_cast<int>(to.y) + 1) == 0;
}

void SceneDraw::DrawSea(const View& view, const Visible& visible) {
  UpdateSeaDepth(visible.terrain);
  bool hasDepth = seaDepthField_ && seaDepth_;
  // The disc reaches the far clip all round the camera.
  float reach = view.orthographic ? view.farClip * 4 : view.farClip;
  float deepShare = hasDepth ? seaDeepShare_ : std::exp(-kSeaMaxDepth * 0.35f);
  Vec3 deepWater = glm::mix(Rgb(env_.seaDeep), Rgb(env_.seaShallow), deepShare);
  for (Program* p : {&sea_, &seaDeep_}) {
    glUseProgram(p->Id());
    glUniform3fv(p->Uniform("uHorizon"), 1, glm::value_ptr(Rgb(env_.skyHorizon)));
    glUniform3fv(p->Uniform("uDeep"), 1, glm::value_ptr(Rgb(env_.seaDeep)));
    glUniform3fv(p->Uniform("uShallow"), 1, glm::value_ptr(Rgb(env_.seaShallow)));
    glUniform3fv(p->Uniform("uFoam"), 1, glm::value_ptr(Rgb(env_.seaFoam)));
    glUniform3fv(p->Uniform("uDeepWater"), 1, glm::value_ptr(deepWater));
    glUniform1f(p->Uniform("uTime"), static_cast<float>(time_));
    glUniform1f(p->Uniform("uHasDepth"), hasDepth ? 1.0f : 0.0f);
    glUniform1f(p->Uniform("uMaxDepth"), kSeaMaxDepth);
    glUniform4fv(p->Uniform("uDepthRect"), 1, glm::value_ptr(seaDepthRect_));
    glUniform1f(p->Uniform("uLevel"), env_.seaLevel);
    glUniform1f(p->Uniform("uReach"), reach);
  }
  // The disc's triangles whose square on the water lies clear of the shallows take the deep
  // water's shader; the rest the full one. Without a depth map all of it is deep.
  const std::vector<eng::MeshVertex>& disc = seaDiscShape_.vertices;
  const std::vector<uint32_t>& all = seaDiscShape_.indices;
  std::vector<uint32_t> order(all.size());
  size_t shallowEnd = 0, deepFrom = all.size();
  const Vec4 r = seaShallowRect_;
  for (size_t t = 0; t + 2 < all.size(); t += 3) {
    Vec3 low(1e30f), high(-1e30f);
    for (size_t k = 0; k < 3; ++k) {
      Vec3 p = view.eye + disc[all[t + k]].position * reach;
      low = glm::min(low, p);
      high = glm::max(high, p);
    }
    if (UnderDryLand(low, high)) continue;
    bool deep = !hasDepth || high.x < r.x || low.x > r.z || high.z < r.y || low.z > r.w;
    uint32_t* to = deep ? &order[deepFrom -= 3] : &order[(shallowEnd += 3) - 3];
    std::copy_n(&all[t], 3, to);
  }
  order.erase(order.begin() + static_cast<std::ptrdiff_t>(shallowEnd), order.begin() + static_cast<std::ptrdiff_t>(deepFrom));
  seaDisc_.mesh.SetIndices(order);
  triangles_ += static_cast<long long>(order.size() / 3);
  glDisable(GL_CULL_FACE);
  if (shallowEnd < order.size()) {
    glUseProgram(seaDeep_.Id());
    seaDisc_.mesh.DrawRange(static_cast<int>(shallowEnd), static_cast<int>(order.size() - shallowEnd));
    ++drawCalls_;
  }
  if (shallowEnd > 0) {
    glUseProgram(sea_.Id());
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, seaDepth_);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    seaDisc_.mesh.DrawRange(0, static_cast<int>(shallowEnd));
    glDisable(GL_BLEND);
    ++drawCalls_;
  }
  glEnable(GL_CULL_FACE);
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
