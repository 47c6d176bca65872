// The fight's feedback as drawn: a hit marker on the crosshair in the frame after one of the
// player's rounds hurts an enemy, none after a round into the sky; the red vignette at the
// edges, clear in the middle, deepening as health falls.
#include "KitAIController.h"
#include "KitMotor.h"
#include "KitWeapon.h"
#include "match/CombatFeedback.h"
#include "match/PlaneController.h"
#include "shell/DataItem.h"
#include "window_fixture.h"

namespace lc::test {
namespace {

class FeedbackDrawTest : public WindowTest {
 protected:
  void SetUp() override {
    WithContent();
    engine().LoadScene(2);
    RunFrames(1);
    engine().Find("PlaneDirector")->GetComponent<PlaneController>()->StartFreefall();
    // The descent runs headless (quicker), then the window opens.
    ASSERT_TRUE(RunUntil([] { return DataItem::Instance && DataItem::Instance->isGameStart; }, 6000));
    ASSERT_TRUE(RunUntil([&] { return LogContains("不在空中"); }, 3000));
    ASSERT_TRUE(Open());
    RunFrames(3);
    me = engine().FindAnyByName("Player")->GetComponent<kit::KitMotor>();
    feedback = engine().FindObjectsOfType<CombatFeedback>().front();
    weapon = feedback->weapon.Get();
    ASSERT_TRUE(weapon);
  }
  // A round from the player's chest towards `target`, drawn in the frame after.
  void FireAt(eng::Vec3 target) {
    RunSeconds(weapon->Data().fireInterval + 0.01);
    eng::Vec3 from = me->GetTransform().Position() + eng::Vec3(0, 1.4f, 0);
    ASSERT_TRUE(weapon->Fire(*me, from, glm::normalize(target - from), 0).fired);
    RunFrames(1);
  }
  // White pixels on the hit marker's diagonals, clear of the crosshair's bars and dot.
  int MarkerPixels(const render::Image& shot) {
    Box b = BoxOf("Crosshair");
    int cx = b.x + b.width / 2, cy = b.y + b.height / 2, bright = 0;
    for (int d = 4; d <= 8; ++d)
      for (int sx : {-1, 1})
        for (int sy : {-1, 1}) {
          // The pixel whose centre lies d + 0.5 from the centre's corner, either way.
          eng::Color c = shot.At(sx > 0 ? cx + d : cx - d - 1, sy > 0 ? cy + d : cy - d - 1);
          if (c.r > 0.9f && c.g > 0.9f && c.b > 0.9f) ++bright;
        }
    return bright;
  }
  kit::KitMotor* me = nullptr;
  CombatFeedback* feedback = nullptr;
  kit::KitWeapon* weapon = nullptr;
};

TEST_F(FeedbackDrawTest, AHitShowsTheMarkerAndAMissDoesNot) {
  FireAt(me->GetTransform().Position() + eng::Vec3(0, 60, 0));
  EXPECT_LE(MarkerPixels(Shot()), 2);

  // An enemy standing still a few metres ahead.
  eng::ObjectRef enemy = engine().Instantiate("Prefabs/AI_Enemy");
  eng::Vec3 ahead = me->GetTransform().Position() + me->GetTransform().Forward() * 6.0f;
  enemy->GetTransform().SetPosition(ahead);
  enemy->GetComponent<kit::KitAIController>()->SetEnabled(false);
  RunFrames(2);
  int hitsBefore = weapon->hits;
  FireAt(ahead + eng::Vec3(0, 1, 0));
  ASSERT_EQ(weapon->hits, hitsBefore + 1);
  EXPECT_GE(MarkerPixels(Shot()), 12);
  // A quarter of a second later it is gone.
  RunSeconds(0.4);
  EXPECT_LE(MarkerPixels(Shot()), 2);
}

TEST_F(FeedbackDrawTest, TheVignetteDeepensAtTheEdgesAsHealthFalls) {
  auto redness = [](eng::Color c) { return c.r - (c.g + c.b) / 2; };
  const int cornerX = 3, cornerY = kHeight - 3, midX = kWidth / 2 - 150, midY = kHeight / 2 - 100;
  render::Image full = Shot();
  kit::KitDamage d;
  d.damageValue = 80;
  d.damageType = "Fall";
  me->TakeDamage(d);
  RunSeconds(1);  // the flash is over; the low-health vignette stays
  render::Image low = Shot();
  // The corner turned red; the middle of the view did not.
  EXPECT_GT(redness(low.At(cornerX, cornerY)) - redness(full.At(cornerX, cornerY)), 0.2f);
  EXPECT_LT(std::abs(redness(low.At(midX, midY)) - redness(full.At(midX, midY))), 0.05f);
}

}  // namespace
}  // namespace lc::test
