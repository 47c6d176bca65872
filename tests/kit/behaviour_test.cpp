// The behaviour base: joining the kit input's events, and the scoped override of motor fields.
#include <gtest/gtest.h>

#include "KitBehaviour.h"
#include "KitInput.h"
#include "kit_fixture.h"

namespace {

using lc::test::KitTest;

// Counts the input's per-frame and physics-step events it receives.
struct Listener : kit::KitBehaviour {
  int updates = 0, steps = 0;
  void Join() {
    kit::KitInput* input = FindInput();
    ASSERT_NE(input, nullptr);
    JoinInputEvents(*input, "Count", [this] { ++updates; }, "CountStep", [this] { ++steps; });
  }
};

TEST_F(KitTest, ABehaviourJoinsTheInputsEventsOnceAndLeavesThemWhenItGoes) {
  Ground();
  kit::KitMotor& m = Character({50, 0.05f, 50});
  auto* listener = m.Object().AddComponent<Listener>();
  listener->Join();
  listener->Join();  // joining again replaces the first subscription
  RunFrames(3);
  EXPECT_EQ(listener->updates, 3);
  EXPECT_EQ(listener->steps, 3);
  kit::KitInput& input = *m.GetComponent<kit::KitInput>();
  size_t updates = input.onUpdate.Count(), steps = input.onFixedUpdate.Count();
  engine().Destroy(*listener);
  RunFrames(1);
  EXPECT_EQ(input.onUpdate.Count(), updates - 1);
  EXPECT_EQ(input.onFixedUpdate.Count(), steps - 1);
}

TEST_F(KitTest, AMotorOverrideRestoresEveryFieldItSet) {
  Ground();
  kit::KitMotor& m = Character({50, 0.05f, 50});
  m.lockMovement = false;
  m.moveSpeed = 3;
  m.disableCheckGround = true;  // already set before the override: it stays set after
  {
    kit::MotorOverride o;
    o.Set(m, &kit::KitMotor::lockMovement, true);
    o.Set(m, &kit::KitMotor::moveSpeed, 20.0f);
    o.Set(m, &kit::KitMotor::disableCheckGround, true);
    o.Set(m, &kit::KitMotor::moveSpeed, 25.0f);  // set twice: the first value before comes back
    EXPECT_TRUE(m.lockMovement);
    EXPECT_EQ(m.moveSpeed, 25.0f);
    o.Restore();
    EXPECT_FALSE(o.Active());
    EXPECT_FALSE(m.lockMovement);
    EXPECT_EQ(m.moveSpeed, 3.0f);
    EXPECT_TRUE(m.disableCheckGround);
    o.Set(m, &kit::KitMotor::lockRotation, true);
  }  // the end of the override restores what is still set
  EXPECT_FALSE(m.lockRotation);
}

TEST_F(KitTest, AMotorOverrideOutlivingItsMotorLeavesIt) {
  Ground();
  kit::KitMotor& m = Character({50, 0.05f, 50});
  kit::MotorOverride o;
  o.Set(m, &kit::KitMotor::lockSpeed, true);
  engine().Destroy(m.Object());
  RunFrames(1);
  o.Restore();  // the motor is gone: nothing to write to, and no fault
  EXPECT_FALSE(o.Active());
}

}  // namespace
