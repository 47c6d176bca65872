/*
 * Puts the canvas at the screen's centre without rotation, and writes the transform only when it
 * differs from that.
 */
#include "KitScreenCanvas.h"

#include "engine/engine.h"

namespace kit {

void KitScreenCanvas::Pin() {
  eng::Engine& e = GetEngine();
  eng::Vec3 centre(e.ScreenWidth() * 0.5f, e.ScreenHeight() * 0.5f, 0);
  eng::Transform& t = GetTransform();
  if (t.Position() != centre || t.Rotation() != eng::math::Identity()) t.SetPositionAndRotation(centre, eng::math::Identity());
}

}  // namespace kit
