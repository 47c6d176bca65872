/*
 * Runs the shipped armory scene frame by frame with injected touches and measures how the
 * displayed model turns. The model spins by itself until a finger goes down; lifting the finger
 * starts a one-second reset to upright, and rotateEnd turns true when that is done. Only then does
 * a drag turn the model, so the order of touch, release and reset matters throughout.
 */
#include <gtest/gtest.h>

#include "armory/RotateObjectDisplay.h"
#include "armory/WeaponUI.h"
#include "content.h"
#include "fixture.h"

namespace {

class TurntableTest : public lc::test::EngineTest {
 protected:
  void SetUp() override {
    content::RegisterAll(engine(), {});
    ASSERT_TRUE(engine().LoadScene(3));
    RunFrames(1);
    turntable_ = Find("WeaponsContainer")->GetComponent<RotateObjectDisplay>();
    // Kept apart from the turntable's own handle, so Rotation() still works after a test resets
    // weaponObject.
    model_ = &turntable_->weaponObject->GetTransform();
  }
  eng::Quat Rotation() const { return model_->Rotation(); }
  static float Between(const eng::Quat& a, const eng::Quat& b) { return eng::math::Angle(a, b); }

  eng::Input& input() { return engine().GetInput(); }
  // An empty spot of the screen, so no widget takes the touch.
  const eng::Vec2 spot_{960, 600};
  RotateObjectDisplay* turntable_ = nullptr;
  eng::Transform* model_ = nullptr;
};

TEST_F(TurntableTest, SpinsSixDegreesASecondAboutTheVerticalWithNoFinger) {
  const eng::Quat before = Rotation();
  RunSeconds(1.0);
  EXPECT_NEAR(Between(before, Rotation()), 6.0f, 0.15f);
  const eng::Vec3 up = Rotation() * eng::Vec3(0, 1, 0);
  EXPECT_NEAR(up.y, 1.0f, 1e-4f);
  // The angle is measured from the start, so three seconds in total give 18 degrees.
  RunSeconds(2.0);
  EXPECT_NEAR(Between(before, Rotation()), 18.0f, 0.3f);
}

TEST_F(TurntableTest, DragTurnsOnlyAfterTheFirstEndedTouchsReset) {
  // A second of spin takes the model about 6 degrees off upright, which gives the later reset
  // something to undo.
  RunSeconds(1.0);
  input().TouchDown(0, spot_);
  RunFrames(1);
  const eng::Quat held = Rotation();
  input().TouchMove(0, spot_ + eng::Vec2(60, 30));
  RunFrames(1);
  input().TouchMove(0, spot_ + eng::Vec2(120, 60));
  RunFrames(1);
  EXPECT_LT(Between(held, Rotation()), 1e-3f) << "a drag before any reset must not turn the model";
  EXPECT_FALSE(turntable_->rotateEnd);

  input().TouchUp(0, spot_ + eng::Vec2(120, 60));
  RunFrames(1);
  const double released = engine().Time();
  const float tilted = Between(eng::math::Identity(), Rotation());
  ASSERT_GT(tilted, 4.0f);
  RunSeconds(0.5);
  const float halfway = Between(eng::math::Identity(), Rotation());
  // Half of the one-second reset has passed, so about half the angle should be left; a jump
  // straight to upright would fail here.
  EXPECT_GT(halfway, tilted * 0.3f);
  EXPECT_LT(halfway, tilted * 0.7f);
  EXPECT_FALSE(turntable_->rotateEnd) << "finger turning stays blocked while the reset runs";
  ASSERT_TRUE(RunUntil([&] { return turntable_->rotateEnd; }, 120));
  EXPECT_NEAR(engine().Time() - released, 1.0, 0.05);
  EXPECT_LT(Between(eng::math::Identity(), Rotation()), 1e-3f) << "the reset returns it upright";

  // Now a drag turns it: x movement about the world vertical, y movement about world x.
  input().TouchDown(0, spot_);
  RunFrames(1);
  input().TouchMove(0, spot_ + eng::Vec2(100, 0));
  RunFrames(1);
  // 100 pixels to the right give -20 degrees, or 0.2 degrees a pixel, so 50 pixels up give 10.
  EXPECT_LT(Between(Rotation(), eng::math::AngleAxis(-20, {0, 1, 0})), 0.05f);
  input().TouchMove(0, spot_ + eng::Vec2(100, 50));
  RunFrames(1);
  // The x turn stands on the left, so it applies after the y turn and about the world's axis, not
  // the model's own.
  const eng::Quat expected = eng::math::AngleAxis(10, {1, 0, 0}) * eng::math::AngleAxis(-20, {0, 1, 0});
  EXPECT_LT(Between(Rotation(), expected), 0.05f);
  // A finger that stays still does nothing.
  RunFrames(5);
  EXPECT_LT(Between(Rotation(), expected), 0.05f);

  input().TouchUp(0, spot_ + eng::Vec2(100, 50));
  RunFrames(1);
  EXPECT_FALSE(turntable_->rotateEnd);
  ASSERT_TRUE(RunUntil([&] { return turntable_->rotateEnd; }, 120));
  EXPECT_LT(Between(eng::math::Identity(), Rotation()), 1e-3f);
}

TEST_F(TurntableTest, NothingTurnsWhileNoModelIsDisplayed) {
  turntable_->weaponObject.Reset();
  const eng::Quat before = Rotation();
  RunSeconds(0.5);
  // A press and release would normally start the reset, which has no model to act on here.
  input().TouchDown(0, spot_);
  RunFrames(1);
  input().TouchUp(0, spot_);
  RunSeconds(0.2);
  EXPECT_LT(Between(before, Rotation()), 1e-4f);
  EXPECT_TRUE(NoLog("failed on"));
}

}  // namespace
