#include "menu_backdrop.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "KitBodyLook.h"
#include "engine/modules/mesh.h"
#include "engine/modules/render.h"
#include "canvas_layers.h"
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
constexpr int kBandRows = 12;           // rows of a tint's band, for its alpha's curve
constexpr float kBlended = 0.998f;      // a renderer's alpha that has it drawn blended
// The screen's camera sees only a sliver this near, nearer than the view's near plane.
constexpr float kScreenNear = 0.1f, kScreenFar = 0.11f;
constexpr eng::Color kUnbuilt{0.1f, 0.12f, 0.2f, 1};  // the picture's place until it is made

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

// How strongly a tint drawn with alpha `a` into the view's picture shows in the window. The
// blend lowers the picture's own alpha there to 1 - a + a², so the window, which shows the
// picture over the colour behind it, keeps (1 - a)(1 - a + a²) of the view: where the colour
// behind the picture is the tint's own, the tint shows with 2a - 2a² + a³ of it.
float ShownAlpha(float a) { return a * (2 - 2 * a + a * a); }

// The alpha to draw a tint with into the picture for it to show with `shown` (ShownAlpha
// rises from 0 to 1 over 0..1).
float DrawnAlpha(float shown) {
  float low = 0, high = 1;
  for (int i = 0; i < 24; ++i) {
    float mid = 0.5f * (low + high);
    (ShownAlpha(mid) < shown ? low : high) = mid;
  }
  return 0.5f * (low + high);
}

// A flat quad facing the camera `distance` in front of it, from x0 to x1 and y0 to y1 in the
// camera's space, in rows of black vertices whose alpha is `alpha(t)`, t from 0 at y0 to 1 at
// y1. Under the lit shader it shows only its material's emission (no fog reaches that near).
template <class Alpha>
std::shared_ptr<eng::Mesh> Quad(float x0, float x1, float y0, float y1, float distance, int rows, Alpha alpha) {
  auto mesh = std::make_shared<eng::Mesh>();
  mesh->name = "BackdropTint";
  for (int row = 0; row <= rows; ++row) {
    float t = static_cast<float>(row) / static_cast<float>(rows);
    for (float x : {x0, x1}) {
      eng::MeshVertex& v = mesh->vertices.emplace_back();
      v.position = V(x, y0 + (y1 - y0) * t, distance);
      v.normal = V(0, 0, -1);
      v.color = {0, 0, 0, alpha(t)};
    }
  }
  for (uint32_t row = 0; row < static_cast<uint32_t>(rows); ++row) {
    uint32_t k = row * 2;
    mesh->indices.insert(mesh->indices.end(), {k, k + 1, k + 2, k + 1, k + 3, k + 2});
  }
  mesh->Finish();
  return mesh;
}

// A band across the view just in front of its camera, from `low` to `high` of the view's
// height (0 its lower edge, 1 its upper), wider than the view, that shows in the window
// from `lowAlpha` at its lower edge to `highAlpha` at its upper one over the colour behind
// the picture (see ShownAlpha).
std::shared_ptr<eng::Mesh> Band(float low, float high, float lowAlpha, float highAlpha, float aspect) {
  const float halfHeight = kTintDistance * std::tan(kFieldOfView * 0.5f * eng::math::kDeg2Rad);
  const float halfWidth = 2 * halfHeight * std::max(aspect, 0.1f);
  return Quad(-halfWidth, halfWidth, (2 * low - 1) * halfHeight, (2 * high - 1) * halfHeight, kTintDistance, kBandRows,
              [&](float t) { return DrawnAlpha(lowAlpha + (highAlpha - lowAlpha) * t); });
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
  if (eng::RawImage* image = shown.Get()) {
    image->texture = picture;
    image->color = eng::Color::White();
  }
  // The tints, laid over the view inside its picture: the sky's blue from clear at the
  // view's middle to its strongest at the top, and the main menu's shade (which waits for
  // that screen). Behind the picture the window shows each tint's own colour, the shade's
  // where the screen's camera clears it and the sky's where it draws a solid quad (its
  // sliver's upper half), so that the picture's alpha, lowered where a tint was blended
  // into it, lets the same colour through (see ShownAlpha).
  if (eng::Camera* camera = view.Get()) {
    sky = Tint(e, camera->GetTransform(), "Sky", Band(0.5f, 1, 0, kSkyAlpha, aspect_), kZenith, kBlended);
    shade = Tint(e, camera->GetTransform(), "Shade", Band(0, 0, 0, 0, aspect_), kMenuShade, kBlended);
    shade->SetEnabled(false);
  }
  Tint(e, GetTransform(), "SkyBehind", Quad(-100, 100, 0, 100, 0.5f * (kScreenNear + kScreenFar), 1, [](float) { return 1.0f; }),
       kZenith, 1);
  const IslandLayout island = MakeIsland();
  eng::SceneObject& ground = BuildIsland(e, island);
  // The whole island is seen from far off under the title: lighter fog than the match's.
  if (auto* env = ground.GetComponent<eng::Environment>()) {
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

void MenuBackdrop::ReleaseShade() {
  if (eng::Image* image = heldShade_.Get()) image->SetEnabled(true);
  heldShade_ = nullptr;
}

void MenuBackdrop::Pose(const eng::PoseContext& context) {
  if (!built_) Build();
  PlaceCamera(std::min(context.delta, 0.1f));
  FollowShade();
  if (eng::Camera* camera = view.Get()) camera->SetEnabled(context.frame % kViewEvery == 0);
}

void BuildMenuBackdrop(eng::Engine& engine) {
  // The screen's camera sees only a sliver in front of it, nearer than the view's near plane
  // (the sky's colour behind the picture's upper half), draws no sky and clears to the
  // shade's colour; it stands where the view is, so the window poses what the view shows.
  auto& o = engine.CreateObject("BackdropCamera");
  auto* screen = o.AddComponent<eng::Camera>();
  screen->orthographic = true;
  screen->orthographicSize = 0.01f;
  screen->nearClipPlane = kScreenNear;
  screen->farClipPlane = kScreenFar;
  screen->fieldOfView = kFieldOfView;
  screen->backgroundColor = {kMenuShade.r, kMenuShade.g, kMenuShade.b, 1};
  auto* backdrop = o.AddComponent<MenuBackdrop>();

  auto& viewObject = engine.CreateObject("BackdropView", &o.GetTransform());
  auto* view = viewObject.AddComponent<eng::Camera>();
  view->fieldOfView = kFieldOfView;
  view->nearClipPlane = 0.3f;
  view->farClipPlane = 3000;
  view->backgroundColor = kHorizon;  // the fog's colour, so the far sea fades into it
  backdrop->view = view;

  // The picture behind the shell's screens.
  auto& canvas = engine.CreateUIObject("BackdropCanvas");
  canvas.AddComponent<eng::Canvas>()->sortingOrder = layer::kSceneInterface;
  auto& shown = engine.CreateUIObject("BackdropPicture", &canvas.GetTransform());
  static_cast<eng::RectTransform&>(shown.GetTransform()).Stretch();
  auto* image = shown.AddComponent<eng::RawImage>();
  image->color = kUnbuilt;
  image->raycastTarget = false;
  backdrop->shown = image;
}

}  // namespace content
