#pragma once
// An engine drawn into a window on SDL's offscreen driver (no display needed), at a small
// size so the software rasteriser keeps the tests quick, with the game's content registered.
#include <cstdlib>
#include <memory>
#include <string>

#include "content.h"
#include "engine/modules/render.h"
#include "fixture.h"
#include "render/image.h"
#include "render/window.h"

namespace lc::test {

class WindowTest : public EngineTest {
 protected:
  static constexpr int kWidth = 960, kHeight = 540;

  WindowTest() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    config.screenWidth = kWidth;
    config.screenHeight = kHeight;
    Restart();
  }

  // Opens the window and adds the drawing module; false (a failed test) without one.
  ::testing::AssertionResult Open(render::ViewOptions options = {}) {
    std::string error;
    auto window = render::Window::Open({kWidth, kHeight, "test"}, error);
    if (!window) return ::testing::AssertionFailure() << error;
    options.pace = false;
    view_ = &engine().AddModule<render::WindowModule>(engine(), std::move(window), options);
    return ::testing::AssertionSuccess();
  }

  void WithContent() { content::RegisterAll(engine(), content::Options{}); }

  // The last drawn frame, as a screenshot file would hold it.
  render::Image Shot() {
    std::string path = (dataDir() / "shot.png").string(), error;
    EXPECT_TRUE(view_->WriteScreenshot(path, error)) << error;
    auto image = render::ReadPng(path, error);
    EXPECT_TRUE(image) << error;
    return image ? *image : render::Image{};
  }

  // An object's screen rectangle in picture coordinates (top-left origin).
  struct Box {
    int x, y, width, height;
  };
  Box BoxOf(const std::string& path) {
    eng::SceneObject* o = Find(path);
    EXPECT_TRUE(o) << "no active object at " << path;
    if (!o) return {0, 0, 0, 0};
    eng::Rect r = static_cast<eng::RectTransform&>(o->GetTransform()).ScreenRect();
    return {static_cast<int>(r.x), static_cast<int>(kHeight - r.y - r.height), static_cast<int>(r.width),
            static_cast<int>(r.height)};
  }

  // The window made 1 x 1 for five frames, which all step, then its size again.
  void StepAtOneByOne() {
    view().GetWindow().Resize(1, 1);
    uint64_t before = engine().FrameCount();
    RunFrames(5);
    EXPECT_EQ(engine().FrameCount(), before + 5);
    EXPECT_EQ(engine().ScreenWidth(), 1);
    EXPECT_EQ(engine().ScreenHeight(), 1);
    view().GetWindow().Resize(kWidth, kHeight);
    RunFrames(2);
    EXPECT_EQ(engine().ScreenWidth(), kWidth);
  }

  render::WindowModule& view() { return *view_; }

 private:
  render::WindowModule* view_ = nullptr;
};

}  // namespace lc::test
