/*
 * Copies a patch of the screen around player into targetImage at intervals. OnUpdate counts the
 * timer down and starts Capture, which waits for the end of the frame so that there is a drawn
 * picture to read, works out the rectangle from the player's position, reads it into a new texture
 * and puts that in the image as a sprite.
 */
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
    // Warned once per component, as a capture comes round several times a second.
    if (!sizeWarned_) {
      sizeWarned_ = true;
      eng::Log::Warning("CanvasScreenShot on '" + Object().Name() + "': capture size " + std::to_string(width) +
                        " x " + std::to_string(height) + " is empty; nothing is captured");
    }
    co_return;
  }
  float screenWidth = static_cast<float>(GetEngine().ScreenWidth());
  float screenHeight = static_cast<float>(GetEngine().ScreenHeight());
  // captureRect.y counts down from the top, source.y up from the bottom: on a screen 720 high, top
  // 80 and height 200 give 720 - 80 - 200 = 440.
  eng::Rect source{captureRect.x, screenHeight - captureRect.y - captureRect.height, captureRect.width,
                   captureRect.height};
  // Wholly off the screen there is nothing to read: one warning for each run of such captures.
  if (source.x >= screenWidth || source.y >= screenHeight || source.x + source.width <= 0 ||
      source.y + source.height <= 0) {
    if (!offScreenWarned_) {
      offScreenWarned_ = true;
      eng::Log::Warning("CanvasScreenShot on '" + Object().Name() + "': the capture area lies off the screen; nothing is captured");
    }
    co_return;
  }
  offScreenWarned_ = false;
  auto texture = std::make_shared<eng::Texture>(width, height, eng::TextureFormat::RGB24, false);
  texture->ReadPixels(source, 0, 0);
  // The picture it replaces goes with its last holder.
  targetImage->picture =
      eng::Sprite::Create(texture, {0, 0, static_cast<float>(width), static_cast<float>(height)}, {0.5f, 0.5f});
}
