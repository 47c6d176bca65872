// The render seam: a frame of real duration, the frame view every module gets, the live
// lists of renderers, widgets, cameras and canvases, and interpolated body poses.
#include <string>
#include <vector>

#include "engine/modules/camera.h"
#include "engine/modules/physics.h"
#include "engine/modules/render.h"
#include "fixture.h"

namespace {

using namespace eng;

struct ViewProbe : EngineModule {
  struct Seen {
    uint64_t frame;
    double delta, scaledDelta;
    float interpolation;
    std::vector<std::string> renderers, widgets, cameras, canvases;
  };
  std::vector<Seen> seen;
  template <class L>
  static std::vector<std::string> Names(const L& list) {
    std::vector<std::string> out;
    for (auto& c : list) out.push_back(c.Name());
    return out;
  }
  void Render(const FrameView& v) override {
    seen.push_back({v.frame, v.delta, v.scaledDelta, v.interpolation, Names(v.renderers.As<Renderer>()),
                    Names(v.widgets), Names(v.cameras.As<Camera>()), Names(v.canvases)});
  }
};

class FrameViewTest : public lc::test::EngineTest {
 protected:
  ViewProbe& probe = engine().AddModule<ViewProbe>();
};

TEST_F(FrameViewTest, ARealTimeFrameCarriesItsDurationAndTheLeftoverPhysicsTime) {
  // Fixed step 0.02 s under frames of 0.005 s: a physics step every fourth frame.
  for (int i = 0; i < 5; ++i) engine().Step(0.005);
  ASSERT_EQ(probe.seen.size(), 5u);
  const float expected[] = {0.25f, 0.5f, 0.75f, 0.f, 0.25f};
  for (size_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(probe.seen[i].frame, i + 1);
    EXPECT_DOUBLE_EQ(probe.seen[i].delta, 0.005);
    EXPECT_NEAR(probe.seen[i].interpolation, expected[i], 1e-4);
  }
  EXPECT_NEAR(engine().UnscaledTime(), 0.025, 1e-12);
  // Time scale applies to the game-time delta only.
  engine().SetTimeScale(2);
  engine().Step(0.01);
  EXPECT_DOUBLE_EQ(probe.seen.back().delta, 0.01);
  EXPECT_NEAR(probe.seen.back().scaledDelta, 0.02, 1e-12);
  // A fixed frame keeps the config's duration.
  engine().Step();
  EXPECT_DOUBLE_EQ(probe.seen.back().delta, engine().FrameDuration());
}

TEST_F(FrameViewTest, ABadFrameDurationCountsAsZero) {
  for (double bad : {-1.0, std::nan(""), double(INFINITY)}) {
    SCOPED_TRACE(bad);
    size_t mark = Mark();
    double before = engine().UnscaledTime();
    engine().Step(bad);
    EXPECT_EQ(engine().UnscaledTime(), before);
    EXPECT_TRUE(HasLog("frame duration must be a finite number of seconds of at least 0", mark));
  }
}

TEST_F(FrameViewTest, TheListsHoldEveryLiveComponentOfTheirKindInHierarchyOrder) {
  Engine& e = engine();
  SceneObject& world = e.CreateObject("World");
  e.CreateObject("Box", &world.GetTransform()).AddComponent<MeshRenderer>();
  SceneObject& hidden = e.CreateObject("Line", &world.GetTransform());
  hidden.AddComponent<LineRenderer>();
  hidden.SetActive(false);  // inactive ones are listed too
  e.CreateObject("Cam").AddComponent<Camera>();
  SceneObject& canvas = e.CreateUIObject("Canvas");
  canvas.AddComponent<Canvas>();
  SceneObject& button = e.CreateUIObject("Button", &canvas.GetTransform());
  button.AddComponent<Image>();
  e.CreateUIObject("Label", &button.GetTransform()).AddComponent<Text>();
  // Added to an earlier object later: still in hierarchy order.
  world.AddComponent<MeshRenderer>();
  RunFrames(1);
  const auto& v = probe.seen.back();
  EXPECT_EQ(v.renderers, (std::vector<std::string>{"World", "Box", "Line"}));
  EXPECT_EQ(v.cameras, (std::vector<std::string>{"Cam"}));
  EXPECT_EQ(v.canvases, (std::vector<std::string>{"Canvas"}));
  EXPECT_EQ(v.widgets, (std::vector<std::string>{"Button", "Label"}));
  // Destroyed ones leave at once, the subtree with its root.
  e.Destroy(button);
  e.Destroy(*world.GetComponent<MeshRenderer>());
  RunFrames(1);
  EXPECT_EQ(probe.seen.back().renderers, (std::vector<std::string>{"Box", "Line"}));
  EXPECT_TRUE(probe.seen.back().widgets.empty());
  EXPECT_EQ(e.Widgets().size(), 0u);
}

// A module that makes widgets while it walks the frame's widget list, and reads the list
// again: the list holds still until the render step ends, and the new ones show next frame.
TEST_F(FrameViewTest, TheListsHoldStillWhileModulesRender) {
  struct Maker : EngineModule {
    Engine* engine = nullptr;
    Transform* canvas = nullptr;
    size_t walked = 0, before = 0, during = 0;
    bool made = false;
    void Render(const FrameView& v) override {
      before = v.widgets.size();
      walked = 0;
      for (Graphic& g : v.widgets) {
        (void)g;
        ++walked;
        if (made) continue;
        made = true;
        for (int i = 0; i < 100; ++i) engine->CreateUIObject("New", canvas).AddComponent<Image>();
        during = engine->Widgets().size();
      }
    }
  };
  Engine& e = engine();
  SceneObject& canvas = e.CreateUIObject("Canvas");
  canvas.AddComponent<Canvas>();
  e.CreateUIObject("Old", &canvas.GetTransform()).AddComponent<Image>();
  Maker& maker = e.AddModule<Maker>();
  maker.engine = &e;
  maker.canvas = &canvas.GetTransform();
  RunFrames(1);
  EXPECT_EQ(maker.before, 1u);
  EXPECT_EQ(maker.walked, 1u);
  EXPECT_EQ(maker.during, 1u);
  RunFrames(1);
  EXPECT_EQ(maker.walked, 101u);
  EXPECT_EQ(probe.seen.back().widgets.size(), 101u);
}

TEST_F(FrameViewTest, ADynamicBodyReadsBetweenItsLastTwoSteps) {
  SceneObject& ball = engine().CreateObject("Ball");
  ball.GetTransform().SetPosition({0, 100, 0});
  ball.AddComponent<SphereCollider>();
  auto* rb = ball.AddComponent<Rigidbody>();
  rb->SetVelocity({0, -10, 0});
  rb->SetUseGravity(false);
  for (int i = 0; i < 4; ++i) engine().Step(0.005);  // one step: y 100 -> 99.8
  for (int i = 0; i < 2; ++i) engine().Step(0.005);  // half way to the next step
  EXPECT_NEAR(engine().Interpolation(), 0.5f, 1e-4);
  float y = ball.GetTransform().Position().y;
  EXPECT_NEAR(y, 99.8f, 1e-3);
  // Between the pose before the last step and after it.
  EXPECT_NEAR(rb->InterpolatedPosition().y, 99.9f, 1e-3);
  // Moved by code: the transform's own pose until the next step.
  rb->MovePosition({0, 50, 0});
  EXPECT_NEAR(rb->InterpolatedPosition().y, 50.f, 1e-5);
  // A kinematic body is where its transform is.
  rb->SetKinematic(true);
  engine().Step(0.02);
  EXPECT_EQ(rb->InterpolatedPosition().y, ball.GetTransform().Position().y);
}

}  // namespace
