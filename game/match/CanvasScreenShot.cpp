#include "match/CanvasScreenShot.h"

#include <string>

#include "engine/engine.h"

void CanvasScreenShot::OnUpdate() {
  timer -= GetEngine().DeltaTime();
  if (timer <= 0) {
    StartRoutine(Capture());
    timer = 0.25f;
  }
}

eng::Routine CanvasScreenShot::Capture() {
  co_await eng::EndOfFrame();
  eng::Vec3 at = player->Position();
  captureRect.x = at.x + offset_x;
  captureRect.y = -at.y - offset_y;
  int width = static_cast<int>(captureRect.width), height = static_cast<int>(captureRect.height);
  if (width < 1 || height < 1) {
    if (!sizeWarned_) {
      sizeWarned_ = true;
      eng::Log::Warning("CanvasScreenShot on '" + Object().Name() + "': capture size " + std::to_string(width) +
                        " x " + std::to_string(height) + " is empty; nothing is captured");
    }
    co_return;
  }
  auto texture = std::make_shared<eng::Texture>(width, height, eng::TextureFormat::RGB24, false);
  float screenHeight = static_cast<float>(GetEngine().ScreenHeight());
  texture->ReadPixels({captureRect.x, screenHeight - captureRect.y - captureRect.height, captureRect.width,
                       captureRect.height},
                      0, 0);
  // The picture it replaces goes with its last holder.
  targetImage->picture =
      eng::Sprite::Create(texture, {0, 0, static_cast<float>(width), static_cast<float>(height)}, {0.5f, 0.5f});
}
