// How the match's interface is drawn: round buttons with their icons (and their captions when
// the icon face is missing), and prompt windows whose texts read against their card.
#include <cmath>

#include "engine/modules/camera.h"
#include "hud.h"
#include "shell/PromptManager.h"
#include "shell_templates.h"
#include "window_fixture.h"

namespace lc::test {
namespace {

namespace hud = content::hud;

// WCAG's relative luminance of an sRGB colour, and the contrast of two.
float Luminance(eng::Color c) {
  auto lin = [](float v) { return v <= 0.03928f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}
float Contrast(eng::Color a, eng::Color b) {
  float la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

class HudDrawTest : public WindowTest {
 protected:
  // A dark view, and side by side two round buttons with the same caption: "Icon" carries the
  // fire icon, "Plain" none.
  void BuildButtons() {
    auto& cam = engine().CreateObject("Main Camera");
    cam.AddComponent<eng::Camera>()->backgroundColor = {0.2f, 0.3f, 0.25f, 1};
    auto& canvas = engine().CreateUIObject("Canvas");
    canvas.AddComponent<eng::Canvas>();
    const hud::ButtonArt art = hud::MakeButtonArt();
    hud::RoundButton(canvas, "Icon", {760, 540, 240, 240}, "射", hud::icon::kFire, art);
    hud::RoundButton(canvas, "Plain", {1160, 540, 240, 240}, "射", "", art);
  }
  // The two buttons' pixels, compared one to one: the share that differ.
  double ButtonsDiffer(const render::Image& shot) {
    Box a = BoxOf("Canvas/Icon"), b = BoxOf("Canvas/Plain");
    int differ = 0, all = 0;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x, ++all) {
        eng::Color p = shot.At(a.x + x, a.y + y), q = shot.At(b.x + x, b.y + y);
        if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 0.15f) ++differ;
      }
    return all ? static_cast<double>(differ) / all : 0;
  }
  int Bright(const render::Image& shot, const std::string& path) {
    Box b = BoxOf(path);
    return render::CountColor(shot, b.x, b.y, b.width, b.height, eng::Color::White(), 0.25f);
  }
};

TEST_F(HudDrawTest, ButtonsAreRoundHalfClearDiscsWithTheirIcon) {
  ASSERT_TRUE(Open());
  BuildButtons();
  RunFrames(2);
  render::Image shot = Shot();
  EXPECT_TRUE(NoLog("no icon font"));
  Box b = BoxOf("Canvas/Icon");
  // Round: the corner shows the view, the ring the white, the disc a darkened view.
  eng::Color corner = shot.At(b.x + 2, b.y + 2), rim = shot.At(b.x + b.width / 2, b.y + 1),
             inside = shot.At(b.x + b.width / 2, b.y + b.height / 6);
  EXPECT_NEAR(corner.g, 0.3f, 0.03f);
  EXPECT_GT(rim.r, 0.6f);
  EXPECT_LT(inside.g, 0.25f);
  EXPECT_GT(inside.g, 0.12f) << "the disc lets the view through";
  // The icon is drawn, and it is not the caption: the two buttons differ.
  EXPECT_GT(Bright(shot, "Canvas/Icon"), 200);
  EXPECT_GT(ButtonsDiffer(shot), 0.02);
}

TEST_F(HudDrawTest, WithoutTheIconFontAWarningAndTheCaptionsShow) {
  render::ViewOptions options;
  options.iconFontFile = (dataDir() / "no-icons.ttf").string();
  ASSERT_TRUE(Open(options));
  BuildButtons();
  RunFrames(2);
  EXPECT_TRUE(HasLog("no icon font at"));
  EXPECT_TRUE(HasLog("no-icons.ttf"));
  render::Image shot = Shot();
  // The icon button shows its caption, just as the plain one does.
  EXPECT_GT(Bright(shot, "Canvas/Icon"), 8);
  EXPECT_LT(ButtonsDiffer(shot), 0.005);
}

TEST_F(HudDrawTest, APromptsTextsReadAgainstItsCard) {
  ASSERT_TRUE(Open());
  content::RegisterShellTemplates(engine());
  content::CreatePromptLayer(engine());
  PromptManager::SetPrompt("提示示示示", "没有体力了没有体力了", true);
  RunFrames(2);
  render::Image shot = Shot();
  for (const char* path : {"PromptWnd/Title", "PromptWnd/Content"}) {
    SCOPED_TRACE(path);
    Box b = BoxOf(path);
    Box card = BoxOf("PromptWnd");
    eng::Color back = shot.At(card.x + 6, card.y + card.height / 2);
    // The text's most distinct pixel against the card behind it.
    float best = 1;
    for (int y = b.y; y < b.y + b.height; ++y)
      for (int x = b.x; x < b.x + b.width; ++x) best = std::max(best, Contrast(shot.At(x, y), back));
    EXPECT_GE(best, 7.0f);
  }
}

}  // namespace
}  // namespace lc::test
