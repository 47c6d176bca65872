// The shrinking safe zone: countdown, shrink, centre slide, reset circle, damage rule and the
// full-map material.
#include <glm/geometric.hpp>

#include "zone_fixture.h"

namespace zonetest {
namespace {

const std::string kThirty = "距离缩圈时间：30秒";

TEST(CircleDataTest, DirectionTowardsTheTarget) {
  struct Case {
    Vec2 big, small, dir;
  };
  for (Case c : {Case{{0, 0}, {0, -10}, {0, -1}}, Case{{0, 0}, {-10, 0}, {-1, 0}}, Case{{3, 4}, {3, 4}, {0, 0}},
                 Case{{0, 0}, {3, 4}, {0.6f, 0.8f}}}) {
    CircleData d;
    d.bigPos = c.big;
    d.smallPos = c.small;
    d.GetAngle();
    EXPECT_NEAR(d.cos, c.dir.x, 1e-6f);
    EXPECT_NEAR(d.sin, c.dir.y, 1e-6f);
  }
  CircleData d;
  d.bigR = 300;
  d.smallR = 100;
  d.time = 10;
  EXPECT_FLOAT_EQ(d.Speed(), 20);
  EXPECT_FLOAT_EQ(d.speed, 20);
}

TEST_F(ZoneTest, NothingHappensBeforeTheMatchStarts) {
  Build();
  RunFor(5);
  EXPECT_EQ(tipText->text, "");
  EXPECT_FALSE(Find("ZoneWall") != nullptr);  // inactive objects are not found by path
  EXPECT_FALSE(zone->Hurts({0, 0, 0}));
  EXPECT_FLOAT_EQ(Mat().GetFloat("_BigRSquare"), 300000);
  EXPECT_FLOAT_EQ(Mat().GetFloat("_SmallR"), 1000);
  EXPECT_EQ(Mat().GetVector("_Center"), Vec4(0));
  EXPECT_FALSE(zone->AIInit);
}

TEST_F(ZoneTest, CountdownThenShrinkThenTheFixedCircle) {
  Build();
  RunFor(7);  // the countdown counts from the start, not from the scene load
  StartMatch();
  EXPECT_EQ(tipText->text, kThirty);
  RunFor(0.4);
  EXPECT_EQ(tipText->text, kThirty);
  RunFor(29.2);
  EXPECT_EQ(tipText->text, "距离缩圈时间：0秒");
  // The material keeps its start values until the first shrinking frame.
  EXPECT_FLOAT_EQ(Mat().GetFloat("_BigRSquare"), 300000);
  EXPECT_FLOAT_EQ(Zone().bigR, 300);

  // Paused, the countdown holds.
  match->gameSpeed = 0;
  RunFor(5);
  EXPECT_EQ(tipText->text, "距离缩圈时间：0秒");
  match->gameSpeed = 1;
  RunFor(0.5);
  EXPECT_TRUE(zone->can_move);
  EXPECT_EQ(tipText->text, "");
  ASSERT_NE(Find("ZoneWall"), nullptr);
  float r = Zone().bigR;
  EXPECT_LT(r, 300);
  EXPECT_GT(r, 280);
  Transform& wall = Find("ZoneWall")->GetTransform();
  EXPECT_FLOAT_EQ(wall.LocalScale().x, 2 * r);
  EXPECT_FLOAT_EQ(wall.LocalScale().y, 1);
  EXPECT_FLOAT_EQ(Mat().GetFloat("_BigRSquare"), (0.7f * r) * (0.7f * r));
  EXPECT_FLOAT_EQ(Mat().GetFloat("_SmallR"), 70);
  EXPECT_EQ(Mat().GetVector("_CenterSmall"), Vec4(500, 490, 0, 0));

  // Paused, the shrink holds too (from the frame after the pause).
  match->gameSpeed = 0;
  RunFrames(1);
  r = Zone().bigR;
  RunFor(2);
  EXPECT_FLOAT_EQ(Zone().bigR, r);
  match->gameSpeed = 1;

  // 60 s into the shrink the fixed circle replaces the scene's.
  RunFor(59.4);  // paused frames do not count: T + 89.5 of game time
  EXPECT_LT(Zone().bigR, 101);
  EXPECT_EQ(Zone().smallPos, Vec2(500, 490));
  RunFor(1);
  EXPECT_NEAR(Zone().bigR, 300, 20);
  EXPECT_NEAR(Zone().bigPos.x, 40, 0.1f);
  EXPECT_FLOAT_EQ(Zone().smallR, 100);
  EXPECT_EQ(Zone().smallPos, Vec2(50, 60));
  EXPECT_TRUE(zone->can_move);
  EXPECT_EQ(tipText->text, "");
}

TEST_F(ZoneTest, TheCentreSlidesOnceTheEdgeWouldCutTheTarget) {
  Build();  // radii 300 and 100, centres 10 apart
  StartMatch();
  RunFor(30);
  bool moved = false;
  for (int i = 0; i < 60 * 40 && Zone().bigR > 102; ++i) {
    RunFrames(1);
    if (Zone().bigR > 110.01f) {
      ASSERT_EQ(Zone().bigPos, Vec2(500, 500)) << "radius " << Zone().bigR;
    } else if (Zone().bigPos != Vec2(500, 500)) {
      moved = true;
      // Within one frame's step of 100: the frame that crosses does not move the centre yet.
      EXPECT_NEAR(Zone().bigR - glm::length(Zone().bigPos - Zone().smallPos), 100, 0.02f);
    }
  }
  EXPECT_TRUE(moved);
  EXPECT_EQ(Zone().bigPos.x, 500);  // straight towards the target
}

TEST_F(ZoneTest, AfterTheResetTheCentreHeadsForTheNewTarget) {
  data.smallPos = {450, 520};  // the scene's direction points elsewhere
  Build();
  StartMatch();
  RunFor(90.2);
  ASSERT_NEAR(Zone().bigR, 300, 10);
  ASSERT_EQ(Zone().smallPos, Vec2(50, 60));
  EXPECT_FLOAT_EQ(Zone().cos, 1);
  EXPECT_FLOAT_EQ(Zone().sin, 0);
  RunFor(40);
  EXPECT_LT(Zone().bigR, 110);
  EXPECT_GT(Zone().bigPos.x, 40);
  EXPECT_FLOAT_EQ(Zone().bigPos.y, 60);
  // The target circle stays inside the zone.
  EXPECT_NEAR(Zone().bigR - glm::length(Zone().bigPos - Zone().smallPos), 100, 0.02f);
}

TEST_F(ZoneTest, ATimeOfZeroOrLessIsRejectedForTheDefault) {
  for (float bad : {0.0f, -5.0f}) {
    SCOPED_TRACE(bad);
    Restart();
    data.time = bad;
    size_t from = Mark();
    Build();
    EXPECT_TRUE(HasLog("is not above zero; the default 10 s is used", from));
    EXPECT_FLOAT_EQ(Zone().time, 10);
    StartMatch();
    RunFor(31);
    EXPECT_GT(Zone().bigR, 250);  // a finite shrink, not the whole zone at once
    EXPECT_TRUE(zone->can_move);
  }
}

TEST_F(ZoneTest, OutsideIsStrictlyBeyondTheRadius) {
  Build();
  EXPECT_FALSE(zone->Hurts({900, 0, 500}));  // before the start nothing hurts
  StartMatch();
  EXPECT_FALSE(zone->Hurts({800, 50, 500}));  // exactly on the edge, whatever the height
  EXPECT_FALSE(zone->Hurts({500, 0, 200}));
  EXPECT_TRUE(zone->Hurts({800.01f, 0, 500}));
  EXPECT_TRUE(zone->Hurts({500, 0, 199.9f}));
  EXPECT_FALSE(zone->Hurts({500, 0, 500}));
}

TEST_F(ZoneTest, AMissingCountdownTextFailsTheStepNotTheGame) {
  Build();
  zone->tip_text.Reset();
  StartMatch();
  EXPECT_TRUE(HasLog("missing object"));
  RunFor(1);
  EXPECT_TRUE(zone->AIInit);  // the steps before the text still ran
}

}  // namespace
}  // namespace zonetest
