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
#include "screen_art.h"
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
  if (eng::Camera* camera = view.Get()) camera->targetTexture = picture;
  if (eng::RawImage* image = shown.Get()) {
    image->texture = picture;
    image->color = eng::Color::White();
  }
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

void MenuBackdrop::Pose(const eng::PoseContext& context) {
  if (!built_) Build();
  PlaceCamera(std::min(context.delta, 0.1f));
  if (eng::Camera* camera = view.Get()) camera->SetEnabled(context.frame % kViewEvery == 0);
}

void BuildMenuBackdrop(eng::Engine& engine) {
  // The screen's camera sees nothing (a sliver of a view in front of it) and draws no sky; it
  // stands where the view is, so the window poses what the view shows.
  auto& o = engine.CreateObject("BackdropCamera");
  auto* screen = o.AddComponent<eng::Camera>();
  screen->orthographic = true;
  screen->orthographicSize = 0.01f;
  screen->nearClipPlane = 0.3f;
  screen->farClipPlane = 0.31f;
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

  // The picture behind the shell's screens, with the sky's blue laid over its upper part.
  auto& canvas = engine.CreateUIObject("BackdropCanvas");
  canvas.AddComponent<eng::Canvas>()->sortingOrder = layer::kSceneInterface;
  auto& shown = engine.CreateUIObject("BackdropPicture", &canvas.GetTransform());
  static_cast<eng::RectTransform&>(shown.GetTransform()).Stretch();
  auto* image = shown.AddComponent<eng::RawImage>();
  image->color = screen->backgroundColor;
  image->raycastTarget = false;
  backdrop->shown = image;
  // The upper half of the layout (wider than it, for screens wider than it).
  auto& sky = engine.CreateUIObject("Sky", &canvas.GetTransform());
  auto& skyRect = static_cast<eng::RectTransform&>(sky.GetTransform());
  skyRect.sizeDelta = {4000, 540};
  skyRect.SetAnchoredPosition({0, 270});
  auto* skyImage = sky.AddComponent<eng::Image>();
  skyImage->color = eng::Color::Clear();
  skyImage->raycastTarget = false;
  canvas.AddComponent<ScreenArt>()->Add(*skyImage, [] {
    return art::VerticalGradient({kZenith.r, kZenith.g, kZenith.b, 0}, {kZenith.r, kZenith.g, kZenith.b, 0.85f});
  });
}

}  // namespace content
