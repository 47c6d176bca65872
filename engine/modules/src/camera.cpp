#include "engine/modules/camera.h"

#include <cmath>

#include "engine/engine.h"

namespace eng {

int Camera::PixelWidth() const { return targetTexture ? targetTexture->Width() : GetEngine().ScreenWidth(); }
int Camera::PixelHeight() const { return targetTexture ? targetTexture->Height() : GetEngine().ScreenHeight(); }
float Camera::Aspect() const { return static_cast<float>(PixelWidth()) / static_cast<float>(std::max(1, PixelHeight())); }

Vec3 Camera::ToView(Vec3 world) const {
  const Transform& t = GetTransform();
  return glm::inverse(t.Rotation()) * (world - t.Position());
}

Vec3 Camera::FromView(Vec3 view) const {
  const Transform& t = GetTransform();
  return t.Position() + t.Rotation() * view;
}

// Half the view's height, in world units, at a distance in front of the camera.
float Camera::HalfHeightAt(float distance) const {
  if (orthographic) return orthographicSize;
  return distance * std::tan(fieldOfView * 0.5f * math::kDeg2Rad);
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  Vec3 v = ToView(world);
  float hh = HalfHeightAt(orthographic ? 1.0f : v.z);
  float hw = hh * Aspect();
  if (std::abs(hh) < 1e-12f) return {0.5f, 0.5f, v.z};
  return {0.5f + 0.5f * v.x / hw, 0.5f + 0.5f * v.y / hh, v.z};
}

Vec3 Camera::ViewportToWorldPoint(Vec3 vp) const {
  float hh = HalfHeightAt(vp.z);
  float hw = hh * Aspect();
  return FromView({(vp.x * 2 - 1) * hw, (vp.y * 2 - 1) * hh, vp.z});
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  Vec3 vp = WorldToViewportPoint(world);
  return {vp.x * PixelWidth(), vp.y * PixelHeight(), vp.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  return ViewportToWorldPoint({screen.x / std::max(1, PixelWidth()), screen.y / std::max(1, PixelHeight()), screen.z});
}

Ray Camera::ScreenPointToRay(Vec3 screen) const {
  Vec3 a = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
  if (orthographic) return {a, GetTransform().Forward()};
  return {a, math::Normalized(a - GetTransform().Position())};
}

Camera* Camera::Main(const Engine& engine) {
  // The engine's list of cameras is in hierarchy order, an object's components in their
  // order: the first enabled camera of the first tagged active object, as a walk of every
  // object would find it, without the walk.
  for (Component& c : engine.Cameras()) {
    auto* camera = dynamic_cast<Camera*>(&c);
    if (camera && camera->Enabled() && !c.IsDestroying() && !c.Object().IsDestroying() &&
        c.Object().ActiveInHierarchy() && c.Object().CompareTag("MainCamera"))
      return camera;
  }
  return nullptr;
}

Camera* Camera::Main() {
  Engine* e = Engine::Current();
  return e ? Main(*e) : nullptr;
}

}  // namespace eng
