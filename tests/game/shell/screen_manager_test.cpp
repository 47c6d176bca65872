// The screen manager: screens made from templates on demand, shown, hidden and closed by name.
#include <gtest/gtest.h>

#include "shell/LoadingUI.h"
#include "shell/UIEventTrigger.h"
#include "shell_fixture.h"
#include "shell_templates.h"

namespace shelltest {
namespace {

// Runs a UIManager inside a test engine and checks what each call leaves behind: the returned
// screen, the manager's uiList, the sibling order and the log. The fixture registers the
// templates, then builds a canvas and puts the manager on the canvas's parent, so a test can begin
// with ShowUI. This counter goes up in ProbeUI::OnCreate and tells a newly made screen from one
// that is shown again. It outlives a single test, so the fixture's constructor sets it back to 0.
int g_created = 0;

// Adds nothing to UIBase except the count, so the results come from the manager and the base
// class.
class ProbeUI : public UIBase {
 public:
  void OnCreate() override { ++g_created; }
};

class ScreenManagerTest : public ShellTest {
 protected:
  ScreenManagerTest() {
    g_created = 0;
    content::RegisterShellTemplates(engine());
    // The key is "UI/" plus the name that tests pass to ShowUI. The builder captures nothing and
    // reaches the engine through the root it is given. Body's Image is what the click test taps.
    engine().GetResources().RegisterTemplate("UI/ProbeUI", eng::Template{"ProbeUI", true, [](eng::SceneObject& root) {
      auto& body = engine_of(root).CreateUIObject("Body", &root.GetTransform());
      body.AddComponent<eng::Image>();
    }});
    auto& root = engine().CreateObject("Shell");
    auto& canvas = engine().CreateUIObject("CanvasUI", &root.GetTransform());
    canvas.AddComponent<eng::Canvas>();
    // Nothing here assigns canvasTf, though the first test expects new screens under it, so the
    // canvas is built before the manager is added.
    manager = root.AddComponent<UIManager>();
  }
  static eng::Engine& engine_of(eng::SceneObject& o) { return o.GetEngine(); }
  UIManager* manager = nullptr;
};

TEST_F(ScreenManagerTest, FirstShowCreatesWithoutOnShowAndTheSecondRaisesIt) {
  UIBase* first = manager->ShowUI<ProbeUI>("ProbeUI", -1, 0, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Object().Name(), "ProbeUI");
  EXPECT_EQ(first->GetTransform().Parent(), manager->canvasTf.Get());
  EXPECT_EQ(g_created, 1) << "the class's creation work runs inside the first ShowUI";
  int shows = 0;
  // A handler needs an existing screen, so it is attached after the first ShowUI; the single count
  // seen later comes from the second call.
  first->OnShow.Subscribe({this, "count"}, [&] { ++shows; });
  EXPECT_EQ(shows, 0);

  first->Hide();
  EXPECT_FALSE(first->Object().ActiveSelf());
  UIBase* again = manager->ShowUI<ProbeUI>("ProbeUI", -1, 0, nullptr);
  EXPECT_EQ(again, first);
  EXPECT_EQ(shows, 1);
  EXPECT_TRUE(first->Object().ActiveSelf());
  EXPECT_EQ(g_created, 1);
  EXPECT_EQ(manager->uiList.size(), 1u);
  EXPECT_EQ(manager->previousUI.Get(), first);
}

TEST_F(ScreenManagerTest, ShownScreenMovesAboveItsSiblings) {
  UIBase* a = manager->ShowUI<ProbeUI>("ProbeUI", -1, 0, nullptr);
  UIBase* b = manager->ShowUI<LoadingUI>("LoadingUI", -1, 0, nullptr);
  ASSERT_TRUE(a && b);
  EXPECT_GT(b->GetTransform().GetSiblingIndex(), a->GetTransform().GetSiblingIndex());
  // Screen a is still active here, so showing a screen that is already visible also reorders it.
  manager->ShowUI<ProbeUI>("ProbeUI", -1, 0, nullptr);
  EXPECT_GT(a->GetTransform().GetSiblingIndex(), b->GetTransform().GetSiblingIndex());
}

TEST_F(ScreenManagerTest, OrdinaryScreensIgnoreDelayAndCallback) {
  bool called = false;
  int scene = engine().ActiveSceneIndex();
  UIBase* ui = manager->ShowUI<ProbeUI>("ProbeUI", 2, 0.1f, [&] { called = true; });
  RunSeconds(1);
  EXPECT_FALSE(called);
  EXPECT_TRUE(ui->Object().ActiveSelf());
  EXPECT_EQ(engine().ActiveSceneIndex(), scene);
}

TEST_F(ScreenManagerTest, LoadingScreenHidesAfterThreeSecondsOfGameTime) {
  int calls = 0;
  int scene = engine().ActiveSceneIndex();
  UIBase* loading = manager->ShowUI<LoadingUI>("LoadingUI", -1, 3, [&] { ++calls; });
  ASSERT_NE(loading, nullptr);
  RunSeconds(1);
  // Only game time counts: 1 s, then 5 s frozen, then 1.8 s make 2.8 s and the callback waits; 0.3
  // s more make 3.1 s and it runs once.
  engine().SetTimeScale(0);
  RunSeconds(5);
  EXPECT_EQ(calls, 0) << "not due while the time scale is 0";
  EXPECT_TRUE(loading->Object().ActiveSelf());
  engine().SetTimeScale(1);
  RunSeconds(1.8);
  EXPECT_EQ(calls, 0);
  RunSeconds(0.3);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(loading->Object().ActiveSelf());
  EXPECT_EQ(engine().ActiveSceneIndex(), scene) << "index -1 loads nothing";
}

TEST_F(ScreenManagerTest, FindIsExactAndLookupsOfUnknownNamesDoNothing) {
  manager->ShowUI<ProbeUI>("ProbeUI", -1, 0, nullptr);
  EXPECT_NE(manager->Find("ProbeUI"), nullptr);
  EXPECT_EQ(manager->Find("probeui"), nullptr);
  EXPECT_EQ(manager->Find("ProbeUI "), nullptr);
  EXPECT_NE(manager->GetUI<ProbeUI>("ProbeUI"), nullptr);
  // The name matches but the type does not, which gives null rather than a wrongly typed pointer.
  EXPECT_EQ(manager->GetUI<LoadingUI>("ProbeUI"), nullptr);
  manager->HideUI("Nothing");
  manager->CloseUI("Nothing");
  EXPECT_EQ(manager->uiList.size(), 1u);
}

TEST_F(ScreenManagerTest, CloseThenShowMakesAFreshCopy) {
  UIBase* first = manager->ShowUI<ProbeUI>("ProbeUI", -1, 0, nullptr);
  // The Ref tells whether the screen still lives; the raw pointer must not be used once the frame
  // has run. Close takes the screen off the list at once, while its destruction is checked a frame
  // later.
  eng::Ref<UIBase> old(first);
  first->Close();
  EXPECT_EQ(manager->Find("ProbeUI"), nullptr);
  EXPECT_TRUE(manager->uiList.empty());
  RunFrames(1);
  EXPECT_FALSE(old) << "closing destroys the screen";
  UIBase* fresh = manager->ShowUI<ProbeUI>("ProbeUI", -1, 0, nullptr);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(g_created, 2);
}

TEST_F(ScreenManagerTest, HideAllAndActiveScreensKeepCreationOrder) {
  UIBase* a = manager->ShowUI<ProbeUI>("ProbeUI", -1, 0, nullptr);
  UIBase* b = manager->ShowUI<LoadingUI>("LoadingUI", -1, 0, nullptr);
  EXPECT_EQ(manager->GetActiveUIs(), (std::vector<UIBase*>{a, b}));
  // A hidden screen drops out of GetActiveUIs but can be shown again; closing is what empties
  // uiList.
  manager->HideUI("ProbeUI");
  EXPECT_EQ(manager->GetActiveUIs(), (std::vector<UIBase*>{b}));
  manager->HideAllUI();
  EXPECT_TRUE(manager->GetActiveUIs().empty());
  manager->CloseAllUI();
  EXPECT_TRUE(manager->uiList.empty());
}

TEST_F(ScreenManagerTest, RegisterForwardsClicksOfAChild) {
  UIBase* ui = manager->ShowUI<ProbeUI>("ProbeUI", -1, 0, nullptr);
  EXPECT_EQ(ui->Register("Nothing/Here"), nullptr);
  UIEventTrigger* trigger = ui->Register("Body");
  ASSERT_NE(trigger, nullptr);
  EXPECT_EQ(ui->Register("Body"), trigger) << "an existing trigger is reused";
  std::string clicked;
  trigger->onClick = [&](eng::SceneObject& o, eng::PointerEventData&) { clicked = o.Name(); };
  ASSERT_TRUE(Tap("ProbeUI/Body"));
  EXPECT_EQ(clicked, "Body");
}

TEST_F(ScreenManagerTest, MissingTemplateIsLoggedAndCreatesNothing) {
  size_t mark = Mark();
  EXPECT_EQ(manager->ShowUI<ProbeUI>("NoSuchUI", -1, 0, nullptr), nullptr);
  EXPECT_TRUE(HasLog("UI/NoSuchUI", mark));
  EXPECT_TRUE(manager->uiList.empty());
  EXPECT_EQ(g_created, 0);
}

}  // namespace
}  // namespace shelltest
