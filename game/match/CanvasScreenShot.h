#pragma once
// Captures the screen around a UI element about four times a second into an image: the
// big map's area around the player's arrow, shown on the minimap.
#include <memory>

#include "engine/modules/camera.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/modules/render.h"
#include "engine/routine.h"
#include "engine/ui.h"

class CanvasScreenShot : public eng::Component {
 public:
  eng::Ref<eng::Canvas> canvas;
  eng::Ref<eng::Image> targetImage;
  eng::Rect captureRect;
  eng::Ref<eng::Camera> camera;
  std::shared_ptr<eng::RenderTexture> renderTexture;
  eng::Ref<eng::RectTransform> player;
  float offset_x = 20, offset_y = 20;
  float timer = 0.25f;

  void OnUpdate() override;
  eng::Routine Capture();

 private:
  bool sizeWarned_ = false;
  bool offScreenWarned_ = false;
};
