// Pictures with transparent parts: the drawer leaves out the parts of the box where nothing
// shows, and what is drawn is what the whole picture would draw, thin features and partial
// fills included.
#include "engine/modules/camera.h"
#include "window_fixture.h"

namespace lc::test {
namespace {

class PictureDrawTest : public WindowTest {
 protected:
  // A 96 x 54 picture, clear but for a white frame two texels wide, a single texel a little
  // off its centre and a red one near a corner; `clear` is the alpha of the rest (0: clear,
  // 1/255: barely there, so nothing of it can be left out).
  static std::shared_ptr<eng::Sprite> Picture(float clear) {
    auto texture = std::make_shared<eng::Texture>(96, 54);
    texture->name = "Test/Frame";
    for (int y = 0; y < 54; ++y)
      for (int x = 0; x < 96; ++x) {
        bool frame = x < 2 || y < 2 || x >= 94 || y >= 52;
        texture->SetPixel(x, y, frame ? eng::Color{1, 1, 1, 1} : eng::Color{1, 1, 1, clear});
      }
    texture->SetPixel(50, 29, eng::Color::White());
    texture->SetPixel(80, 9, {1, 0, 0, 1});
    return eng::Sprite::Create(texture, {0, 0, 96, 54});
  }

  // The picture over `box` (the canvas's units from its bottom-left corner), filled to
  // `fill`, drawn alone over a black view.
  // A `mask` (the same units) clips it.
  render::Image Draw(std::shared_ptr<eng::Sprite> picture, eng::Rect box, float fill, eng::Rect mask) {
    if (!camera_) {
      camera_ = &engine().CreateObject("Main Camera");
      camera_->AddComponent<eng::Camera>()->backgroundColor = {0, 0, 0, 1};
      auto& canvas = engine().CreateUIObject("Canvas");
      canvas.AddComponent<eng::Canvas>();
      auto& window = engine().CreateUIObject("Mask", &canvas.GetTransform());
      window.AddComponent<eng::RectMask2D>();
      auto& object = engine().CreateUIObject("Picture", &canvas.GetTransform());
      object.GetTransform().SetParent(&window.GetTransform(), true);
      image_ = object.AddComponent<eng::Image>();
    }
    auto& window = static_cast<eng::RectTransform&>(*image_->Object().GetTransform().Parent());
    window.anchorMin = window.anchorMax = window.pivot = eng::Vec2(0);
    window.SetAnchoredPosition({mask.x, mask.y});
    window.sizeDelta = {mask.width, mask.height};
    auto& rect = static_cast<eng::RectTransform&>(image_->Object().GetTransform());
    rect.anchorMin = rect.anchorMax = rect.pivot = eng::Vec2(0);
    rect.SetAnchoredPosition({box.x - mask.x, box.y - mask.y});
    rect.sizeDelta = {box.width, box.height};
    image_->picture = std::move(picture);
    image_->type = fill < 1 ? eng::Image::Type::Filled : eng::Image::Type::Simple;
    image_->fillAmount = fill;
    RunFrames(2);
    return Shot();
  }

  eng::SceneObject* camera_ = nullptr;
  eng::Image* image_ = nullptr;
};

TEST_F(PictureDrawTest, AClearMiddleLeftOutDrawsTheSamePixels) {
  ASSERT_TRUE(Open());
  struct Case {
    const char* what;
    eng::Rect box;
    float fill;
    eng::Rect mask;
  };
  const eng::Rect all{0, 0, 1920, 1080};
  const Case cases[] = {
      {"the whole screen", all, 1, all},
      {"part of the screen, off the cells' grid", {75, 47, 1401, 777}, 1, all},
      {"filled to 63 %", all, 0.63f, all},
      {"twice the screen behind a mask over its middle", {-960, -540, 3840, 2160}, 1, {400, 300, 1120, 480}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    render::Image trimmed = Draw(Picture(0), c.box, c.fill, c.mask);
    render::Image whole = Draw(Picture(1 / 255.0f), c.box, c.fill, c.mask);
    EXPECT_EQ(render::DifferingShare(trimmed, whole, 3), 0);
    Box shown = BoxOf("Canvas/Mask");
    if (c.box.width > 1920) {
      // Behind the mask: the middle texel shows in the window, and nothing outside it.
      Box b = BoxOf("Canvas/Mask/Picture");
      EXPECT_GT(trimmed.At(b.x + static_cast<int>(50.5f * b.width / 96), b.y + static_cast<int>((54 - 29.5f) * b.height / 54)).g, 0.5f);
      EXPECT_LT(trimmed.At(shown.x - 4, shown.y + shown.height / 2).g, 0.02f);
      EXPECT_LT(trimmed.At(2, 2).g, 0.02f);  // the frame, out of the window
      continue;
    }
    // The thin parts are there: the frame at the box's edge, the white texel near the middle
    // and the red one near the corner (in the filled case only what lies within the fill).
    Box b = BoxOf("Canvas/Mask/Picture");
    int x = b.x, top = b.y;
    float sx = b.width / 96.0f, sy = b.height / 54.0f;
    EXPECT_GT(trimmed.At(x + 1, top + 1).r, 0.8f);
    EXPECT_GT(trimmed.At(x + static_cast<int>(50.5f * sx), top + static_cast<int>((54 - 29.5f) * sy)).g, 0.5f);
    eng::Color red = trimmed.At(x + static_cast<int>(80.5f * sx), top + static_cast<int>((54 - 9.5f) * sy));
    if (c.fill * 96 > 82) EXPECT_GT(red.r, red.g + 0.4f);
    else EXPECT_LT(red.r, 0.05f);
    // And the clear parts stay the view's black.
    EXPECT_LT(trimmed.At(x + static_cast<int>(20 * sx), top + static_cast<int>(20 * sy)).r, 0.02f);
  }
}

}  // namespace
}  // namespace lc::test
