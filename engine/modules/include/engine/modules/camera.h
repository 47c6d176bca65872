#pragma once
// Cameras: projection settings and the conversions between screen, viewport and world.
//
// A camera looks along its object's forward (+z) with its up (+y); screen points are pixels
// of its target (its render texture, else the screen) with the origin at the bottom left;
// viewport points run 0..1 over the same area. The z of a screen or viewport point is the
// distance in front of the camera along its forward axis.
#include <memory>

#include "engine/modules/geometry.h"
#include "engine/object.h"
#include "engine/modules/render.h"

namespace eng {

class Camera : public Component {
 public:
  static constexpr uint32_t kRenderRole = kRoleCamera;
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  bool orthographic = false;
  float orthographicSize = 5;  // half the view's height in world units
  float depth = 0;             // drawing order among cameras
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
  std::shared_ptr<RenderTexture> targetTexture;

  int PixelWidth() const;
  int PixelHeight() const;
  float Aspect() const;

  Vec3 WorldToScreenPoint(Vec3 world) const;
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 WorldToViewportPoint(Vec3 world) const;
  Vec3 ViewportToWorldPoint(Vec3 viewport) const;
  // From the camera (the near plane's point when perspective) through the screen point.
  Ray ScreenPointToRay(Vec3 screen) const;

  // The first active object tagged "MainCamera" that has an enabled camera; null if none.
  static Camera* Main(const Engine& engine);
  static Camera* Main();  // in the current engine

 private:
  Vec3 ToView(Vec3 world) const;
  Vec3 FromView(Vec3 view) const;
  float HalfHeightAt(float distance) const;
};

}  // namespace eng
