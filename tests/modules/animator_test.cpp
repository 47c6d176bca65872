// The animator's state machine: hashes, cross-fades, transitions at a state's end, damping.
#include <string>

#include "engine/modules/animator.h"
#include "fixture.h"

namespace {

using namespace eng;

// Being static assertions, these need hashes the compiler can compute, and they fail the build
// rather than a test run. The second shows that letter case matters.
static_assert(AnimatorHash("Parachute") == NameHash("Parachute"));
static_assert(AnimatorHash("Parachute") != AnimatorHash("parachute"));

// Builds a small state machine by hand, so the tests need no animator asset.
class AnimatorTest : public lc::test::EngineTest {
 protected:
  AnimatorTest() {
    engine().SetFrameDuration(0.02);
    SceneObject& o = engine().CreateObject("Character");
    animator = o.AddComponent<Animator>();
    // The fields are the name, the length in seconds, whether it loops, the state that follows and
    // the fade into it. Idle is added first and so becomes the starting state.
    animator->AddState({"Idle", 1, true, "", 0});
    animator->AddState({"Freefall", 1, true, "", 0});
    // The only state here that leads on by itself: it plays once for 0.5 s, then fades into
    // Parachute over 0.1 s.
    animator->AddState({"OpenParachute", 0.5f, false, "Parachute", 0.1f});
    animator->AddState({"Parachute", 1, true, "", 0});
  }
  // Asks for the current state, which during a cross-fade is still the one being left.
  bool In(const char* name) const { return animator->GetCurrentAnimatorStateInfo(0).IsName(name); }
  Animator* animator = nullptr;
};

TEST_F(AnimatorTest, TheHashOfANameIsTheSameEverywhere) {
  EXPECT_EQ(Animator::StringToHash("Freefall"), AnimatorHash("Freefall"));
  // The name is put together at run time, so equal hashes show that the characters count and not
  // the literal's address.
  EXPECT_EQ(Animator::StringToHash("Freefall"), AnimatorHash(std::string("Free") + "fall"));
  EXPECT_TRUE(animator->HasState(Animator::StringToHash("OpenParachute")));
  EXPECT_FALSE(animator->HasState("Swim"));
}

TEST_F(AnimatorTest, StartsInTheFirstStateAndAnswersByShortOrFullName) {
  EXPECT_TRUE(In("Idle"));
  EXPECT_TRUE(In("Base Layer.Idle"));
  EXPECT_FALSE(In("Freefall"));
  EXPECT_FALSE(animator->GetCurrentAnimatorStateInfo(1).valid);  // the base layer only
}

TEST_F(AnimatorTest, ACrossFadeKeepsTheSourceCurrentUntilItsFixedTimeHasPassed) {
  animator->CrossFadeInFixedTime("Freefall", 0.25f);
  animator->Advance(0.1f);
  EXPECT_TRUE(In("Idle"));
  EXPECT_TRUE(animator->IsInTransition());
  EXPECT_TRUE(animator->GetNextAnimatorStateInfo().IsName("Freefall"));
  animator->Advance(0.1f);
  EXPECT_TRUE(In("Idle"));
  // The third step brings the total to 0.3 s, past the fade's 0.25 s; at 0.2 s the source was
  // still current.
  animator->Advance(0.1f);
  EXPECT_TRUE(In("Freefall"));
  EXPECT_FALSE(animator->IsInTransition());
  // The target plays from the start of the fade, not from its end: 0.3 s of a 1 s state gives 0.3,
  // where a late start would give 0.05.
  EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo().normalizedTime, 0.3f, 1e-5f);
}

TEST_F(AnimatorTest, AStateLeadsToItsNextStateWhenItsLengthHasPlayed) {
  animator->CrossFadeInFixedTime(AnimatorHash("OpenParachute"), 0.25f);
  // A time in seconds since the cross-fade began and the state that must be current then. At 0.58
  // s the second fade, from 0.5 s to 0.6 s, is still running, so OpenParachute is expected; at
  // 0.62 s it is over.
  struct Step {
    float at;
    const char* current;
  };
  // Fade in over 0.25 s (the state plays meanwhile), its 0.5 s end at 0.5 s, then a 0.1 s fade.
  const Step steps[] = {{0.2f, "Idle"}, {0.3f, "OpenParachute"}, {0.48f, "OpenParachute"},
                        {0.58f, "OpenParachute"}, {0.62f, "Parachute"}, {3.0f, "Parachute"}};
  float t = 0;
  for (const Step& s : steps) {
    // The small slack absorbs rounding in the summed time, which could otherwise cause one extra
    // step.
    while (t < s.at - 1e-4f) {
      animator->Advance(0.02f);
      t += 0.02f;
    }
    EXPECT_TRUE(In(s.current)) << "at " << s.at;
  }
}

TEST_F(AnimatorTest, ARoutineWaitingForTheStateResumesInTheFrameItIsReached) {
  // Waits in a routine for a state that is reached without a further call, going from Idle through
  // OpenParachute to Parachute.
  struct Waiter : Component {
    Animator* animator = nullptr;
    uint64_t resumedFrame = 0;
    Routine Wait() {
      co_await WaitUntil([this] { return animator->GetCurrentAnimatorStateInfo(0).IsName("Parachute"); });
      resumedFrame = GetEngine().FrameCount();
    }
    void OnStart() override {
      animator->CrossFadeInFixedTime("OpenParachute", 0.25f);
      StartRoutine(Wait());
    }
  };
  auto* w = animator->Object().AddComponent<Waiter>();
  // Set before any frame runs, because OnStart and the routine's condition both use the pointer.
  w->animator = animator;
  uint64_t reached = 0;
  for (int i = 0; i < 100 && !reached; ++i) {
    RunFrames(1);
    // Keeps the first frame after which the state is current; the loop then ends because reached
    // is no longer 0.
    if (In("Parachute")) reached = engine().FrameCount();
  }
  ASSERT_NE(reached, 0u);
  EXPECT_EQ(w->resumedFrame, 0u);
  RunFrames(2);
  // Advanced after the frame's updates, so the routine sees it in the next frame.
  EXPECT_EQ(w->resumedFrame, reached + 1);
  // The opening state ends at 0.5 s and its fade takes 0.1 s, so about 30 frames of 0.02 s are
  // expected.
  EXPECT_NEAR(static_cast<double>(reached) * 0.02, 0.6, 0.05);
}

TEST_F(AnimatorTest, APausedGameHoldsTheAnimator) {
  animator->CrossFadeInFixedTime("Freefall", 0.1f);
  engine().SetTimeScale(0);
  // Fifty frames would be a full second of running time, ten times the fade, yet the fade must not
  // finish.
  RunFrames(50);
  EXPECT_TRUE(In("Idle"));
  engine().SetTimeScale(1);
  // Ten frames are 0.2 s, enough to complete the fade of 0.1 s that was held.
  RunFrames(10);
  EXPECT_TRUE(In("Freefall"));
}

TEST_F(AnimatorTest, AnUnknownStateIsOneWarningAndNoChange) {
  // The same unknown name is requested twice after the mark, and the count must still be one, so a
  // call repeated each frame cannot flood the log.
  size_t mark = Mark();
  animator->CrossFadeInFixedTime("Swim", 0.1f);
  animator->CrossFadeInFixedTime("Swim", 0.1f);
  animator->Advance(1);
  EXPECT_TRUE(In("Idle"));
  EXPECT_EQ(CountLog("no state with hash", mark), 1);
}

TEST_F(AnimatorTest, ParametersAndDampedFloats) {
  // Parameters that have not been written read as 0 and false. The writes after this mix names and
  // hashes, which must reach the same parameter.
  EXPECT_EQ(animator->GetInteger("ActionState"), 0);
  EXPECT_FALSE(animator->GetBool("IsGrounded"));
  animator->SetInteger("ActionState", 1);
  animator->SetBool(AnimatorHash("IsGrounded"), true);
  EXPECT_EQ(animator->GetInteger(AnimatorHash("ActionState")), 1);
  EXPECT_TRUE(animator->GetBool("IsGrounded"));

  // A damped write moves part of the way each step, reaches the target in time and stays.
  animator->SetFloat("InputVertical", 1, 1, 0.02f);
  float first = animator->GetFloat("InputVertical");
  EXPECT_GT(first, 0);
  // The bound is the linear share of one step, 0.02 s of a 1 s damp time; the movement has to
  // start more gently than that.
  EXPECT_LT(first, 0.02f);
  // Counting from 1 includes the write above, so 50 steps of 0.02 s make one second. The value is
  // then still below 0.9: the damp time sets the pace and is not the moment of arrival.
  for (int i = 1; i < 50; ++i) animator->SetFloat("InputVertical", 1, 1, 0.02f);
  float oneSecond = animator->GetFloat("InputVertical");
  EXPECT_GT(oneSecond, 0.4f);
  EXPECT_LT(oneSecond, 0.9f);
  // A longer damp time is slower.
  for (int i = 0; i < 50; ++i) animator->SetFloat("InputHorizontal", 1, 2, 0.02f);
  EXPECT_LT(animator->GetFloat("InputHorizontal"), oneSecond);
  // Twenty more seconds bring the value to its target, and further writes must not push it past 1.
  for (int i = 0; i < 1000; ++i) animator->SetFloat("InputVertical", 1, 1, 0.02f);
  EXPECT_NEAR(animator->GetFloat("InputVertical"), 1, 1e-3f);
  animator->SetFloat("InputVertical", -1, 0, 0.02f);  // no damping: at once
  EXPECT_FLOAT_EQ(animator->GetFloat("InputVertical"), -1);
}

}  // namespace
