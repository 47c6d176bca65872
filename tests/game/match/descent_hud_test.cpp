// What the HUD shows of the island, the heading and the inventory through the match: the
// minimap holds the island from the jump on (the flight's map over it before), the compass
// shows the view's heading during the descent, and the inventory strip holds the weapon in
// hand and its spare rounds, or nothing at all.
#include <cmath>

#include "KitItemManager.h"
#include "KitWeapon.h"
#include "descent_fixture.h"
#include "engine/modules/camera.h"
#include "engine/ui.h"
#include "match/CompassMarks.h"

namespace lc::test {
namespace {

class DescentHudTest : public DescentTest {
 protected:
  // The graphic drawn last (on top) over the screen point.
  eng::SceneObject* TopmostAt(eng::Vec2 point) {
    eng::SceneObject* top = nullptr;
    for (eng::Graphic* g : eng::GraphicsInDrawOrder(engine())) {
      eng::RectTransform* rt = g->Rect();
      if (!rt || g->color.a <= 0) continue;
      eng::Rect r = rt->ScreenRect();
      if (point.x >= r.x && point.x <= r.x + r.width && point.y >= r.y && point.y <= r.y + r.height) top = &g->Object();
    }
    return top;
  }
  eng::Vec2 MinimapCentre() {
    eng::SceneObject* mini = Find("MiniMap");
    EXPECT_TRUE(mini);
    return mini ? static_cast<eng::RectTransform&>(mini->GetTransform()).ScreenCenter() : eng::Vec2(0);
  }
  // The labels of the compass's marks in view.
  int MarksShown() {
    int shown = 0;
    for (auto& m : Find("Compass")->GetComponent<CompassMarks>()->marks)
      if (m->Object().ActiveSelf() && !m->Find("Label")->Object().GetComponent<eng::Text>()->text.empty()) ++shown;
    return shown;
  }
  int ActiveGraphicsIn(eng::SceneObject& o) {
    int n = 0;
    for (eng::Graphic* g : eng::GraphicsInDrawOrder(engine()))
      if (g->Object().GetTransform().IsChildOf(&o.GetTransform()) && g->IsActiveAndEnabled()) ++n;
    return n;
  }
};

TEST_F(DescentHudTest, TheMinimapAndTheCompassShowTheDescent) {
  RunFrames(2);
  // The flight: its map of the whole island lies over the minimap's window.
  eng::SceneObject* top = TopmostAt(MinimapCentre());
  ASSERT_TRUE(top);
  EXPECT_EQ(top->Name(), "mapKorpus");

  Jump();
  RunFrames(40);
  ASSERT_TRUE(motor->isFreefall || motor->isParachute);
  ASSERT_FALSE(Item().isGameStart);
  // The island under the player's arrow, not a blank window.
  top = TopmostAt(MinimapCentre());
  ASSERT_TRUE(top);
  EXPECT_EQ(top->Name(), "m_playerArrow");
  eng::SceneObject* picture = Find("MiniMap/m_minmap/m_imgMap");
  ASSERT_TRUE(picture && picture->ActiveInHierarchy());
  EXPECT_TRUE(picture->GetComponent<eng::RawImage>()->texture);

  // The compass reads the view's heading, marks and degrees.
  EXPECT_GE(MarksShown(), 10);
  float heading = eng::Camera::Main(engine())->GetTransform().EulerAngles().y;
  int whole = static_cast<int>(std::lround(std::fmod(std::fmod(heading, 360.0f) + 360.0f, 360.0f))) % 360;
  eng::SceneObject* degrees = Find("CompassHeading");
  ASSERT_TRUE(degrees && degrees->ActiveSelf());
  EXPECT_EQ(degrees->GetComponent<eng::Text>()->text, std::to_string(whole) + "°");
}

TEST_F(DescentHudTest, TheInventoryStripHoldsTheWeaponInHandAndItsSpareRoundsOrNothing) {
  eng::SceneObject* strip = engine().FindAnyByName("vInvotory_object");
  Jump();
  RunFrames(10);
  EXPECT_FALSE(Find("vInvotory_object")) << "nothing to hold in the air";
  ASSERT_TRUE(RunUntilLog("不在空中"));
  RunFrames(3);
  ASSERT_TRUE(strip && strip->ActiveInHierarchy());
  EXPECT_EQ(strip->GetComponent<eng::Image>(), nullptr) << "the strip itself draws no box";
  auto* items = player->Object().GetComponentInChildren<kit::KitItemManager>(true);
  auto* weapon = items->GetComponent<kit::KitWeapon>();
  ASSERT_TRUE(items->HasWeapon() && weapon->Ready());
  ASSERT_TRUE(Find("vInvotory_object/WeaponSlot"));
  ASSERT_TRUE(Find("vInvotory_object/AmmoSlot"));
  eng::Text* count = Find("AmmoSlot/Count")->GetComponent<eng::Text>();
  EXPECT_EQ(count->text, std::to_string(weapon->reserve));
  EXPECT_EQ(count->text, "600");

  // A clip fired and reloaded: the spare rounds go down by as many.
  const int clip = weapon->ammo;
  for (int i = 0; i < clip; ++i) {
    RunSeconds(weapon->Data().fireInterval + 0.01);
    ASSERT_TRUE(weapon->Fire(*motor, player->Position() + eng::Vec3(0, 1.4f, 0), {0, 1, 0}, 0).fired);
  }
  RunSeconds(weapon->Data().reloadTime + 0.5);
  ASSERT_EQ(weapon->ammo, clip);
  EXPECT_EQ(count->text, std::to_string(600 - clip));

  // Nothing in hand: nothing drawn, not an empty box.
  items->UnequipWeapon();
  RunFrames(2);
  EXPECT_TRUE(strip->ActiveSelf());
  EXPECT_EQ(ActiveGraphicsIn(*strip), 0);
  ASSERT_TRUE(items->EquipWeapon(1));
  RunFrames(2);
  EXPECT_TRUE(Find("vInvotory_object/WeaponSlot"));
}

}  // namespace
}  // namespace lc::test
