// The match scene's maps as built: the big map's arrow and the minimap's window over the
// player's place on the island.
#include "descent_fixture.h"
#include "engine/ui.h"

namespace lc::test {
namespace {

class MatchMapsTest : public DescentTest {
 protected:
  eng::Rect ScreenRectOf(const std::string& name) {
    eng::SceneObject* o = engine().FindAnyByName(name);
    EXPECT_TRUE(o) << name;
    return o ? static_cast<eng::RectTransform&>(o->GetTransform()).ScreenRect() : eng::Rect{};
  }
  // The screen point at a share of a rectangle's width and height from its lower-left corner.
  static eng::Vec2 At(const eng::Rect& r, eng::Vec2 share) { return {r.x + share.x * r.width, r.y + share.y * r.height}; }
};

TEST_F(MatchMapsTest, TheBigMapAndTheMinimapShowThePlayerWhereHeIsOnTheIsland) {
  eng::SceneObject* bigMap = engine().FindAnyByName("BigMap");
  ASSERT_TRUE(bigMap);
  bigMap->SetActive(true);
  for (eng::Vec3 at : {eng::Vec3{500, 80, 500}, eng::Vec3{300, 80, 700}, eng::Vec3{850, 80, 150}}) {
    SCOPED_TRACE(at.x);
    player->SetPosition(at);
    // The minimap follows the big map's arrow as it stood after the frame before.
    RunFrames(1);
    const eng::Vec3 before = player->Position();
    RunFrames(1);
    const eng::Vec3 p = player->Position();
    const eng::Vec2 share{p.x / 1000, p.z / 1000}, shareBefore{before.x / 1000, before.z / 1000};

    // The big map: the picture fills the content, which lies inside the map's frame on the
    // screen, and the arrow stands at the player's share of it.
    eng::Rect content = ScreenRectOf("MapContent"), picture = ScreenRectOf("MapImage"), frame = ScreenRectOf("BigMap");
    EXPECT_NEAR(picture.x, content.x, 0.5f);
    EXPECT_NEAR(picture.y, content.y, 0.5f);
    EXPECT_NEAR(picture.width, content.width, 0.5f);
    EXPECT_GE(content.x, frame.x);
    EXPECT_GE(content.y, frame.y);
    EXPECT_LE(content.x + content.width, frame.x + frame.width + 0.5f);
    EXPECT_LE(content.y + content.height, frame.y + frame.height + 0.5f);
    EXPECT_GE(frame.x, 0);
    EXPECT_LE(frame.y + frame.height, static_cast<float>(engine().ScreenHeight()));
    eng::Vec2 arrow = ScreenRectOf("m_playerArrow_big").Center(), expected = At(content, share);
    EXPECT_NEAR(arrow.x, expected.x, 1);
    EXPECT_NEAR(arrow.y, expected.y, 1);

    // The minimap: its copy of the map is slid so that the player's share of it lies at the
    // window's centre, and the copy covers the whole window.
    eng::Rect window = ScreenRectOf("MiniMap"), copy = ScreenRectOf("m_imgMap");
    eng::Vec2 mark = At(copy, shareBefore), centre = window.Center();
    EXPECT_NEAR(mark.x, centre.x, 1);
    EXPECT_NEAR(mark.y, centre.y, 1);
    if (at.x == 500) {
      EXPECT_LE(copy.x, window.x);
      EXPECT_LE(copy.y, window.y);
      EXPECT_GE(copy.x + copy.width, window.x + window.width);
      EXPECT_GE(copy.y + copy.height, window.y + window.height);
    }
  }
}

}  // namespace
}  // namespace lc::test
