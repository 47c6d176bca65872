// The motor on a real physics world: grounding, walking, walls, the ground distance, falls
// without ground, and death.
#include <cmath>

#include "kit_fixture.h"

namespace {

using namespace lc::test;
using kit::KitMotor;

TEST_F(KitTest, ACapsuleDroppedOnFlatGroundGroundsAndWalksAtTheSetSpeed) {
  Ground();
  KitMotor& m = Character({50, 1, 50});
  // 1.2 s is ample: a fall of one unit under normal gravity takes about 0.45 s.
  RunFrames(60);
  EXPECT_TRUE(m.isGrounded);
  EXPECT_LT(m.groundDistance, 0.1f);
  EXPECT_NEAR(m.GetTransform().Position().y, 0, 0.1f);

  FakeStick& stick = GiveStick(m);
  stick.v = 1;
  RunFrames(10);  // up to speed
  eng::Vec3 from = m.GetTransform().Position();
  RunFrames(50);  // one second
  eng::Vec3 to = m.GetTransform().Position();
  // Fifty frames of 0.02 s make one second, so the distance covered equals the speed in units per
  // second. Height is left out so that settling on the ground does not count.
  EXPECT_NEAR(glm::length(eng::Vec3(to.x - from.x, 0, to.z - from.z)), m.freeSpeed.runningSpeed, 0.3f);
  EXPECT_GT(to.z - from.z, 3.5f) << "forward is +z with the camera-less default yaw";
  EXPECT_TRUE(m.isGrounded);

  stick.v = 0;
  RunFrames(5);
  EXPECT_LT(m.HorizontalSpeed(), 0.05f) << "no input stops the character on the ground";
}

// The stick stays forward throughout, so it is the wall and not a lack of input that ends the
// walk.
TEST_F(KitTest, AWallStopsTheCharacter) {
  Ground();
  Wall({50, 1, 54}, {10, 2, 1});  // its near face at z = 53.5
  KitMotor& m = Character({50, 0.05f, 50});
  FakeStick& stick = GiveStick(m);
  stick.v = 1;
  // Three seconds at more than 3.5 units per second would carry the character past z = 60 if
  // nothing stood in the way.
  RunFrames(150);
  float z = m.GetTransform().Position().z;
  // The position is the capsule's centre line, so it must stop one radius short of the face, with
  // 0.05 of tolerance. The lower bound that follows makes sure it actually got to the wall.
  EXPECT_LT(z, 53.5f - m.Capsule().Radius() + 0.05f);
  EXPECT_GT(z, 52.5f);
  EXPECT_LT(m.HorizontalSpeed(), 0.5f);
}

TEST_F(KitTest, GroundDistanceIsRealFromTheFirstFrameAndMeasuredWhileTheCheckIsOff) {
  Ground();
  KitMotor& m = Character({50, 300, 50});
  // Without gravity the body stays at 300 during the first frame, so the expected distance is
  // known exactly.
  m.Body().SetUseGravity(false);
  RunFrames(1);
  EXPECT_NEAR(m.groundDistance, 300, 0.5f) << "measured before the first step";

  m.disableCheckGround = true;
  // The flag is deliberately wrong for a body in mid-air, so a ground check that still ran would
  // clear it.
  m.isGrounded = true;  // what the landing of a canopy writes
  m.Body().SetUseGravity(true);
  // Two seconds of gravity drop the body by up to about 19.6 units, and the test asks for more
  // than 10. At that speed one step covers about 0.39 units, which is why a distance measured
  // before the step may differ from the final height by up to 0.5.
  RunFrames(100);
  float y = m.GetTransform().Position().y;
  EXPECT_NEAR(m.groundDistance, y, 0.5f) << "the distance follows the fall (measured as the step begins)";
  EXPECT_LT(m.groundDistance, 290);
  EXPECT_TRUE(m.isGrounded) << "with the check off nobody changes the flag";
}

// No Ground() call here: the ground probe has nothing to hit, and only the kill height can end the
// fall.
TEST_F(KitTest, WithoutGroundTheFallIsCappedAndEndsInDeathBelowTheKillHeight) {
  KitMotor& m = Character({0, 500, 0});
  int deaths = 0;
  m.onDead.Subscribe({this, "dead"}, [&] { ++deaths; });
  RunFrames(1);
  EXPECT_EQ(m.groundDistance, KitMotor::kNoGround) << "a miss is far away, never 0";
  RunFrames(300);  // six seconds: gravity alone would reach 59 units per second
  // One step of gravity adds 9.81 x 0.02, about 0.2, to the capped speed, which fits in the 0.25
  // allowed.
  EXPECT_LE(-m.Body().Velocity().y, m.terminalFallSpeed + 0.25f) << "capped before each step, so one step of gravity over at most";
  EXPECT_NEAR(-m.Body().Velocity().y, m.terminalFallSpeed, 0.5f);
  ASSERT_TRUE(RunUntil([&] { return m.isDead; }, 1000));
  EXPECT_TRUE(HasLog("fell below the kill height"));
  // The height is taken right after death. Fifty more frames must neither move the body nor raise
  // a second death, although it is still below the kill height.
  float y = m.GetTransform().Position().y;
  RunFrames(50);
  EXPECT_EQ(deaths, 1);
  EXPECT_TRUE(m.ragdolled);
  EXPECT_TRUE(m.Body().IsKinematic());
  EXPECT_NEAR(m.GetTransform().Position().y, y, 1e-3f) << "the ragdoll no longer falls";
}

TEST_F(KitTest, DeathIsRaisedOnceAndLaterDamageIsIgnored) {
  Ground();
  KitMotor& m = Character({50, 0, 50});
  RunFrames(2);
  int deaths = 0, hits = 0;
  m.onDead.Subscribe({this, "dead"}, [&] { ++deaths; });
  m.onReceiveDamage.Subscribe({this, "hit"}, [&](const kit::KitDamage&) { ++hits; });
  m.TakeDamage({60, {}, true, "Bullet"});
  EXPECT_FLOAT_EQ(m.currentHealth, 40);
  // Accepted as they are, -30 would heal the character, and NaN would make later comparisons with
  // the health false.
  m.TakeDamage({-30, {}, true, "Bullet"});
  m.TakeDamage({NAN, {}, true, "Bullet"});
  EXPECT_FLOAT_EQ(m.currentHealth, 40) << "negative and non-finite damage is refused";
  // This takes 40 health to -20, which must be stored as exactly 0. The hit after it arrives on a
  // dead character.
  m.TakeDamage({60, {}, true, "Bullet"});
  m.TakeDamage({10, {}, true, "Bullet"});
  EXPECT_EQ(m.currentHealth, 0);
  EXPECT_EQ(deaths, 1);
  // Only the two hits of 60 count: the refused ones and the one after death do not raise the
  // event.
  EXPECT_EQ(hits, 2);
  EXPECT_TRUE(m.ragdolled);

  // A ragdoll ignores its input.
  FakeButtons& buttons = *m.Object().AddComponent<FakeButtons>();
  // The input looks for a button source at its start, which is long past, so this one is wired by
  // hand.
  input->buttonSource = &buttons;
  buttons.pressed = "Sprint";
  // Three frames matter: an odd number of toggles would leave sprint on if the input still acted.
  RunFrames(3);
  EXPECT_FALSE(m.isSprinting);
}

TEST_F(KitTest, SprintDrainsStaminaUntilItStopsAndAJumpRisesAndLands) {
  Ground();
  KitMotor& m = Character({50, 0.05f, 50});
  FakeStick& stick = GiveStick(m);
  RunFrames(10);
  stick.v = 1;
  m.SprintToggle();
  RunFrames(20);
  EXPECT_NEAR(m.HorizontalSpeed(), m.freeSpeed.sprintSpeed, 0.4f);
  EXPECT_LT(m.currentStamina, m.maxStamina);
  ASSERT_TRUE(RunUntil([&] { return !m.isSprinting; }, 1000)) << "stamina runs out";
  // The comparison is exact, so the last drain must stop at 0 and not go below it.
  EXPECT_EQ(m.currentStamina, 0);
  RunFrames(10);
  EXPECT_NEAR(m.HorizontalSpeed(), m.freeSpeed.runningSpeed, 0.4f);
  EXPECT_FALSE(m.JumpConditions()) << "a jump needs stamina";

  // With the stick released the jump goes straight up, and stamina gets up to 4 s to recover what
  // a jump costs.
  stick.v = 0;
  ASSERT_TRUE(RunUntil([&] { return m.currentStamina >= m.jumpStamina; }, 200));
  ASSERT_TRUE(m.Jump());
  float top = 0;
  // Seventy frames, 1.4 s, cover both the rise and the landing. The highest position seen is kept,
  // because the peak may fall in any of them.
  for (int i = 0; i < 70; ++i) {
    RunFrames(1);
    top = std::max(top, m.GetTransform().Position().y);
  }
  EXPECT_NEAR(top, m.jumpHeight, 0.25f);
  EXPECT_TRUE(m.isGrounded);
  EXPECT_FALSE(m.isJumping);
}

TEST_F(KitTest, FreeFallAndCanopyFlagsSuspendLocomotion) {
  Ground();
  KitMotor& m = Character({50, 0.05f, 50});
  FakeStick& stick = GiveStick(m);
  RunFrames(10);
  stick.v = 1;
  // The pointers let one body test both flags. Each is cleared at the end of its pass, so the
  // second pass depends on isParachute alone.
  for (bool* flag : {&m.isFreefall, &m.isParachute}) {
    *flag = true;
    eng::Vec3 from = m.GetTransform().Position();
    RunFrames(25);
    EXPECT_LT(glm::length(m.GetTransform().Position() - from), 0.05f);
    *flag = false;
  }
  // The stick has been forward all along, so walking must resume by itself once both flags are
  // clear.
  RunFrames(25);
  EXPECT_GT(m.HorizontalSpeed(), 3);
}

TEST_F(KitTest, TheZoneHurtsThroughItsSeamWithoutAHitReaction) {
  struct Zone : eng::Component, kit::DamageZone {
    bool Hurts(eng::Vec3 p) const override { return p.x > 60; }
  };
  Ground();
  engine().CreateObject("Zone").AddComponent<Zone>();
  KitMotor& m = Character({70, 0.05f, 50});
  m.zoneObjectName = "Zone";
  // 0.5 x 2 is 1 damage a step, so ten steps take 100 health to 90.
  m.poisonCircleDamage = 0.5f;
  m.damageScaledMultiplier = 2;
  // Starts as true, so the later check passes only if the event really arrived with hitReaction
  // off.
  bool reaction = true;
  m.onReceiveDamage.Subscribe({this, "hit"}, [&](const kit::KitDamage& d) { reaction = d.hitReaction; });
  RunFrames(10);
  EXPECT_FLOAT_EQ(m.currentHealth, 90) << "1 a physics step";
  EXPECT_FALSE(reaction);
  m.GetTransform().SetPosition({50, 0.05f, 50});
  RunFrames(10);
  EXPECT_FLOAT_EQ(m.currentHealth, 90) << "safe inside";
}

}  // namespace
