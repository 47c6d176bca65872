// Transforms: axes, Euler angles, re-parenting and degenerate cases.
#include <gtest/gtest.h>

#include <cmath>

#include "fixture.h"

using namespace eng;

namespace {

class TransformTest : public lc::test::EngineTest {};

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(TransformTest, AxesFollowYUpZForwardXRight) {
  // Unity-style left-handed axes: an unrotated object looks along +z, and angles are degrees about
  // x, y and z.
  auto& t = engine().CreateObject("t").GetTransform();
  ExpectNear(t.Forward(), {0, 0, 1});
  t.SetEulerAngles({0, 90, 0});
  ExpectNear(t.Forward(), {1, 0, 0});  // turning right about y
  t.SetEulerAngles({90, 0, 0});
  ExpectNear(t.Forward(), {0, -1, 0});  // positive pitch looks down
}

TEST_F(TransformTest, EulerAnglesReadBackIn0To360) {
  auto& t = engine().CreateObject("t").GetTransform();
  struct Case {
    Vec3 in, out;
  };
  // Stored angles come back wrapped by whole turns: -90 + 360 = 270, 450 - 360 = 90, -5 + 360 =
  // 355. The looser tolerance of 0.01 degrees allows for rounding on the way through the rotation.
  for (auto c : {Case{{0, -90, 0}, {0, 270, 0}}, Case{{10, 20, 30}, {10, 20, 30}}, Case{{0, 450, 0}, {0, 90, 0}},
                 Case{{-5, 0, 0}, {355, 0, 0}}}) {
    t.SetEulerAngles(c.in);
    ExpectNear(t.EulerAngles(), c.out, 1e-2f);
  }
}

TEST_F(TransformTest, ReparentingKeepsWorldPoseUnlessAsked) {
  auto& p = engine().CreateObject("p").GetTransform();
  p.SetPosition({10, 0, 0});
  p.SetEulerAngles({0, 90, 0});
  p.SetLocalScale({2, 2, 2});
  auto& c = engine().CreateObject("c").GetTransform();
  c.SetPosition({10, 0, 5});
  // SetParent keeps the world pose by default, so the local values must change instead: under a
  // parent scaled by 2 and turned by 90, the local position becomes (-2.5, 0, 0) and the local
  // scale 0.5.
  ASSERT_TRUE(c.SetParent(&p));
  ExpectNear(c.Position(), {10, 0, 5});
  ExpectNear(c.LossyScale(), {1, 1, 1});
  auto& d = engine().CreateObject("d").GetTransform();
  d.SetLocalPosition({1, 0, 0});
  // Passing false keeps the local values, so the world pose moves: (1, 0, 0) times 2 is (2, 0, 0),
  // turned to (0, 0, -2), plus the parent's (10, 0, 0).
  d.SetParent(&p, false);
  ExpectNear(d.LocalPosition(), {1, 0, 0});
  ExpectNear(d.Position(), {10, 0, -2});  // local x turned to -z, times the scale
}

TEST_F(TransformTest, ReparentingRefusesACycle) {
  auto& a = engine().CreateObject("a").GetTransform();
  auto& b = engine().CreateObject("b", &a).GetTransform();
  // b already hangs below a, so either call would close a loop in the hierarchy. A refused call
  // returns false and leaves the parent as it was.
  EXPECT_FALSE(a.SetParent(&b));
  EXPECT_FALSE(a.SetParent(&a));
  EXPECT_EQ(a.Parent(), nullptr);
  EXPECT_TRUE(HasLog("cannot parent a under its own descendant"));
}

TEST_F(TransformTest, DegenerateInputsGiveNoNaN) {
  // A zero vector has no direction; the expected answer is the identity rotation, with w equal to
  // 1.
  Quat q = math::LookRotation({0, 0, 0});
  EXPECT_FLOAT_EQ(q.w, 1.0f);
  EXPECT_FLOAT_EQ(math::Angle(Vec3(0), Vec3(1, 0, 0)), 0.0f);
  auto& p = engine().CreateObject("p").GetTransform();
  // A zero scale has no inverse, yet both setting a child's world position and
  // InverseTransformPoint have to undo the parent's scale.
  p.SetLocalScale({0, 0, 0});
  auto& c = engine().CreateObject("c", &p).GetTransform();
  c.SetPosition({1, 2, 3});
  for (float v : {c.LocalPosition().x, c.Position().y, c.InverseTransformPoint({1, 1, 1}).z})
    EXPECT_FALSE(std::isnan(v));
}

TEST_F(TransformTest, SiblingOrderMovesWithSetAsLastSibling) {
  auto& root = engine().CreateObject("root").GetTransform();
  auto& a = engine().CreateObject("a", &root).GetTransform();
  auto& b = engine().CreateObject("b", &root).GetTransform();
  // a was created first and has index 0; moving it to the end shifts b down to 0.
  a.SetAsLastSibling();
  EXPECT_EQ(root.GetChild(0), &b);
  EXPECT_EQ(root.GetChild(1), &a);
  EXPECT_EQ(a.GetSiblingIndex(), 1);
}

}  // namespace

namespace {

TEST_F(TransformTest, HandleFromAnEarlierEngineNeverResolvesInALaterOne) {
  ObjectRef stale(&engine().CreateObject("first"));
  Restart();  // a new engine whose first object takes the same slot
  auto& fresh = engine().CreateObject("second");
  EXPECT_FALSE(stale);
  EXPECT_NE(stale.Get(), &fresh);
}

}  // namespace
