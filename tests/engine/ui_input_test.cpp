// Widgets, the event system, injected input, the virtual-input registry and events.
#include <gtest/gtest.h>

#include "fixture.h"

using namespace eng;

namespace {

// Googletest builds a new fixture for each test, so each one starts with its own canvas.
class UiInputTest : public lc::test::EngineTest {
 protected:
  // This initializer runs while the fixture is being constructed, after the base class, so
  // engine() must already work before SetUp is called.
  SceneObject& canvas = MakeCanvas();
  SceneObject& MakeCanvas() {
    auto& c = engine().CreateUIObject("Canvas");
    c.AddComponent<Canvas>();
    return c;
  }
  // Without a parent the widget goes directly under the canvas. The cast holds because objects
  // made by CreateUIObject carry a RectTransform, and the Image gives the widget a graphic that
  // raycasts can hit.
  SceneObject& Widget(const std::string& name, Vec2 pos, Vec2 size, Transform* parent = nullptr) {
    auto& o = engine().CreateUIObject(name, parent ? parent : &canvas.GetTransform());
    auto& rt = static_cast<RectTransform&>(o.GetTransform());
    rt.sizeDelta = size;
    rt.SetAnchoredPosition(pos);
    o.AddComponent<Image>();
    return o;
  }
};

TEST_F(UiInputTest, RootCanvasCoversTheScreenAndWidgetsSitInPixels) {
  auto& w = Widget("w", {100, -50}, {200, 100});
  auto r = static_cast<RectTransform&>(w.GetTransform()).ScreenRect();
  // The anchored position counts from the screen centre (960, 540), and the rect starts at its
  // minimum corner, half the size away: x is 960 and y is 440.
  EXPECT_FLOAT_EQ(r.x, 960 + 100 - 100);
  EXPECT_FLOAT_EQ(r.y, 540 - 50 - 50);
  EXPECT_FLOAT_EQ(r.width, 200);
  auto& s = engine().CreateUIObject("stretch", &canvas.GetTransform());
  static_cast<RectTransform&>(s.GetTransform()).Stretch();
  EXPECT_FLOAT_EQ(static_cast<RectTransform&>(s.GetTransform()).ScreenRect().width, 1920);
}

TEST_F(UiInputTest, TapClicksTheTopmostButtonOnly) {
  auto& under = Widget("under", {0, 0}, {300, 300});
  int underClicks = 0, topClicks = 0;
  under.AddComponent<Button>()->onClick.AddListener([&] { ++underClicks; });
  // Both buttons are centred on the same point; the later sibling lies on top and takes the click
  // alone.
  auto& top = Widget("top", {0, 0}, {100, 100});
  top.AddComponent<Button>()->onClick.AddListener([&] { ++topClicks; });
  EXPECT_TRUE(Tap("Canvas/top"));
  EXPECT_EQ(topClicks, 1);
  EXPECT_EQ(underClicks, 0);
  top.SetActive(false);
  EXPECT_TRUE(Tap("Canvas/under"));
  EXPECT_EQ(underClicks, 1);
  // Tap reports false for an inactive widget, while the button below it becomes reachable again.
  EXPECT_FALSE(Tap("Canvas/top"));
}

// What is drawn on top takes the tap: root canvases by sortingOrder whatever their creation
// order, and a nested canvas that overrides sorting lifts its subtree to its own order.
TEST_F(UiInputTest, SortingOrderDecidesDrawingAndTapsAlike) {
  // The first canvas gets the higher order, so creation order and sorting order disagree and the
  // test can tell which one decides.
  canvas.GetComponent<Canvas>()->sortingOrder = 10;
  auto& low = Widget("low", {0, 0}, {300, 300});
  auto& later = MakeCanvas();  // a later root, order 0
  later.SetName("Later");
  auto& over = Widget("over", {0, 0}, {300, 300}, &later.GetTransform());
  auto& raised = Widget("raised", {0, 0}, {100, 100}, &over.GetTransform());
  auto* nested = raised.AddComponent<Canvas>();
  nested->overrideSorting = true;
  nested->sortingOrder = 20;
  int lowClicks = 0;
  low.AddComponent<Button>()->onClick.AddListener([&] { ++lowClicks; });

  auto names = [](const auto& list) {
    std::vector<std::string> out;
    for (auto* item : list) out.push_back(item->Object().Name());
    return out;
  };
  auto hits = [&] {
    std::vector<std::string> out;
    for (SceneObject* o : engine().GetEventSystem().RaycastAll({960, 540})) out.push_back(o->Name());
    return out;
  };
  using V = std::vector<std::string>;
  // The draw list runs from back to front: over at order 0, low at 10, raised at 20. The hit list
  // below is its exact reverse, front to back.
  EXPECT_EQ(names(GraphicsInDrawOrder(engine())), (V{"over", "low", "raised"}));
  EXPECT_EQ(hits(), (V{"raised", "low", "over"}));
  // Tap aims at the centre of the named widget and returns true even if something else covers that
  // point. The click goes to whatever lies on top there, which is raised here and low further
  // down.
  EXPECT_TRUE(Tap("Later/over"));
  EXPECT_EQ(lowClicks, 0) << "the raised widget covers the centre";

  nested->overrideSorting = false;  // back with its root, under the higher canvas
  // Without the override, raised sorts with its root at order 0, so low at order 10 moves to the
  // front. Inside the root, a child still lies above its parent.
  EXPECT_EQ(hits(), (V{"low", "raised", "over"}));
  EXPECT_TRUE(Tap("Later/over"));
  EXPECT_EQ(lowClicks, 1);
  canvas.GetComponent<Canvas>()->sortingOrder = 0;  // a tie: the later root lies on top
  EXPECT_EQ(hits(), (V{"raised", "over", "low"}));
}

TEST_F(UiInputTest, NonInteractableButtonAndBlockingGroupIgnoreClicks) {
  auto& w = Widget("w", {0, 0}, {100, 100});
  auto* b = w.AddComponent<Button>();
  int clicks = 0;
  // Persistent listeners survive RemoveAllListeners, so one successful click counts 1; if both
  // listeners were left it would count 2.
  b->onClick.AddPersistentListener([&] { ++clicks; });
  b->onClick.AddListener([&] { ++clicks; });
  b->onClick.RemoveAllListeners();  // removes only the run-time listener
  b->interactable = false;
  Tap("Canvas/w");
  EXPECT_EQ(clicks, 0);
  b->interactable = true;
  Tap("Canvas/w");
  EXPECT_EQ(clicks, 1);
  // The group sits on the canvas, not on the button: switching off blocksRaycasts takes the whole
  // subtree out of hit testing, and the count stays at 1.
  canvas.AddComponent<CanvasGroup>()->blocksRaycasts = false;
  Tap("Canvas/w");
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiInputTest, PointerEventsComeOnceAFrameAfterTheLateHooks) {
  struct Pad : Component {
    std::vector<std::string> events;
    // Each entry carries its frame number, so the expected list checks the order within a frame as
    // well as the frame in which each event comes.
    void Note(const char* e) { events.push_back(std::string(e) + "@" + std::to_string(GetEngine().FrameCount())); }
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerClick(PointerEventData&) override { Note("click"); }
    void OnDrag(PointerEventData& e) override { Note(("drag" + std::to_string(int(e.delta.x))).c_str()); }
    void OnEndDrag(PointerEventData&) override { Note("enddrag"); }
    void OnLateUpdate() override { Note("late"); }
  };
  auto& w = Widget("pad", {0, 0}, {400, 400});
  auto* pad = w.AddComponent<Pad>();
  // The first frame's entries are dropped, so the recorded list begins at frame 2.
  RunFrames(1);
  pad->events.clear();
  Input& in = engine().GetInput();
  in.TouchDown(3, {960, 540});
  RunFrames(1);
  in.TouchMove(3, {972, 537});
  RunFrames(1);
  RunFrames(1);  // a still finger: no drag
  in.TouchUp(3, {972, 537});
  RunFrames(1);
  // Within a frame the late hook comes before the pointer events. The drag delta is 972 - 960 =
  // 12, frame 4 has only the late hook, and lifting after a drag still gives a click, between the
  // up and the end of the drag.
  EXPECT_EQ(pad->events, (std::vector<std::string>{"late@2", "down@2", "late@3", "drag12@3", "late@4", "late@5",
                                                   "up@5", "click@5", "enddrag@5"}));
}

TEST_F(UiInputTest, TouchPhasesMouseMirrorKeysAndAxes) {
  Input& in = engine().GetInput();
  in.TouchDown(1, {10, 10});
  in.TouchDown(2, {50, 50});
  // Injected touches become visible with the next frame, both as new touches and, for the mouse
  // mirror, as a press of button 0.
  RunFrames(1);
  ASSERT_EQ(in.TouchCount(), 2);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(in.GetMouseButtonDown(0));
  RunFrames(1);
  // FindTouch takes the finger id, while GetTouch takes a position in the current list.
  EXPECT_EQ(in.FindTouch(2)->phase, TouchPhase::Stationary);
  in.TouchMove(2, {60, 45});
  in.TouchUp(1, {10, 10});
  RunFrames(1);
  EXPECT_EQ(in.FindTouch(2)->phase, TouchPhase::Moved);
  // The delta is the change since the last frame: (60 - 50, 45 - 50).
  EXPECT_EQ(in.FindTouch(2)->deltaPosition, Vec2(10, -5));
  EXPECT_EQ(in.FindTouch(1)->phase, TouchPhase::Ended);
  // An ended touch stays listed for one frame so that its phase can be read, then it leaves and
  // only finger 2 remains.
  RunFrames(1);
  EXPECT_EQ(in.TouchCount(), 1);
  EXPECT_THROW(in.GetTouch(3), std::out_of_range);

  in.SetKey("D", true);
  RunFrames(1);
  EXPECT_TRUE(in.GetKeyDown("D"));
  // The held D key drives the Horizontal axis to its full positive value. GetKeyDown holds only in
  // the frame of the press, so it is false a frame later although the key was never released.
  EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), 1);
  in.SetAxis("Vertical", -0.5f);
  RunFrames(1);
  EXPECT_FALSE(in.GetKeyDown("D"));
  EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), -0.5f);
  in.SetAcceleration({0, -1, 0});
  RunFrames(1);
  EXPECT_EQ(in.Acceleration(), Vec3(0, -1, 0));
}

TEST_F(UiInputTest, VirtualAxisRegistryNamedAxesAndButtons) {
  VirtualAxisRegistry& reg = engine().GetVirtualInput();
  EXPECT_FALSE(reg.AxisExists("Horizontal"));
  auto axis = reg.CreateAxis("Horizontal");
  axis->Update(0.6f);
  EXPECT_EQ(reg.CreateAxis("Horizontal"), axis);  // one axis per name
  EXPECT_FLOAT_EQ(reg.GetAxisValue("Horizontal"), 0.6f);
  // CreateAxis hands back the existing axis for a known name, but RegisterAxis refuses a second
  // object under that name.
  EXPECT_FALSE(reg.RegisterAxis(std::make_shared<VirtualAxis>("Horizontal")));
  RunFrames(1);
  reg.PressButton("Jump");
  EXPECT_TRUE(reg.GetButton("Jump"));
  // The caller passes the frame count: the button is down only in the frame in which it was
  // pressed, while GetButton holds until the release.
  EXPECT_TRUE(reg.GetButtonDown("Jump", engine().FrameCount()));
  RunFrames(1);
  EXPECT_FALSE(reg.GetButtonDown("Jump", engine().FrameCount()));
  reg.ReleaseButton("Jump");
  EXPECT_FALSE(reg.GetButton("Jump"));
}

TEST_F(UiInputTest, ToggleGroupAndValueEvents) {
  auto& g = engine().CreateUIObject("group", &canvas.GetTransform());
  auto* group = g.AddComponent<ToggleGroup>();
  std::vector<std::string> changes;
  Toggle* toggles[2];
  for (int i = 0; i < 2; ++i) {
    auto& w = Widget("t" + std::to_string(i), {i * 200.0f, 0}, {100, 100}, &g.GetTransform());
    toggles[i] = w.AddComponent<Toggle>();
    group->Register(toggles[i]);
    // The index is captured by value because the listener outlives the loop variable; the list is
    // captured by reference so that both toggles write to the same one.
    toggles[i]->onValueChanged.AddListener([&, i](bool on) { changes.push_back(std::to_string(i) + (on ? "on" : "off")); });
  }
  // The path begins at the group, although the group itself hangs below the canvas.
  Tap("group/t0");
  Tap("group/t1");
  Tap("group/t1");  // the one that is on stays on
  // The group turns the other toggle off before the new one reports.
  EXPECT_EQ(changes, (std::vector<std::string>{"0on", "0off", "1on"}));
  toggles[1]->onValueChanged.Invoke(toggles[1]->IsOn());  // raised without a change of value
  EXPECT_EQ(changes.back(), "1on");
}

// Toggles leaving a group (many at once, or one that comes back) leave the others in their
// order; toggles that outlive their group are left without one and still work.
TEST_F(UiInputTest, TogglesLeavingOrOutlivingTheirGroup) {
  auto& g = engine().CreateUIObject("group", &canvas.GetTransform());
  auto* group = g.AddComponent<ToggleGroup>();
  std::vector<Toggle*> toggles;
  for (int i = 0; i < 6; ++i) {
    // The toggles hang under the canvas and not under the group, so destroying the group later
    // leaves them alive. At 150 pixels apart and 100 wide they do not overlap.
    auto& w = Widget("t" + std::to_string(i), {i * 150.0f - 400, 0}, {100, 100}, &canvas.GetTransform());
    toggles.push_back(w.AddComponent<Toggle>());
    group->Register(toggles.back());
  }
  engine().Destroy(toggles[0]->Object());
  engine().Destroy(toggles[2]->Object());
  group->Unregister(toggles[3]);
  group->Register(toggles[3]);
  RunFrames(1);
  // Toggles 0 and 2 are gone. Toggle 3 left and came back, so it stands at the end, and the rest
  // keep their order.
  EXPECT_EQ(group->Toggles(), (std::vector<Toggle*>{toggles[1], toggles[4], toggles[5], toggles[3]}));
  toggles[1]->SetIsOn(true);
  // Turning on toggle 4 makes the group turn off toggle 1, also when the value is set from code
  // and not by a tap.
  toggles[4]->SetIsOn(true);
  EXPECT_FALSE(toggles[1]->IsOn());
  engine().Destroy(g);
  RunFrames(1);
  // The group's end clears the toggle's pointer to it; otherwise later changes of value would
  // reach a destroyed component.
  EXPECT_EQ(toggles[4]->group, nullptr);
  toggles[5]->SetIsOn(true);  // no group: both stay on
  EXPECT_TRUE(toggles[4]->IsOn());
  engine().Destroy(toggles[5]->Object());  // leaves no group behind to call
  RunFrames(1);
  EXPECT_TRUE(Tap("t4"));
}

// A mask clips what lies below it: a large picture under a small window is hit only through
// the window, masks inside masks clip to their overlap, and a switched-off mask clips nothing.
TEST_F(UiInputTest, AMaskClipsTheHitsOfWhatLiesBelowIt) {
  auto& window = Widget("window", {0, 0}, {200, 200});  // screen x and y 860..1060, 440..640
  auto* mask = window.AddComponent<RectMask2D>();
  auto& picture = Widget("picture", {0, 0}, {800, 800}, &window.GetTransform());
  EventSystem& events = engine().GetEventSystem();
  EXPECT_EQ(events.Raycast({960, 540}), &picture);
  EXPECT_EQ(events.Raycast({1200, 540}), nullptr);  // on the picture, outside the window
  auto clip = ClipRectOf(*picture.GetComponent<Image>());
  ASSERT_TRUE(clip);
  EXPECT_EQ(*clip, (Rect{860, 440, 200, 200}));

  auto& inner = Widget("inner", {150, 0}, {200, 200}, &picture.GetTransform());  // 1010..1210
  inner.AddComponent<RectMask2D>();
  auto& dot = Widget("dot", {0, 0}, {400, 400}, &inner.GetTransform());
  // The window covers x 860..1060 and inner covers 1010..1210, so the overlap is 1010..1060, 50
  // wide. Both cover y 440..640.
  EXPECT_EQ(*ClipRectOf(*dot.GetComponent<Image>()), (Rect{1010, 440, 50, 200}));
  EXPECT_EQ(events.Raycast({1030, 540}), &dot);
  // This point is inside inner but outside the window, and the picture is clipped there too, so
  // nothing is hit.
  EXPECT_EQ(events.Raycast({1100, 540}), nullptr);

  mask->SetEnabled(false);
  EXPECT_FALSE(ClipRectOf(*picture.GetComponent<Image>()));
  // The dot reaches x 1310, but the inner mask is still on and ends it at 1210, so this point
  // falls through to the picture, which reaches 1360.
  EXPECT_EQ(events.Raycast({1300, 540}), &picture);
}

TEST_F(UiInputTest, EventsUnsubscribeByIdentity) {
  Event<int> e;
  int a = 0, b = 0;
  // Only the address of owner is used, as one half of the identity; its value is never read.
  int owner;
  e.Subscribe({&owner, "A"}, [&](int v) { a += v; });
  e.Subscribe({&owner, "B"}, [&](int v) { b += v; });
  e.Unsubscribe({&owner, "A"});
  e.Subscribe({&owner, "A"}, [&](int v) { a += v; });
  // After removal and a new subscription A is held once, so a becomes 2 and not 4.
  e.Raise(2);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 2);
  // The name matches but the owner does not, and both are needed to find a subscription.
  EXPECT_FALSE(e.Unsubscribe({&b, "A"}));
}

}  // namespace

namespace {

TEST_F(UiInputTest, PressAndLiftInjectedTogetherStillClick) {
  auto& w = Widget("w", {0, 0}, {100, 100});
  int clicks = 0;
  w.AddComponent<Button>()->onClick.AddListener([&] { ++clicks; });
  Input& in = engine().GetInput();
  in.TouchDown(0, {960, 540});
  in.TouchUp(0, {960, 540});
  RunFrames(1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
  // The lift waits for the second frame, so that each phase is seen for one frame and the press
  // comes before the click.
  RunFrames(1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
