// The match's widgets in every phase (the flight, the descent, the canopy near the ground, on
// foot beside a car, the big map open, driving): no active widget overlaps another, and the
// buttons the scenarios and the autoplay bot tap are the topmost thing at their centres.
#include <algorithm>
#include <set>

#include "descent_fixture.h"
#include "engine/ui.h"
#include "vehicle/TriggerDrive.h"

namespace lc::test {
namespace {

// Drawn over the view by design (or invisible touch areas under the buttons, or the screen
// capture's pictures kept under the minimap's window), not placed among the other widgets.
const std::set<std::string> kOverlays = {"LookArea", "TouchPointer", "DamageFlash", "FadeText",
                                         "CaptureImage", "CaptureShown"};

struct Placed {
  eng::SceneObject* object;
  eng::Rect rect;
};

bool IsWidget(eng::SceneObject& o) {
  if (o.GetComponent<eng::Button>()) return true;
  eng::Transform* parent = o.GetTransform().Parent();
  return parent && parent->Object().GetComponent<eng::Canvas>();
}

class HudLayoutTest : public DescentTest {
 protected:
  HudLayoutTest() : DescentTest(InputMode::Joystick) {}

  // The active widgets as drawn: buttons and the canvases' own children, each once.
  std::vector<Placed> ActiveWidgets() {
    std::vector<Placed> out;
    std::set<eng::SceneObject*> seen;
    for (eng::Graphic* g : eng::GraphicsInDrawOrder(engine())) {
      eng::SceneObject& o = g->Object();
      if (!IsWidget(o) || kOverlays.count(o.Name()) || !seen.insert(&o).second) continue;
      eng::Rect r = static_cast<eng::RectTransform&>(o.GetTransform()).ScreenRect();
      if (r.width > 0 && r.height > 0) out.push_back({&o, r});
    }
    return out;
  }

  // Every pair of active widgets of this phase, a widget and its own parts excepted.
  void ExpectNoOverlap(const std::string& phase) {
    SCOPED_TRACE(phase);
    std::vector<Placed> widgets = ActiveWidgets();
    EXPECT_GE(widgets.size(), 4u) << "too few widgets found to judge the layout";
    for (size_t i = 0; i < widgets.size(); ++i)
      for (size_t j = i + 1; j < widgets.size(); ++j) {
        const Placed &a = widgets[i], &b = widgets[j];
        if (a.object->GetTransform().IsChildOf(&b.object->GetTransform()) ||
            b.object->GetTransform().IsChildOf(&a.object->GetTransform()))
          continue;
        float w = std::min(a.rect.x + a.rect.width, b.rect.x + b.rect.width) - std::max(a.rect.x, b.rect.x);
        float h = std::min(a.rect.y + a.rect.height, b.rect.y + b.rect.height) - std::max(a.rect.y, b.rect.y);
        EXPECT_FALSE(w > 0.5f && h > 0.5f) << a.object->Name() << " overlaps " << b.object->Name();
      }
    // What a tap at a button's centre reaches is the button (or a part of it).
    for (const Placed& p : widgets) {
      if (!p.object->GetComponent<eng::Button>()) continue;
      eng::SceneObject* hit = engine().GetEventSystem().Raycast(p.rect.Center());
      EXPECT_TRUE(hit && hit->GetTransform().IsChildOf(&p.object->GetTransform()))
          << p.object->Name() << " is covered by " << (hit ? hit->Name() : std::string("nothing"));
    }
  }

  bool Active(const std::string& path) {
    eng::SceneObject* o = Find(path);
    return o && o->ActiveInHierarchy();
  }
};

TEST_F(HudLayoutTest, NoWidgetOverlapsAnotherInAnyPhase) {
  ASSERT_TRUE(RunUntil([&] { return Active("freefall_btn"); }, 3000));
  ASSERT_TRUE(Active("mapKorpus"));
  ExpectNoOverlap("the flight");

  Jump();
  RunFrames(5);
  ASSERT_TRUE(Active("parachute_btn"));
  ExpectNoOverlap("the descent");

  ASSERT_TRUE(RunUntil([&] { return Item().isGameStart; }, 6000));
  RunFrames(1);
  ASSERT_TRUE(Active("shoot_btn2"));
  ExpectNoOverlap("the canopy near the ground");

  ASSERT_TRUE(RunUntilLog("不在空中"));
  RunFrames(5);
  ASSERT_TRUE(Active("shoot_btn"));
  ASSERT_TRUE(Active("car_btn"));
  // As walking into a car's volume does.
  eng::SceneObject* drive = engine().FindAnyByName("drive_btn");
  ASSERT_TRUE(drive);
  drive->SetActive(true);
  RunFrames(1);
  ExpectNoOverlap("on foot beside a car");

  ASSERT_TRUE(Tap("map_btn"));
  ASSERT_TRUE(Active("BigMap"));
  ExpectNoOverlap("the big map open");
  ASSERT_TRUE(Tap("map_btn"));

  eng::SceneObject* car = engine().FindAnyByName("Car_1");
  ASSERT_TRUE(car);
  // As "Action" in the car's volume does.
  car->GetComponentInChildren<TriggerDrive>()->StartDrive();
  drive->SetActive(false);
  RunFrames(3);
  ASSERT_TRUE(Active("CarCanvas/exit_btn"));
  ExpectNoOverlap("driving");
}

}  // namespace
}  // namespace lc::test
