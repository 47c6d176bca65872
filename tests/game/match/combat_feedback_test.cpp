// The fight as the HUD shows it, in the real match after the landing: markers on the
// crosshair for the player's hits and kills, the kill feed with the enemy's name, the
// direction indicator towards whoever hurt the player, the vignette and the health figure,
// the crosshair's gap, the zone's banner through the countdown and the shrink, and the
// compass's marks.
#include <cmath>
#include <map>

#include "KitAIController.h"
#include "KitAIMotor.h"
#include "KitHUD.h"
#include "descent_fixture.h"
#include "match/CircleManager.h"
#include "match/CombatFeedback.h"
#include "match/CompassMarks.h"
#include "match/DetectionRotate.h"
#include "match/ZoneBanner.h"

namespace lc::test {
namespace {

class CombatFeedbackTest : public DescentTest {
 protected:
  // Plays the descent through to the landing, since the weapon is needed ready in hand. A failed
  // ASSERT here keeps the test body from running, so tests can use both pointers without checking
  // them.
  void SetUp() override {
    Jump();
    ASSERT_TRUE(RunUntilLog("不在空中"));
    RunFrames(3);
    feedback = engine().FindObjectsOfType<CombatFeedback>().front();
    weapon = feedback->weapon.Get();
    ASSERT_TRUE(weapon && weapon->Ready());
  }

  // A spawned enemy, standing still `metres` ahead of the player (its mind switched off).
  kit::KitAIMotor& EnemyAhead(float metres) {
    // The search skips enemies whose controller is off, so one placed by an earlier call is not
    // handed out again.
    kit::KitAIMotor* found = nullptr;
    EXPECT_TRUE(RunUntil([&] {
      for (auto* ai : engine().FindObjectsOfType<kit::KitAIMotor>())
        if (ai->faction == kit::KitFaction::Enemy && !ai->isDead && !ai->displayName.empty() &&
            ai->GetComponent<kit::KitAIController>()->Enabled()) {
          found = ai;
          return true;
        }
      return false;
    }));
    found->GetComponent<kit::KitAIController>()->SetEnabled(false);
    eng::Vec3 ahead = player->Forward();
    // Flattening the direction before it is normalized keeps the full distance on the ground, even
    // when the player looks up or down.
    ahead.y = 0;
    found->GetTransform().SetPosition(player->Position() + glm::normalize(ahead) * metres);
    RunFrames(2);
    return *found;
  }
  // One round from the player's chest towards the point, then one frame.
  void FireAt(eng::Vec3 target) {
    // Waiting a little over the fire interval keeps the weapon from refusing the round as too
    // early.
    RunSeconds(weapon->Data().fireInterval + 0.01);
    eng::Vec3 from = player->Position() + eng::Vec3(0, 1.4f, 0);
    ASSERT_TRUE(weapon->Fire(*motor, from, glm::normalize(target - from), 0).fired);
    // A single frame lets the HUD take in the hit while its brief markers are still up.
    RunFrames(1);
  }
  void Kill(kit::KitAIMotor& enemy) {
    // Aims one unit above the enemy's origin and stops at the fatal round, so the caller looks at
    // the HUD one frame after the death. The limit of 20 rounds ends the loop if the shots do not
    // kill.
    for (int i = 0; i < 20 && !enemy.isDead; ++i) FireAt(enemy.GetTransform().Position() + eng::Vec3(0, 1, 0));
    ASSERT_TRUE(enemy.isDead);
  }
  std::string FeedLine(int i) { return feedback->feedLines[i]->text; }

  CombatFeedback* feedback = nullptr;
  kit::KitWeapon* weapon = nullptr;
};

TEST_F(CombatFeedbackTest, AHitMarksTheCrosshairAMissDoesNotAndAKillHasItsOwnMark) {
  ASSERT_TRUE(feedback->crosshair->ActiveSelf()) << "the crosshair shows with the fire button";
  FireAt(player->Position() + eng::Vec3(0, 80, 0));  // into the sky
  EXPECT_FALSE(feedback->hitMarker->ActiveSelf());
  EXPECT_FALSE(feedback->killMarker->ActiveSelf());

  kit::KitAIMotor& enemy = EnemyAhead(6);
  FireAt(enemy.GetTransform().Position() + eng::Vec3(0, 1, 0));
  // Proves the round really cost health, so a missing marker would be the HUD's doing and not a
  // miss.
  ASSERT_LT(enemy.currentHealth, enemy.maxHealth);
  EXPECT_TRUE(feedback->hitMarker->ActiveSelf());
  EXPECT_FALSE(feedback->killMarker->ActiveSelf());
  RunSeconds(0.4);
  EXPECT_FALSE(feedback->hitMarker->ActiveSelf()) << "a hit marker is brief";

  Kill(enemy);
  EXPECT_TRUE(feedback->killMarker->ActiveSelf());
  // The rounds before the fatal one can light the hit marker, so the kill has to replace it and
  // not just add its own.
  EXPECT_FALSE(feedback->hitMarker->ActiveSelf());
  RunSeconds(0.8);
  EXPECT_FALSE(feedback->killMarker->ActiveSelf());
}

TEST_F(CombatFeedbackTest, TheFeedNamesEachKillNewestOnTopAndLetsThemGo) {
  EXPECT_EQ(FeedLine(0), "");
  kit::KitAIMotor& first = EnemyAhead(6);
  // The name is copied because the enemy may be gone by the time the feed is read again.
  std::string firstName = first.displayName;
  Kill(first);
  EXPECT_EQ(FeedLine(0), "你击败了 " + firstName);
  EXPECT_TRUE(Find("dete_obj1/KillNotice0")) << "the feed is in the landing object, shown";

  // Spaces the two kills at least a second apart, so that the notices run out at different
  // moments.
  RunSeconds(1);
  kit::KitAIMotor& second = EnemyAhead(6);
  std::string secondName = second.displayName;  // the dead are removed after a while
  ASSERT_NE(secondName, firstName) << "each enemy has a name of its own";
  Kill(second);
  EXPECT_EQ(FeedLine(0), "你击败了 " + secondName);
  EXPECT_EQ(FeedLine(1), "你击败了 " + firstName);

  // The older notice goes first, then the newer; the lines are empty again.
  RunSeconds(3.9);
  // The second notice is 3.9 seconds old here and the first at least 4.9, so a notice's life must
  // fall between the two. After another 1.5 seconds the second has gone as well.
  EXPECT_EQ(FeedLine(0), "你击败了 " + secondName);
  EXPECT_EQ(FeedLine(1), "");
  RunSeconds(1.5);
  EXPECT_EQ(FeedLine(0), "");
}

// Hits the player from four sides in turn and reads where the mark lands on its ring. Up on the
// ring stands for ahead in the view, right for right.
TEST_F(CombatFeedbackTest, TheIndicatorPointsTowardsWhoeverHurtThePlayer) {
  kit::KitAIMotor& enemy = EnemyAhead(10);
  eng::RectTransform& mark = feedback->damageIndicator.Checked();
  eng::Transform& view = feedback->viewCamera.Checked();
  struct Case {
    const char* where;
    float right, ahead;   // the enemy's place in the view's own ground frame, metres
    float x, y;           // the expected signs of the mark's place on its ring (0: near 0)
  };
  const Case cases[] = {
      {"ahead", 0, 15, 0, 1}, {"to the right", 15, 0, 1, 0}, {"behind", 0, -15, 0, -1}, {"to the left", -15, 0, -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    eng::Vec3 fwd = view.Forward(), right = view.Right();
    // Dropping the height from both axes gives the view's ground frame, so the camera's pitch does
    // not shift the enemy's place.
    fwd.y = right.y = 0;
    eng::Vec3 at = view.Position() + glm::normalize(right) * c.right + glm::normalize(fwd) * c.ahead;
    // The enemy is placed around the camera, not the player, but at the player's height.
    enemy.GetTransform().SetPosition({at.x, player->Position().y, at.z});
    kit::KitDamage d;
    d.damageValue = 1;
    d.damageType = "Bullet";
    // The sender gives the mark its direction. The zone's damage further down sets none, and no
    // mark appears.
    d.sender = &enemy.Object();
    motor->TakeDamage(d);
    RunFrames(1);
    ASSERT_TRUE(mark.Object().ActiveSelf());
    eng::Vec2 p = mark.AnchoredPosition();
    EXPECT_NEAR(glm::length(p), CombatFeedback::kIndicatorRadius, 1);
    // An axis expected near zero may stray by a fifth of the radius. Otherwise the product with
    // the sign must pass 0.8 of it: for the left, a reading of -R times -1 gives R.
    for (auto [got, want] : {std::pair{p.x, c.x}, std::pair{p.y, c.y}}) {
      if (want == 0) EXPECT_NEAR(got, 0, CombatFeedback::kIndicatorRadius * 0.2f);
      else EXPECT_GT(got * want, CombatFeedback::kIndicatorRadius * 0.8f);
    }
  }
  // The earlier mark has to run out first, or it could be taken for one raised by the zone.
  RunSeconds(CombatFeedback::kIndicatorSeconds + 0.1);
  EXPECT_FALSE(mark.Object().ActiveSelf());

  // The zone's damage comes from nowhere: no mark.
  kit::KitDamage zone;
  zone.damageValue = 1;
  motor->TakeDamage(zone);
  RunFrames(1);
  EXPECT_FALSE(mark.Object().ActiveSelf());
}

// Two effects share one image: a short flash for each hit and a lasting tint that grows as health
// falls. Reading the alpha at one frame and again after a second tells them apart.
TEST_F(CombatFeedbackTest, TheVignetteDeepensAsHealthFallsAndTheFigureFollows) {
  auto* flash = Find("PlayerCanvas/DamageFlash")->GetComponent<eng::Image>();
  ASSERT_TRUE(flash->picture) << "drawn as a vignette, not a full wash";
  RunSeconds(1);
  float last = flash->color.a;
  EXPECT_LT(last, 0.01f) << "no vignette at full health";
  EXPECT_EQ(Find("health_value")->GetComponent<eng::Text>()->text, "100");
  for (float health : {70.0f, 40.0f, 10.0f, 0.5f}) {
    SCOPED_TRACE(health);
    kit::KitDamage d;
    // Worked out from the current health so that each hit lands on the listed value: 100 to 70
    // takes 30, and 10 to 0.5 takes 9.5.
    d.damageValue = motor->currentHealth - health;
    d.damageType = "Fall";
    motor->TakeDamage(d);
    RunFrames(1);
    EXPECT_GT(flash->color.a, 0.8f) << "the flash of the hit itself";
    RunSeconds(1);
    EXPECT_GT(flash->color.a, last + 0.05f) << "deeper than at more health";
    last = flash->color.a;
    // A player alive with 0.5 health must not read as 0, so the figure shows 1.
    std::string shown = health < 1 ? "1" : std::to_string(static_cast<int>(health));
    EXPECT_EQ(Find("health_value")->GetComponent<eng::Text>()->text, shown);
  }
  EXPECT_GT(last, 0.6f);
}

// Fire and walking each widen the gap, and the test waits for it to settle between them so that
// one cause does not hide the other.
TEST_F(CombatFeedbackTest, TheCrosshairOpensWithFireAndMovementAndClosesAtRest) {
  RunSeconds(1);
  const float rest = feedback->Gap();
  EXPECT_NEAR(rest, CombatFeedback::kBaseGap, 1);
  // The rounds go well above the ground ahead. Each one waits out the fire interval, so the
  // widening has to survive those waits.
  for (int i = 0; i < 3; ++i) FireAt(player->Position() + player->Forward() * 30.0f + eng::Vec3(0, 20, 0));
  EXPECT_GT(feedback->Gap(), rest + 8);
  eng::Vec2 up = feedback->crosshairBars[0]->AnchoredPosition();
  // The bar is placed by its middle, so half its length is added to put its inner end at the gap:
  // a gap of 10 and a length of 8 give 14.
  EXPECT_NEAR(up.y, feedback->Gap() + feedback->barLength / 2, 0.01f) << "the bars stand at the gap";
  RunSeconds(1.5);
  EXPECT_NEAR(feedback->Gap(), rest, 0.5f);

  engine().GetInput().SetKey("W", true);
  RunSeconds(1);
  EXPECT_GT(feedback->Gap(), rest + 5) << "walking opens it";
  engine().GetInput().SetKey("W", false);
  RunSeconds(1.5);
  EXPECT_NEAR(feedback->Gap(), rest, 1);

  ASSERT_TRUE(Tap("map_btn"));
  EXPECT_FALSE(feedback->crosshair->ActiveSelf()) << "hidden under the big map";
  ASSERT_TRUE(Tap("map_btn"));
  EXPECT_TRUE(feedback->crosshair->ActiveSelf());
}

TEST_F(CombatFeedbackTest, TheBannerShowsTheCountdownThenTheShrink) {
  auto* banner = Find("MapCanvas/tip_text")->GetComponent<ZoneBanner>();
  ASSERT_TRUE(banner);
  EXPECT_EQ(banner->Showing(), ZoneBanner::Show::Countdown);
  EXPECT_GT(banner->bar->color.a, 0.3f);
  EXPECT_EQ(banner->notice->text, "");
  // 40 * 60 frames of 1/60 s allow 40 seconds for the countdown.
  ASSERT_TRUE(RunUntil([&] { return CircleManager::Instance->can_move; }, 40 * 60));
  // One more frame lets the banner see the flag that has just changed.
  RunFrames(1);
  EXPECT_EQ(Find("MapCanvas/tip_text")->GetComponent<eng::Text>()->text, "") << "the zone's own text is as it writes it";
  EXPECT_EQ(banner->Showing(), ZoneBanner::Show::Shrinking);
  EXPECT_EQ(banner->notice->text, ZoneBanner::kShrinking);
  EXPECT_GT(banner->bar->color.a, 0.3f);
}

// The compass's marks for a reference heading of 80 degrees: east 10 degrees right of the
// centre, north 80 left, south-east 55 right, nothing beyond 100 either way; the heading
// under the strip. Turning to 350 brings north in from the right, across the wrap.
TEST_F(CombatFeedbackTest, TheCompassMarksSitAtTheirHeadingsFromTheCentre) {
  // A separate object stands in as the heading's source, so the test can set exact angles without
  // turning the player.
  auto& reference = engine().CreateObject("Heading");
  DetectionRotate::SetDetectionObject(&reference);
  // Collects just the active marks, keyed by caption, so a mark beyond the strip is missing from
  // the map.
  auto marksAt = [&](float heading) {
    reference.GetTransform().SetEulerAngles({0, heading, 0});
    RunFrames(1);
    std::map<std::string, float> at;
    for (auto& m : Find("Compass")->GetComponent<CompassMarks>()->marks)
      if (m->Object().ActiveSelf()) at[m->Find("Label")->Object().GetComponent<eng::Text>()->text] = m->AnchoredPosition().x;
    return at;
  };
  std::map<std::string, float> at = marksAt(80);
  EXPECT_EQ(Find("CompassHeading")->GetComponent<eng::Text>()->text, "80°");
  // East is 90, and 90 - 80 = 10 degrees to the right. The others follow the same way: 0 - 80 =
  // -80, 135 - 80 = 55 and 60 - 80 = -20.
  EXPECT_NEAR(at["E"], 10 * CompassMarks::kUnitsPerDegree, 0.01f);
  EXPECT_NEAR(at["N"], -80 * CompassMarks::kUnitsPerDegree, 0.01f);
  EXPECT_NEAR(at["SE"], 55 * CompassMarks::kUnitsPerDegree, 0.01f);
  EXPECT_NEAR(at["60"], -20 * CompassMarks::kUnitsPerDegree, 0.01f);
  // Uses count because operator[] would add the missing caption with a zero, which would then pass
  // as a mark at the centre.
  EXPECT_FALSE(at.count("S")) << "180 is 100 degrees off: beyond the strip";
  // North-west is 315 - 80 = 235, or -125 the short way round, also out of view.
  EXPECT_FALSE(at.count("NW"));
  for (auto& [caption, x] : at) EXPECT_LE(std::abs(x), CompassMarks::kHalfSpan * CompassMarks::kUnitsPerDegree) << caption;

  at = marksAt(350);
  EXPECT_EQ(Find("CompassHeading")->GetComponent<eng::Text>()->text, "350°");
  // Across the wrap, north counts as 360 - 350 = 10, north-east as 45 + 360 - 350 = 55 and
  // north-west as 315 - 350 = -35.
  EXPECT_NEAR(at["N"], 10 * CompassMarks::kUnitsPerDegree, 0.01f);
  EXPECT_NEAR(at["NE"], 55 * CompassMarks::kUnitsPerDegree, 0.01f);
  EXPECT_NEAR(at["NW"], -35 * CompassMarks::kUnitsPerDegree, 0.01f);
}

}  // namespace
}  // namespace lc::test
