// Prompt windows: the pool by title, the confirm actions, the toast's wait and fade.
#include <gtest/gtest.h>

#include "shell/PromptManager.h"
#include "shell_fixture.h"
#include "shell_templates.h"

namespace shelltest {
namespace {

// Checks the prompt windows from request to closing. A request names a title: a known title
// refills its window, otherwise a hidden window is taken from the pool or a new one is made from
// the template under the prompt layer. Button prompts close at once, while toasts wait and then
// fade by themselves. Both the template and the layer have to exist when a window is made, so the
// tests that remove one of them also check that a later request recovers.
class PromptTest : public ShellTest {
 protected:
  // Provides the template and its parent without booting a menu scene. The two tests about missing
  // pieces call Restart first to be rid of them.
  PromptTest() {
    content::RegisterShellTemplates(engine());
    content::CreatePromptLayer(engine());
  }
  // Hidden windows are included, so the count shows reuse as well as what is visible.
  std::vector<PromptWnd*> Windows() { return engine().FindObjectsOfType<PromptWnd>(true); }
};

TEST_F(PromptTest, SameTitleTwiceRefillsOneWindowAndReplacesTheConfirmActions) {
  std::vector<std::string> ran;
  PromptManager::SetPrompt("提示", "first", true, [&] { ran.push_back("first"); });
  PromptManager::SetPrompt("提示", "second", true, [&] { ran.push_back("second"); }, [&] { ran.push_back("after"); });
  ASSERT_EQ(Windows().size(), 1u);
  PromptWnd& wnd = *Windows().front();
  EXPECT_EQ(wnd.Object().Name(), "PromptWnd");
  EXPECT_EQ(wnd.contentText->text, "second");
  EXPECT_TRUE(wnd.Object().ActiveSelf());
  ASSERT_TRUE(Tap("PromptWnd/ConfirmBtn"));
  // Only the second request's actions run, the confirm action before the one that follows it.
  // Those of the first request are replaced, not queued.
  EXPECT_EQ(ran, (std::vector<std::string>{"second", "after"}));
  EXPECT_FALSE(wnd.Object().ActiveSelf());
}

TEST_F(PromptTest, TwoTitlesGiveTwoWindowsNewerOnTop) {
  PromptManager::SetPrompt("A", "a", true);
  PromptManager::SetPrompt("B", "b", true);
  auto windows = Windows();
  ASSERT_EQ(windows.size(), 2u);
  // Picks the windows by title, so the test does not depend on the order in which the search
  // returns them.
  PromptWnd* a = windows[0]->titleText->text == "A" ? windows[0] : windows[1];
  PromptWnd* b = a == windows[0] ? windows[1] : windows[0];
  EXPECT_GT(b->GetTransform().GetSiblingIndex(), a->GetTransform().GetSiblingIndex());
  auto* rect = static_cast<eng::RectTransform*>(&a->GetTransform());
  // The windows overlap, so a ray through the centre of the older one must hit the newer one.
  eng::SceneObject* hit = engine().GetEventSystem().Raycast(rect->ScreenCenter());
  ASSERT_NE(hit, nullptr);
  EXPECT_TRUE(hit->GetTransform().IsChildOf(&b->GetTransform())) << "the newer window is drawn on top";
}

TEST_F(PromptTest, ButtonPromptClosesAtOnceThroughCloseOrCancel) {
  // The second round reuses the window hidden by the first, so it also checks that a closed window
  // comes back usable.
  for (const char* button : {"PromptWnd/CloseBtn", "PromptWnd/CancleBtn"}) {
    SCOPED_TRACE(button);
    bool confirmed = false;
    PromptManager::SetPrompt("提示", "x", true, [&] { confirmed = true; });
    PromptWnd& wnd = *Windows().front();
    PressButton(button);
    EXPECT_FALSE(wnd.Object().ActiveSelf()) << "no fade for a button prompt";
    EXPECT_FALSE(confirmed);
    EXPECT_FLOAT_EQ(wnd.thisGroup->alpha, 1);
  }
  EXPECT_EQ(Windows().size(), 1u) << "the hidden window is reused";
}

TEST_F(PromptTest, ToastWaitsRealTimeWhilePausedThenFadesInEighteenFrames) {
  // With game time stopped, only a wait measured in real time can end.
  engine().SetTimeScale(0);
  int fadeEnds = 0;
  PromptManager::SetPrompt("提示", "toast", false, nullptr, nullptr, [&] { ++fadeEnds; });
  PromptWnd& wnd = *Windows().front();
  EXPECT_FALSE(wnd.ConfirmBtn->Object().ActiveSelf());
  EXPECT_FALSE(wnd.closeBtn->Object().ActiveSelf());
  EXPECT_FALSE(wnd.CancleBtn->Object().ActiveSelf());
  EXPECT_TRUE(wnd.isFading);
  RunSeconds(1.4);
  EXPECT_FLOAT_EQ(wnd.thisGroup->alpha, 1);
  ASSERT_TRUE(RunUntil([&] { return wnd.thisGroup->alpha < 1; }, 30)) << "the real-time wait ends while paused";
  // The wait above already saw the first step of the fade, so these frames make 18 in all. Going
  // from 1 to 0.1 in 18 frames is 0.05 a frame, and the next frame hides the window.
  RunFrames(17);
  EXPECT_TRUE(wnd.Object().ActiveSelf());
  EXPECT_EQ(fadeEnds, 0);
  RunFrames(1);
  EXPECT_FALSE(wnd.Object().ActiveSelf());
  EXPECT_EQ(fadeEnds, 1);
  EXPECT_FALSE(wnd.isFading);
  EXPECT_NEAR(wnd.thisGroup->alpha, 0.1f, 0.001f);

  // A title not used before still gets the hidden window. Its alpha was left near 0.1 by the fade
  // and has to be put back to 1, or the prompt would be barely visible.
  PromptManager::SetPrompt("other", "again", true);
  EXPECT_EQ(&*Windows().front(), &wnd) << "the hidden first window is taken from the queue";
  EXPECT_FLOAT_EQ(wnd.thisGroup->alpha, 1);
  EXPECT_EQ(wnd.titleText->text, "other");
}

TEST_F(PromptTest, MissingParentIsLoggedAndTheNextCallTriesAgain) {
  Restart();
  content::RegisterShellTemplates(engine());
  size_t mark = Mark();
  PromptManager::SetPrompt("提示", "x", true);
  EXPECT_TRUE(HasLog("没有获取到 Prompt 预制体", mark));
  EXPECT_TRUE(Windows().empty());
  content::CreatePromptLayer(engine());
  // The same title works now, so the failed request must not have left an entry for it in the
  // pool.
  PromptManager::SetPrompt("提示", "x", true);
  EXPECT_EQ(Windows().size(), 1u);
}

TEST_F(PromptTest, MissingTemplateIsLoggedAndTheNextCallTriesAgain) {
  // The mirror of the test above: the parent exists and the template does not, and the same
  // message is expected.
  Restart();
  content::CreatePromptLayer(engine());
  size_t mark = Mark();
  PromptManager::SetPrompt("提示", "x", true);
  EXPECT_TRUE(HasLog("没有获取到 Prompt 预制体", mark));
  EXPECT_TRUE(Windows().empty());
  content::RegisterShellTemplates(engine());
  PromptManager::SetPrompt("提示", "x", true);
  EXPECT_EQ(Windows().size(), 1u);
}

TEST_F(PromptTest, WindowsOfAnUnloadedSceneAreReplaced) {
  // This scene builds only a prompt layer; the template registered by the fixture is still there
  // after the change.
  engine().RegisterScene(5, "Other", [](eng::Engine& e) { content::CreatePromptLayer(e); });
  PromptManager::SetPrompt("提示", "x", true);
  engine().LoadScene(5);
  RunFrames(1);
  EXPECT_TRUE(Windows().empty());
  // Uses the title of a window that went away with its scene, so the pool must notice that its
  // entry is dead and make a new window instead of filling the old one.
  PromptManager::SetPrompt("提示", "y", true);
  ASSERT_EQ(Windows().size(), 1u);
  EXPECT_TRUE(Windows().front()->Object().ActiveSelf());
  EXPECT_EQ(Windows().front()->contentText->text, "y");
}

}  // namespace
}  // namespace shelltest
