// The screens outside the match as laid out: what can be tapped lies on the screen and
// clear of every other control, and none of the screens' pictures or backdrop is made
// without a window.
#include <gtest/gtest.h>

#include <vector>

#include "engine/modules/camera.h"
#include "menu_backdrop.h"
#include "screen_art.h"
#include "shell_fixture.h"

namespace shelltest {
namespace {

class ScreensLayoutTest : public ShellTest {
 protected:
  void SetUp() override { BootMenu(At(2026, 5, 1, 12, 0, 0)); }

  // Every active control (button, toggle, slider; those under `under` when given) on screen
  // and clear of the others.
  void ExpectControlsApart(const char* screen, const eng::Transform* under = nullptr) {
    SCOPED_TRACE(screen);
    struct Control {
      std::string name;
      eng::Rect rect;
    };
    std::vector<Control> controls;
    for (eng::Selectable* s : engine().FindObjectsOfType<eng::Selectable>())
      if (s->IsActiveAndEnabled() && (!under || s->GetTransform().IsChildOf(under)))
        if (auto* rt = dynamic_cast<eng::RectTransform*>(&s->GetTransform()))
          controls.push_back({s->Object().Name(), rt->ScreenRect()});
    ASSERT_GE(controls.size(), 1u);
    const float w = static_cast<float>(engine().ScreenWidth()), h = static_cast<float>(engine().ScreenHeight());
    for (size_t i = 0; i < controls.size(); ++i) {
      const eng::Rect& a = controls[i].rect;
      EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.width <= w && a.y + a.height <= h)
          << controls[i].name << " lies off the screen";
      for (size_t j = i + 1; j < controls.size(); ++j) {
        const eng::Rect& b = controls[j].rect;
        bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y || b.y + b.height <= a.y;
        EXPECT_TRUE(apart) << controls[i].name << " overlaps " << controls[j].name;
      }
    }
  }
};

TEST_F(ScreensLayoutTest, ControlsOfEveryScreenLieApartOnTheScreen) {
  ExpectControlsApart("title");
  OpenMainMenu();
  RunFrames(1);
  ASSERT_TRUE(Find("MainUI/Background/Treasure/open"));
  ExpectControlsApart("main menu");
  PressButton("Background/Panel/StartGame");
  RunFrames(2);
  ASSERT_TRUE(Find("LoadingUI"));
  // The loading screen covers the menu, which waits under it.
  ExpectControlsApart("loading", &Find("LoadingUI")->GetTransform());
  ASSERT_TRUE(RunUntil([&] { return engine().ActiveSceneIndex() == 2; }, 120));
  RunSeconds(3);
  ASSERT_TRUE(DataItem::Instance);
  DataItem::Instance->PauseGame();
  RunFrames(1);
  ASSERT_TRUE(Find("Pause_UI/Close"));
  ExpectControlsApart("pause", &Find("Pause_UI")->GetTransform());
  PressButton("Pause_UI/Close");
  RunFrames(1);
  DataItem::Instance->AICountSet(-14);
  RunFrames(2);
  ASSERT_TRUE(Find("EndUI/ReturnMain"));
  // The result screen covers the match's controls (they are the match HUD's to lay out).
  ExpectControlsApart("result", &Find("EndUI")->GetTransform());
}

TEST_F(ScreensLayoutTest, HeadlessRunsMakeNoPicturesAndNoBackdrop) {
  OpenMainMenu();
  RunSeconds(3);
  ASSERT_TRUE(Find("MainUI"));
  EXPECT_FALSE(engine().FindAnyByName("Island"));
  EXPECT_FALSE(engine().FindAnyByName("MenuCharacter"));
  auto* backdrop = engine().FindObjectOfType<content::MenuBackdrop>();
  ASSERT_TRUE(backdrop);
  EXPECT_FALSE(backdrop->Built());
  // The camera waits where it was made: only a window's pose moves it.
  EXPECT_EQ(backdrop->GetTransform().Position(), eng::Vec3(0));
  std::vector<content::ScreenArt*> arts = engine().FindObjectsOfType<content::ScreenArt>(true);
  EXPECT_GE(arts.size(), 1u);  // the menu's (the title's went with the title)
  for (content::ScreenArt* a : arts) EXPECT_FALSE(a->Made()) << a->Object().Name();
  for (eng::Image* image : engine().FindObjectsOfType<eng::Image>(true))
    EXPECT_FALSE(image->picture) << image->Object().Name() << " has a picture";
}

}  // namespace
}  // namespace shelltest
