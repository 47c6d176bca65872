#include "menu_backdrop.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>

#include "KitBodyLook.h"
#include "engine/modules/mesh.h"
#include "engine/modules/render.h"
#include "island.h"
#include "scenery_meshes.h"

namespace content {

namespace {

using V = eng::Vec3;

constexpr float kSkyDistance = 820, kSkyHeight = 560;  // the title's view of the island
constexpr float kSkyTurn = 1.5f;                        // degrees a second
constexpr float kOrbitRadius = 6, kOrbitHeight = 1.5f;
constexpr float kOrbitTurn = 5;                         // degrees a second
constexpr float kEaseTime = 1.6f;                       // seconds from the sky to the shore
constexpr float kSceneryReach = 140;                    // scenery drawn around the shore
constexpr int kOrbitSamples = 72;
constexpr int kViewWidth = 560;                         // the view's picture, texels across
constexpr int kViewEvery = 3;                           // drawn on every third frame
constexpr float kFieldOfView = 50;
constexpr eng::Color kHorizon{0.812f, 0.89f, 0.941f, 1};
constexpr eng::Color kZenith{0.29f, 0.471f, 0.71f, 1};
constexpr float kSkyAlpha = 0.85f;     // the sky's blue at the top of the view
constexpr float kTintDistance = 0.5f;   // the tints, just past the view's near plane
constexpr float kBlended = 0.998f;      // a renderer's alpha that has it drawn blended
// The screen's camera sees only a sliver this near (nearer than the view's near plane) and
// this high.
constexpr float kScreenNear = 0.1f, kScreenFar = 0.11f, kScreenSize = 0.01f;

// Where the character stands: a gentle beach, found walking out from the middle of the
// island towards the sea in turn until the ground drops to the water over a long stretch.
struct ShoreSpot {
  V at{500, 1, 500};
  V seaward{0, 0, 1};
};
ShoreSpot FindShore(const IslandLayout& island) {
  const eng::Vec2 middle(kIslandSize * 0.5f);
  for (int k = 0; k < 18; ++k) {
    float a = (200.0f + 20.0f * k) * eng::math::kDeg2Rad;
    eng::Vec2 d(std::cos(a), std::sin(a));
    float last = -1, dryAt = -1;
    for (float t = 50; t < kIslandSize * 0.7f; t += 2) {
      eng::Vec2 p = middle + d * t;
      float h = island.HeightAt(p.x, p.y);
      if (h > 4) dryAt = -1;
      else if (dryAt < 0) dryAt = t;
      if (h < kSeaLevel + 0.3f) {
        last = t;
        break;
      }
    }
    // A beach: at least 18 m from 4 m above the sea to the water.
    if (last < 0 || dryAt < 0 || last - dryAt < 18) continue;
    eng::Vec2 stand = island.ClearSpotNear(middle + d * (last - 9), 1.5f);
    return {V(stand.x, island.HeightAt(stand.x, stand.y), stand.y), V(d.x, 0, d.y)};
  }
  return {};
}

void Dress(eng::Engine& e, eng::Transform& parent, const std::string& name, const Placed& p, const KindMeshes& k,
           const std::shared_ptr<eng::Material>& material) {
  auto& o = e.CreateObject(name, &parent);
  o.GetTransform().SetPosition(p.position);
  o.GetTransform().SetEulerAngles({0, p.yaw, 0});
  o.GetTransform().SetLocalScale(V(p.scale));
  auto* r = o.AddComponent<eng::MeshRenderer>();
  r->mesh = k.near;
  r->isStatic = true;
  r->SetMaterial(material);
}

// A flat quad facing the camera `distance` in front of it, from x0 to x1 and y0 to y1 in the
// camera's space, its texture coordinates -spill..1 + spill across it, its vertices all of
// `color` and `normal` (the lit shader's light: see MenuBackdrop::ShowPicture).
std::shared_ptr<eng::Mesh> Quad(float x0, float x1, float y0, float y1, float distance, eng::Color color, V normal,
                                float spill = 0) {
  auto mesh = std::make_shared<eng::Mesh>();
  mesh->name = "BackdropQuad";
  for (float y : {0.0f, 1.0f})
    for (float x : {0.0f, 1.0f}) {
      eng::MeshVertex& v = mesh->vertices.emplace_back();
      v.position = V(x0 + (x1 - x0) * x, y0 + (y1 - y0) * y, distance);
      v.normal = normal;
      v.uv = eng::Vec2(x, y) * (1 + 2 * spill) - spill;
      v.color = color;
    }
  mesh->indices = {0, 1, 2, 1, 3, 2};
  mesh->Finish();
  return mesh;
}

// A band across the view just in front of its camera, from `low` to `high` of the view's
// height (0 its lower edge, 1 its upper), wider than the view, with alpha from `lowAlpha` at
// its lower edge to `highAlpha` at its upper one. Its vertices are black: under the lit
// shader it shows only its material's emission (no fog reaches that near).
std::shared_ptr<eng::Mesh> Band(float low, float high, float lowAlpha, float highAlpha, float aspect) {
  const float halfHeight = kTintDistance * std::tan(kFieldOfView * 0.5f * eng::math::kDeg2Rad);
  const float halfWidth = 2 * halfHeight * std::max(aspect, 0.1f);
  auto mesh = Quad(-halfWidth, halfWidth, (2 * low - 1) * halfHeight, (2 * high - 1) * halfHeight, kTintDistance,
                   {0, 0, 0, lowAlpha}, V(0, 0, -1));
  for (size_t i = 2; i < 4; ++i) mesh->vertices[i].color.a = highAlpha;
  mesh->Finish();
  return mesh;
}

// A tint of `color` on `parent`. Below 1, `alpha` has it drawn blended after the solid
// surfaces (it scales the vertices' alpha); 1 draws it solid.
eng::MeshRenderer* Tint(eng::Engine& e, eng::Transform& parent, const std::string& name, std::shared_ptr<eng::Mesh> mesh,
                        eng::Color color, float alpha) {
  auto& o = e.CreateObject(name, &parent);
  auto* r = o.AddComponent<eng::MeshRenderer>();
  r->mesh = std::move(mesh);
  r->castShadows = false;
  r->color = {1, 1, 1, alpha};
  auto material = std::make_shared<eng::Material>();
  material->name = name;
  material->SetColor("_EmissionColor", {color.r, color.g, color.b, 1});
  r->SetMaterial(material);
  return r;
}

}  // namespace

void MenuBackdrop::OnCreate() {
  radius = std::numeric_limits<float>::max() / 4;
  cullDistance = std::numeric_limits<float>::max() / 4;
}

void MenuBackdrop::Build() {
  built_ = true;
  eng::Engine& e = GetEngine();
  // The view is drawn into a small picture (560 texels across at most, half the screen's
  // width) on every third frame, and the picture fills the screen behind the menus: the
  // island's ground and sea cost the software rasteriser far too much at full size every
  // frame, and the view moves slowly.
  const float aspect = static_cast<float>(e.ScreenWidth()) / static_cast<float>(std::max(1, e.ScreenHeight()));
  const int width = std::min(kViewWidth, std::max(1, e.ScreenWidth() / 2));
  auto picture = std::make_shared<eng::RenderTexture>(
      width, std::clamp(static_cast<int>(std::lround(width / std::max(aspect, 0.1f))), 1, kViewWidth));
  picture->name = "MenuBackdrop";
  aspect_ = static_cast<float>(picture->Width()) / static_cast<float>(std::max(1, picture->Height()));
  if (eng::Camera* camera = view.Get()) camera->targetTexture = picture;
  // The picture fills the screen's camera's sliver, drawn solid under the screens: cheaper
  // for the software rasteriser than a blended picture over the window.
  auto& shownObject = e.CreateObject("BackdropPicture", &GetTransform());
  auto* picturePlane = shownObject.AddComponent<eng::MeshRenderer>();
  picturePlane->castShadows = false;
  auto pictureLook = std::make_shared<eng::Material>();
  pictureLook->name = "MenuBackdrop";
  pictureLook->mainTexture = picture;
  picturePlane->SetMaterial(pictureLook);
  shown = picturePlane;
  // The tints, laid over the view inside its picture: the sky's blue from clear at the
  // view's middle to its strongest at the top, and the main menu's shade (which waits for
  // that screen).
  if (eng::Camera* camera = view.Get()) {
    sky = Tint(e, camera->GetTransform(), "Sky", Band(0.5f, 1, 0, kSkyAlpha, aspect_), kZenith, kBlended);
    shade = Tint(e, camera->GetTransform(), "Shade", Band(0, 0, 0, 0, aspect_), kMenuShade, kBlended);
    shade->SetEnabled(false);
  }
  const IslandLayout island = MakeIsland();
  eng::SceneObject& ground = BuildIsland(e, island);
  // The whole island is seen from far off under the title: lighter fog than the match's.
  environment_ = ground.GetComponent<eng::Environment>();
  if (eng::Environment* env = environment_.Get()) {
    env->fogStart = 700;
    env->fogEnd = 2600;
    env->shadows = false;  // the view is drawn into a picture, which takes no shadow map
  }
  ShoreSpot spot = FindShore(island);
  shore_ = spot.at;
  seaward_ = spot.seaward;

  // The scenery near the shore only, without colliders: nothing here is walked on.
  auto& scenery = e.CreateObject("BackdropScenery");
  const SceneryMeshes meshes = MakeSceneryMeshes();
  auto material = std::make_shared<eng::Material>();
  material->name = "BackdropScenery";
  auto near = [&](const Placed& p) {
    return glm::length(eng::Vec2(p.position.x - shore_.x, p.position.z - shore_.z)) < kSceneryReach;
  };
  for (const Placed& p : island.trees)
    if (near(p)) Dress(e, scenery.GetTransform(), "Tree", p, meshes.trees[static_cast<size_t>(p.kind)], material);
  for (const Placed& p : island.rocks)
    if (near(p)) Dress(e, scenery.GetTransform(), "Rock", p, meshes.rocks[static_cast<size_t>(p.kind)], material);
  for (const Placed& p : island.buildings)
    if (near(p)) Dress(e, scenery.GetTransform(), "Building", p, meshes.buildings[static_cast<size_t>(p.kind)], material);

  // The player's character, facing inland.
  auto& character = e.CreateObject("MenuCharacter");
  character.GetTransform().SetPosition(shore_);
  character.GetTransform().SetRotation(eng::math::LookRotation(-seaward_, {0, 1, 0}));
  character.AddComponent<kit::KitBodyLook>()->outfit = kit::PlayerOutfit();

  // The ground round the orbit, so the camera never sinks into a slope.
  orbitGround_.resize(kOrbitSamples);
  for (int i = 0; i < kOrbitSamples; ++i) {
    float a = 360.0f * i / kOrbitSamples * eng::math::kDeg2Rad;
    orbitGround_[static_cast<size_t>(i)] =
        island.HeightAt(shore_.x + std::cos(a) * kOrbitRadius, shore_.z + std::sin(a) * kOrbitRadius);
  }
}

void MenuBackdrop::PlaceCamera(float dt) {
  bool title = GetEngine().Find("StartUI") != nullptr;
  float target = title ? 0.0f : 1.0f;
  float step = dt / kEaseTime;
  blend_ = target > blend_ ? std::min(target, blend_ + step) : std::max(target, blend_ - step);
  float s = blend_ * blend_ * (3 - 2 * blend_);
  turn_ += dt;

  // From the sky: the island's middle, circled very slowly.
  float skyAngle = (225 + kSkyTurn * turn_) * eng::math::kDeg2Rad;
  V middle(kIslandSize * 0.5f, 0, kIslandSize * 0.5f);
  V skyEye = middle + V(std::cos(skyAngle) * kSkyDistance, kSkyHeight, std::sin(skyAngle) * kSkyDistance);
  V skyLook = middle + V(0, -60, 0);

  // On the shore: round the character, starting in front of it (inland, the sea behind it).
  float start = std::atan2(-seaward_.z, -seaward_.x) / eng::math::kDeg2Rad;
  float orbitDeg = start + kOrbitTurn * turn_;
  float a = orbitDeg * eng::math::kDeg2Rad;
  float ground = shore_.y;
  if (!orbitGround_.empty()) {
    float wrapped = std::fmod(std::fmod(orbitDeg, 360.0f) + 360.0f, 360.0f);
    ground = std::max(ground, orbitGround_[static_cast<size_t>(wrapped / 360.0f * kOrbitSamples) % orbitGround_.size()]);
  }
  V shoreEye(shore_.x + std::cos(a) * kOrbitRadius, std::max(shore_.y, ground) + kOrbitHeight,
             shore_.z + std::sin(a) * kOrbitRadius);
  V shoreLook = shore_ + V(0, 1.05f, 0);

  // The swoop passes high over the island on its way down.
  V eye = skyEye + (shoreEye - skyEye) * s;
  V look = skyLook + (shoreLook - skyLook) * s;
  eng::Transform& t = GetTransform();
  t.SetPosition(eye);
  t.LookAt(look);
}

void MenuBackdrop::FollowShade() {
  eng::MeshRenderer* band = shade.Get();
  if (!band) return;
  eng::SceneObject* o = GetEngine().Find("MainUI/Background/Shade");
  eng::Image* image = o && !o->IsHidden() ? o->GetComponent<eng::Image>() : nullptr;
  eng::RectTransform* rect = image ? image->Rect() : nullptr;
  if (!rect) image = nullptr;
  if (image != heldShade_.Get()) ReleaseShade();
  // As strong as the picture would be: clear until a window makes it, and faded with the
  // screen's groups.
  float alpha = image ? kMenuShade.a * image->EffectiveAlpha() : 0;
  band->SetEnabled(alpha > 0.002f);
  if (!image) return;
  heldShade_ = image;
  image->SetEnabled(false);
  // The picture's span of the screen's height, which the view's picture fills.
  const eng::Rect r = rect->ScreenRect();
  const float height = static_cast<float>(std::max(1, GetEngine().ScreenHeight()));
  const eng::Vec3 span(r.y / height, (r.y + r.height) / height, alpha);
  if (span == shadeSpan_) return;
  shadeSpan_ = span;
  band->mesh = Band(span.x, span.y, alpha, 0, aspect_);
}

void MenuBackdrop::ShowPicture() {
  eng::MeshRenderer* plane = shown.Get();
  if (!plane) return;
  // The window lights a scene without an Environment as the defaults.
  const eng::EnvironmentSettings defaults;
  const eng::Environment* island = environment_.Get();
  const eng::EnvironmentSettings* env = island ? static_cast<const eng::EnvironmentSettings*>(island) : &defaults;
  // The lit shader gives texture * vertex colour * light: a normal turned from the sun
  // leaves only the ambient light, mixed between the ground's and the sky's by the normal's
  // height, and vertex colours of its inverse make the light on the picture exactly 1. The
  // normal is the object's own, so it follows the camera's turn. Alpha past 1 keeps the
  // screen's alpha at 1 where a tint lowered the picture's.
  const V toSun = glm::length(env->toSun) > 1e-6f ? glm::normalize(env->toSun) : V(0, 1, 0);
  const float up = 0.5f - 0.5f * toSun.y;
  const float k = std::max(0.0f, env->ambientIntensity);
  eng::Color inverse{0, 0, 0, 4};
  for (auto [channel, ground, sky] : {std::tuple{&inverse.r, env->ambientGround.r, env->ambientSky.r},
                                      {&inverse.g, env->ambientGround.g, env->ambientSky.g},
                                      {&inverse.b, env->ambientGround.b, env->ambientSky.b}})
    *channel = 1 / std::max(1e-3f, (ground + (sky - ground) * up) * k);
  const V normal = glm::inverse(GetTransform().Rotation()) * -toSun;
  // A little past the sliver's edges (the picture kept where it was), so that no edge row
  // of the screen is left out.
  constexpr float kSpill = 0.01f;
  const float h = kScreenSize * (1 + 2 * kSpill);
  const float w = h * static_cast<float>(GetEngine().ScreenWidth()) / static_cast<float>(std::max(1, GetEngine().ScreenHeight()));
  auto quad = Quad(-w, w, -h, h, 0.5f * (kScreenNear + kScreenFar), inverse, normal, kSpill);
  if (!pictureQuad_) {
    pictureQuad_ = quad;
    plane->mesh = quad;
    return;
  }
  pictureQuad_->vertices = quad->vertices;  // the same mesh, uploaded again
  pictureQuad_->Finish();
}

void MenuBackdrop::ReleaseShade() {
  if (eng::Image* image = heldShade_.Get()) image->SetEnabled(true);
  heldShade_ = nullptr;
}

void MenuBackdrop::Pose(const eng::PoseContext& context) {
  if (!built_) Build();
  PlaceCamera(std::min(context.delta, 0.1f));
  FollowShade();
  ShowPicture();
  if (eng::Camera* camera = view.Get()) camera->SetEnabled(context.frame % kViewEvery == 0);
}

void BuildMenuBackdrop(eng::Engine& engine) {
  // The screen's camera sees only a sliver in front of it, nearer than the view's near plane,
  // where the view's picture is shown, and draws no sky; it stands where the view is, so
  // the window poses what the view shows.
  auto& o = engine.CreateObject("BackdropCamera");
  auto* screen = o.AddComponent<eng::Camera>();
  screen->orthographic = true;
  screen->orthographicSize = kScreenSize;
  screen->nearClipPlane = kScreenNear;
  screen->farClipPlane = kScreenFar;
  screen->fieldOfView = kFieldOfView;
  screen->backgroundColor = {0.1f, 0.12f, 0.2f, 1};
  auto* backdrop = o.AddComponent<MenuBackdrop>();

  auto& viewObject = engine.CreateObject("BackdropView", &o.GetTransform());
  auto* view = viewObject.AddComponent<eng::Camera>();
  view->fieldOfView = kFieldOfView;
  view->nearClipPlane = 0.3f;
  view->farClipPlane = 3000;
  view->backgroundColor = kHorizon;  // the fog's colour, so the far sea fades into it
  backdrop->view = view;
}

}  // namespace content
