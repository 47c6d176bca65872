// The menu's backdrop lays the sky's blue and the main menu's shade into its view's small
// picture rather than over the window: the window must still show them as the screens' own
// full-size pictures did, and the shade must come and go with the main menu.
#include "engine/modules/render.h"
#include "menu_backdrop.h"
#include "window_fixture.h"

namespace lc::test {
namespace {

constexpr eng::Color kHorizon{0.812f, 0.89f, 0.941f, 1};  // the view's own background
constexpr eng::Color kZenith{0.29f, 0.471f, 0.71f, 1};
constexpr float kTolerance = 0.035f;  // per channel, of 1

eng::Color Mix(eng::Color a, eng::Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

// The mean colour of a block of the picture (top-left origin).
eng::Color Mean(const render::Image& shot, int x, int y, int width, int height) {
  eng::Color sum{0, 0, 0, 0};
  for (int j = y; j < y + height; ++j)
    for (int i = x; i < x + width; ++i) {
      eng::Color c = shot.At(i, j);
      sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b, 1};
    }
  float n = static_cast<float>(width * height);
  return {sum.r / n, sum.g / n, sum.b / n, 1};
}

::testing::AssertionResult Near(eng::Color seen, eng::Color wanted) {
  float off = std::max({std::abs(seen.r - wanted.r), std::abs(seen.g - wanted.g), std::abs(seen.b - wanted.b)});
  if (off <= kTolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "seen (" << seen.r << ", " << seen.g << ", " << seen.b << "), wanted ("
                                       << wanted.r << ", " << wanted.g << ", " << wanted.b << ")";
}

class BackdropDrawTest : public WindowTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Open());
    WithContent();
    engine().LoadScene(1);
    RunFrames(5);
  }
  eng::MeshRenderer* Tint(const std::string& name) {
    eng::SceneObject* o = Find("BackdropView/" + name);
    return o ? o->GetComponent<eng::MeshRenderer>() : nullptr;
  }
  eng::Image* MenuShade() {
    eng::SceneObject* o = Find("MainUI/Background/Shade");
    return o ? o->GetComponent<eng::Image>() : nullptr;
  }
  // Opens the main menu and lets the view come down to the shore.
  void OpenMenu() {
    ASSERT_TRUE(Tap("Background/StartGame"));
    RunFrames(120);
    ASSERT_TRUE(Find("MainUI"));
  }
  // The main menu's screen faded to `alpha` (as its groups would), then a frame that draws
  // the view; the window's picture then.
  render::Image MenuAt(float alpha) {
    eng::SceneObject* menu = Find("MainUI");
    auto* group = menu->GetComponent<eng::CanvasGroup>();
    if (!group) group = menu->AddComponent<eng::CanvasGroup>();
    group->alpha = alpha;
    RunFrames(3);
    return Shot();
  }
};

// The sky's blue over the view's upper half: strongest at the top, clear at the middle, over
// the view's own background above the sea.
TEST_F(BackdropDrawTest, SkyShowsItsGradientOverTheView) {
  OpenMenu();
  render::Image shot = Shot();
  // Between the logo and the top bar, above the horizon.
  const int x = kWidth * 35 / 100, width = kWidth / 10;
  for (float from : {0.02f, 0.15f, 0.25f}) {
    SCOPED_TRACE(from);
    int y = static_cast<int>(from * kHeight);
    float strength = 0.85f * (1 - (y + 2) / (kHeight * 0.5f));
    EXPECT_TRUE(Near(Mean(shot, x, y, width, 4), Mix(kHorizon, kZenith, strength)));
  }
}

// The main menu's shade along the bottom: as dark as its picture was, fading with the screen
// and gone with it; the screen's own picture stays off while the backdrop draws it, and comes
// back when the backdrop goes.
TEST_F(BackdropDrawTest, ShadeFollowsTheMainMenu) {
  ASSERT_TRUE(Tint("Sky"));
  ASSERT_TRUE(Tint("Shade"));
  EXPECT_FALSE(Tint("Shade")->IsActiveAndEnabled()) << "the title shows no shade";
  OpenMenu();
  ASSERT_TRUE(MenuShade());
  EXPECT_TRUE(Tint("Shade")->IsActiveAndEnabled());
  EXPECT_FALSE(MenuShade()->IsActiveAndEnabled()) << "the shade drawn twice";

  Box box = BoxOf("MainUI/Background/Shade");
  ASSERT_GE(box.y + box.height, kHeight);  // down to the bottom of the screen
  render::Image clear = MenuAt(0);
  EXPECT_FALSE(Tint("Shade")->IsActiveAndEnabled()) << "a faded-out menu still shaded";
  render::Image full = MenuAt(1), half = MenuAt(0.5f);
  // Below the character, between the volume slider and the buttons.
  const int x = kWidth * 42 / 100, width = kWidth / 8;
  for (int y : {kHeight - 6, kHeight - box.height / 4, kHeight - box.height / 2, kHeight - box.height * 3 / 4}) {
    SCOPED_TRACE(y);
    float strength = content::kMenuShade.a * static_cast<float>(y + 2 - box.y) / static_cast<float>(box.height);
    eng::Color under = Mean(clear, x, y, width, 4);
    EXPECT_TRUE(Near(Mean(full, x, y, width, 4), Mix(under, content::kMenuShade, strength)));
    EXPECT_TRUE(Near(Mean(half, x, y, width, 4), Mix(under, content::kMenuShade, strength * 0.5f)));
  }

  engine().Destroy(*Find("BackdropCamera"));
  RunFrames(2);
  ASSERT_TRUE(MenuShade());
  EXPECT_TRUE(MenuShade()->IsActiveAndEnabled()) << "the menu left without its shade";
}

}  // namespace
}  // namespace lc::test
