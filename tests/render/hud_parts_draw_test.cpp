// Parts of the HUD and the screens as drawn: the minimap shows the island and the compass its
// marks during the free fall; the inventory strip draws the rifle and its rounds on the
// ground; the zone's wall veils the view beyond it; the armory's attachment items each show
// their attachment's picture.
#include <algorithm>
#include <cmath>
#include <set>

#include "armory_guns.h"
#include "match/CircleManager.h"
#include "match/PlaneController.h"
#include "match/QaStage.h"
#include "shell/DataItem.h"
#include "window_fixture.h"

namespace lc::test {
namespace {

class HudPartsDrawTest : public WindowTest {
 protected:
  void SetUp() override { WithContent(); }
  // Pixels in the box of the active object at `path` that are neither near black nor the
  // given background colour: what is drawn there.
  int Drawn(const render::Image& shot, const std::string& path, eng::Color colour, float tolerance) {
    Box b = BoxOf(path);
    return render::CountColor(shot, b.x, b.y, b.width, b.height, colour, tolerance);
  }
  int Area(const std::string& path) {
    Box b = BoxOf(path);
    return b.width * b.height;
  }
  void StartTheMatch() {
    engine().LoadScene(2);
    RunFrames(1);
    engine().Find("PlaneDirector")->GetComponent<PlaneController>()->StartFreefall();
  }
};

TEST_F(HudPartsDrawTest, TheFreeFallShowsTheIslandOnTheMinimapAndTheHeadingOnTheCompass) {
  ASSERT_TRUE(Open());
  StartTheMatch();
  RunFrames(40);
  ASSERT_FALSE(DataItem::Instance->isGameStart) << "still in the air";
  render::Image shot = Shot();
  // The island's picture: far more of the window than the black of an empty box is sea or land.
  const int area = Area("MiniMap");
  const int black = Drawn(shot, "MiniMap", {0, 0, 0, 1}, 0.1f);
  EXPECT_LT(black, area / 10) << "the minimap is a black box";
  EXPECT_GT(Drawn(shot, "MiniMap", {0.25f, 0.5f, 0.6f, 1}, 0.25f) + Drawn(shot, "MiniMap", {0.4f, 0.55f, 0.25f, 1}, 0.2f),
            area / 3)
      << "no sea or land on the minimap";
  // The compass's letters and numbers: white strokes in its strip.
  EXPECT_GT(Drawn(shot, "Compass", {1, 1, 1, 1}, 0.2f), 60) << "the compass strip is empty";
}

TEST_F(HudPartsDrawTest, OnTheGroundTheInventoryStripDrawsTheRifleAndItsRounds) {
  StartTheMatch();
  ASSERT_TRUE(RunUntil([&] { return LogContains("不在空中"); }, 6000));  // headless, quicker
  ASSERT_TRUE(Open());
  RunFrames(3);
  render::Image shot = Shot();
  // The gun in the cards' light grey, the cartridges in brass, the number in white.
  EXPECT_GT(Drawn(shot, "WeaponSlot/Picture", {0.86f, 0.88f, 0.9f, 1}, 0.12f), Area("WeaponSlot/Picture") / 20)
      << "no gun drawn in the weapon's slot";
  EXPECT_GT(Drawn(shot, "AmmoSlot/Picture", {0.86f, 0.68f, 0.3f, 1}, 0.15f), Area("AmmoSlot/Picture") / 10)
      << "no cartridges drawn";
  EXPECT_GT(Drawn(shot, "AmmoSlot/Count", {1, 1, 1, 1}, 0.25f), 10) << "no number of rounds drawn";
}

// The zone's wall as it closes in, 30 m ahead: a veil over the view beyond it. The same view
// with the wall taken away differs over much of the picture's middle band.
TEST_F(HudPartsDrawTest, TheZonesWallVeilsTheViewBeyondIt) {
  constexpr float kVeil = 0.06f;  // the old wall (a sixteenth of its alpha) veiled nothing this much
  StartTheMatch();
  ASSERT_TRUE(RunUntil([&] { return LogContains("不在空中"); }, 6000));
  ASSERT_TRUE(RunUntil([] { return CircleManager::Instance && CircleManager::Instance->can_move; }, 40 * 60));
  engine().FindAnyByName("Player")->GetComponent<QaStage>()->StandAt("500 145 180");
  RunFrames(60);
  ASSERT_TRUE(Open());
  RunFrames(2);
  render::Image with = Shot();
  CircleManager::Instance->SetEnabled(false);
  engine().FindAnyByName("ZoneWall")->SetActive(false);
  RunFrames(1);
  render::Image without = Shot();
  int differ = 0, all = 0;
  for (int y = kHeight / 4; y < kHeight / 2; y += 2)
    for (int x = kWidth / 4; x < kWidth * 3 / 4; x += 2, ++all) {
      eng::Color a = with.At(x, y), b = without.At(x, y);
      if (b.r - a.r > kVeil) ++differ;  // the cyan takes red out of the haze
    }
  EXPECT_GT(differ, all / 3) << differ << " of " << all << " pixels veiled";
}

// Every attachment the first weapon accepts in its first slot shows its picture, not a box.
TEST_F(HudPartsDrawTest, TheArmorysAttachmentItemsShowTheirPictures) {
  ASSERT_TRUE(Open());
  engine().LoadScene(3);
  RunFrames(5);
  render::Image shot = Shot();
  int items = 0;
  for (const char* name : {"sight_2x", "sight_3x"}) {
    SCOPED_TRACE(name);
    const std::string path = std::string(name) + "/Image";
    eng::SceneObject* image = Find(path);
    ASSERT_TRUE(image) << "the first weapon takes this sight";
    auto picture = image->GetComponent<eng::Image>()->picture;
    ASSERT_TRUE(picture && picture->texture);
    EXPECT_EQ(picture->texture->name, "AttachmentPicture");
    EXPECT_GT(Drawn(shot, path, {0.86f, 0.88f, 0.9f, 1}, 0.12f), Area(path) / 15) << "no attachment drawn";
    ++items;
  }
  EXPECT_EQ(items, 2);
}

// Each kind of attachment is a picture of its own: opaque enough to read, no two alike.
TEST(AttachmentPictureTest, EveryKindHasAPictureOfItsOwn) {
  std::set<std::vector<uint8_t>> seen;
  for (int id = static_cast<int>(EquipType::sight_2x); id <= static_cast<int>(EquipType::woba); ++id) {
    SCOPED_TRACE(id);
    auto picture = content::AttachmentPicture(static_cast<EquipType>(id));
    ASSERT_TRUE(picture && picture->texture);
    const eng::Texture& t = *picture->texture;
    std::vector<uint8_t> alphas;
    int opaque = 0;
    for (int y = 0; y < t.Height(); ++y)
      for (int x = 0; x < t.Width(); ++x) {
        eng::Color c = t.GetPixel(x, y);
        alphas.push_back(static_cast<uint8_t>(c.a * 255));
        alphas.push_back(static_cast<uint8_t>(c.r * 255));
        if (c.a > 0.9f) ++opaque;
      }
    EXPECT_GT(opaque, t.Width() * t.Height() / 12) << "too little drawn to read";
    EXPECT_LT(opaque, t.Width() * t.Height() * 3 / 4) << "a filled box, not an attachment";
    EXPECT_TRUE(seen.insert(alphas).second) << "the same picture as another kind";
  }
}

}  // namespace
}  // namespace lc::test
