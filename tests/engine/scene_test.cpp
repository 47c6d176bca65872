// Scenes: registration, asynchronous loading with held-back activation, survivors and
// hidden objects.
#include <gtest/gtest.h>

#include "fixture.h"

using namespace eng;

namespace {

// Checks how scenes are requested, activated and replaced, and which objects live through a load.
// The fixture registers two scenes by index and name, each with a callback that builds its
// objects, but loads neither; that is left to the tests. They request a load, run frames and then
// look at its progress, the active scene and the objects found by name. An asynchronous load needs
// at least one frame after the request to activate.
class SceneTest : public lc::test::EngineTest {
 protected:
  SceneTest() {
    engine().RegisterScene(0, "Start", [](Engine& e) { e.CreateObject("start-root"); });
    engine().RegisterScene(1, "Menu", [](Engine& e) {
      auto& root = e.CreateObject("menu-root");
      e.CreateObject("menu-child", &root.GetTransform());
    });
  }
};

TEST_F(SceneTest, HeldBackLoadReadsNinetyPercentThenActivatesWhenAllowed) {
  ASSERT_TRUE(engine().LoadScene(0));
  RunFrames(1);
  auto load = engine().LoadSceneAsync(1);  // requested between frames 1 and 2
  ASSERT_TRUE(load);
  // Cleared before the next frame runs, since that frame would otherwise activate the scene.
  // Progress then stops at 0.9 and scene 0 stays active, however many frames pass.
  load->allowSceneActivation = false;
  EXPECT_FLOAT_EQ(load->Progress(), 0.0f);
  RunFrames(1);
  EXPECT_FLOAT_EQ(load->Progress(), 0.9f);  // the first frame after the request
  RunFrames(5);
  EXPECT_FLOAT_EQ(load->Progress(), 0.9f);
  EXPECT_FALSE(load->IsDone());
  EXPECT_EQ(engine().ActiveSceneIndex(), 0);
  load->allowSceneActivation = true;
  RunFrames(1);  // activates in this frame's scene step
  EXPECT_TRUE(load->IsDone());
  EXPECT_FLOAT_EQ(load->Progress(), 1.0f);
  EXPECT_EQ(engine().ActiveSceneIndex(), 1);
  EXPECT_EQ(engine().ActiveSceneName(), "Menu");
  EXPECT_NE(engine().Find("menu-root/menu-child"), nullptr);
  EXPECT_EQ(engine().FindAnyByName("start-root"), nullptr);
}

TEST_F(SceneTest, AllowedLoadActivatesInTheFirstFrameAfterTheRequestAndDoneComesAfter) {
  engine().LoadScene(0);
  struct Loader : Component {
    std::shared_ptr<SceneLoad> load;
    // Set if the load ever reports done while the old scene is still the active one.
    bool doneBeforeActivation = false;
    uint64_t doneFrame = 0;
    void OnUpdate() override {
      // The first update only makes the request; later ones watch it. A doneFrame of 0 means not
      // yet seen, which works because updates run from frame 1 on.
      if (!load) {
        load = GetEngine().LoadSceneAsync(1);
        return;
      }
      if (load->IsDone() && doneFrame == 0) doneFrame = GetEngine().FrameCount();
      if (load->IsDone() && GetEngine().ActiveSceneIndex() != 1) doneBeforeActivation = true;
    }
  };
  auto& keeper = engine().CreateObject("keeper");
  // Without this the watcher would be removed together with the old scene and could not see the
  // load finish.
  engine().DontDestroyOnLoad(keeper);
  auto* l = keeper.AddComponent<Loader>();
  RunFrames(1);  // frame 1: request
  RunFrames(1);  // frame 2: activates
  EXPECT_EQ(engine().ActiveSceneIndex(), 1);
  RunFrames(1);
  EXPECT_EQ(l->doneFrame, 3u);  // the per-frame hook after activation sees done
  EXPECT_FALSE(l->doneBeforeActivation);
}

TEST_F(SceneTest, SurvivorsAndHiddenObjectsOutliveLoadsAndKeepTheirPlace) {
  engine().LoadScene(0);
  auto& survivor = engine().CreateObject("survivor");
  // Never marked itself: it survives as part of its parent's tree.
  engine().CreateObject("child", &survivor.GetTransform());
  engine().DontDestroyOnLoad(survivor);
  auto& hidden = engine().CreateHiddenObject("hidden");
  hidden.SetActive(true);
  engine().LoadScene(1);
  // The load has taken effect once this frame is over, so the checks come after it.
  RunFrames(1);
  EXPECT_NE(engine().Find("survivor/child"), nullptr);
  EXPECT_EQ(engine().FindAnyByName("hidden"), &hidden);
  EXPECT_EQ(engine().FindAnyByName("start-root"), nullptr);
  // Roots: the survivor keeps its place before the new scene's objects.
  EXPECT_EQ(engine().Roots().front(), &survivor);
}

TEST_F(SceneTest, UnknownSceneIsAnErrorNotACrash) {
  // An unknown index or name gives a null load, and the direct LoadScene gives false, so callers
  // must test the result before using it.
  EXPECT_EQ(engine().LoadSceneAsync(7), nullptr);
  EXPECT_TRUE(HasLog("Scene with build index 7 couldn't be loaded"));
  EXPECT_EQ(engine().LoadSceneAsync("Nowhere"), nullptr);
  EXPECT_FALSE(engine().LoadScene(9));
}

TEST_F(SceneTest, LevelTimeRestartsWithEachLoad) {
  engine().LoadScene(0);
  RunSeconds(1.0);
  EXPECT_NEAR(engine().TimeSinceLevelLoad(), 1.0, 1e-6);
  // Activates in frame 61. Level time starts again from zero there, while Time keeps running and
  // includes that frame: 1 + 1/60 s.
  engine().LoadSceneAsync(1);
  RunFrames(1);
  EXPECT_NEAR(engine().TimeSinceLevelLoad(), 0.0, 1e-6);
  EXPECT_NEAR(engine().Time(), 1.0 + 1.0 / 60, 1e-6);
}

TEST_F(SceneTest, TemplatesBuildWholeTreesBeforeCreationHooks) {
  struct Looker : Component {
    bool sawChild = false;
    void OnCreate() override { sawChild = GetTransform().Find("Inner") != nullptr; }
  };
  engine().GetResources().RegisterTemplate("UI/Thing", {"Thing", true, [](SceneObject& root) {
                                                          // Added before Inner exists on purpose: OnCreate can
                                                          // find the child only if it is held until the whole
                                                          // callback has run.
                                                          root.AddComponent<Looker>();
                                                          root.GetEngine().CreateUIObject("Inner", &root.GetTransform());
                                                        }});
  auto ref = engine().Instantiate("UI/Thing");
  ASSERT_TRUE(ref);
  // The object is named after the template's own name, not the path it is registered under.
  EXPECT_EQ(ref->Name(), "Thing");
  EXPECT_TRUE(ref->GetComponent<Looker>()->sawChild);
  EXPECT_FALSE(engine().Instantiate("UI/Missing"));
  EXPECT_TRUE(HasLog("template not found: UI/Missing"));
}

}  // namespace

namespace {

TEST_F(SceneTest, ChildTakenOutOfASurvivorStillSurvives) {
  engine().LoadScene(0);
  auto& survivor = engine().CreateObject("survivor");
  auto& child = engine().CreateObject("child", &survivor.GetTransform());
  engine().DontDestroyOnLoad(survivor);
  // Now a root of its own. Only the former parent was marked, so the child must carry its survival
  // along when it leaves.
  child.GetTransform().SetParent(nullptr);
  engine().LoadScene(1);
  RunFrames(1);
  EXPECT_EQ(engine().FindAnyByName("child"), &child);
}

}  // namespace
