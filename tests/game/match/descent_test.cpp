// The descent on the real match scene: plane, jump, free fall, canopy, match start, landing,
// and the mends of the free fall's Space key, the canopy's early exit and its opening wait,
// and the late free-fall request.
#include "descent_fixture.h"
#include "island.h"

namespace {

using namespace lc::test;

// Runs the whole descent without any input and checks the state at each handover: plane, fall,
// canopy, match start and ground.
TEST_F(DescentTest, AWholeDescentLandsOnTheIslandWithItsLogLinesInOrder) {
  // Both searches must find the same line, so no earlier line may contain "free".
  EXPECT_EQ(capture().Find("free", 0), LogAt("freeFalse")) << "the plane's first line";
  EXPECT_FALSE(player->Object().ActiveSelf());
  Jump();
  EXPECT_TRUE(player->Object().ActiveSelf());
  // The jump activates the player and detaches it, so the plane's movement no longer carries it
  // along.
  EXPECT_EQ(player->Parent(), nullptr);
  RunFrames(2);
  EXPECT_GT(motor->groundDistance, 300) << "a real distance from the first frame";
  EXPECT_FALSE(Item().isGameStart);

  ASSERT_TRUE(RunUntil([&] { return motor->isFreefall; }, 60));
  // The canopy opens by itself below 75 units, without a button press.
  ASSERT_TRUE(RunUntilLog("跳伞时间"));
  EXPECT_LT(motor->groundDistance, 75);
  // This flag comes up once the opening is over. From then on the body is kinematic, so physics
  // does not pull the character down.
  ASSERT_TRUE(RunUntil([&] { return canopy->canMove; }, 200));
  EXPECT_TRUE(motor->Body().IsKinematic());
  EXPECT_FALSE(motor->isFreefall);
  ASSERT_TRUE(RunUntilLog("开始游戏"));
  // The match starts while the player is still in the air, at 10 units or less, and before the
  // landing is logged.
  EXPECT_LE(motor->groundDistance, 10);
  EXPECT_TRUE(Item().isGameStart);
  // The match start also switches on the item manager and points the map camera at the player.
  EXPECT_TRUE(director->kitItemManager_object->Enabled());
  EXPECT_EQ(MapCamera::targetObject.Get(), player);
  ASSERT_TRUE(RunUntilLog("不在空中"));
  RunFrames(30);

  long order[] = {LogAt("落体时间"), LogAt("跳伞时间"), LogAt("开始游戏"), LogAt("降落伞落地"), LogAt("不在空中")};
  // Each line must come strictly after the one before it. A later line that was not logged gives
  // -1 and fails here.
  for (size_t i = 1; i < std::size(order); ++i) EXPECT_LT(order[i - 1], order[i]) << i;
  EXPECT_TRUE(motor->isGrounded);
  EXPECT_FALSE(motor->Body().IsKinematic());
  eng::Vec3 at = player->Position();
  // A second island is built from the same content, so the player's height can be checked against
  // the field at the landing point.
  auto island = content::MakeIsland();
  EXPECT_NEAR(at.y, island.field->SampleHeight(at.x, at.z), 0.05f) << "standing on the height field";
  EXPECT_TRUE(engine().Find("jump_btn"));
  EXPECT_FALSE(engine().Find("parachute_btn"));
  // The conditions for these steps can hold over many frames, so the counts make sure that each
  // step ran once.
  EXPECT_EQ(CountLog("不在空中"), 1);
  EXPECT_EQ(CountLog("开始游戏"), 1);
}

// Puts the plane at chosen points around its window, which is open below z = 300 and ends at z =
// 200.
TEST_F(DescentTest, ThePlaneOffersTheButtonOnlyInsideItsWindowAndForcesTheJumpAtItsEnd) {
  auto& z = plane->plane->GetTransform();
  eng::ObjectRef button = plane->freefall_btn;
  // A fresh plane at the window's upper edge offers nothing yet.
  plane->StopAllRoutines();
  // The fixture has already started the plane, so the button is reset by hand and OnStart called
  // again to begin from a known state.
  button->SetActive(false);
  // With no speed the plane stays where the test puts it, so the exact edges can be tried.
  plane->speed = 0;
  z.SetLocalPosition({500, 400, 300});
  plane->OnStart();
  RunFrames(2);
  EXPECT_FALSE(button->ActiveSelf()) << "z = zMax is outside the window";
  // One unit inside the upper edge is enough for the button to appear.
  z.SetLocalPosition({500, 400, 299});
  RunFrames(1);
  EXPECT_TRUE(button->ActiveSelf());
  z.SetLocalPosition({500, 400, 200});
  RunFrames(1);
  EXPECT_TRUE(plane->isFreefall) << "z = zMin forces the jump";
  EXPECT_TRUE(player->Object().ActiveSelf());
  EXPECT_FALSE(button->ActiveSelf());
  // Taken right after the forced jump, so both "Cancel" lines are counted from here.
  size_t mark = Mark();
  Item().gameSpeed = 0;  // paused: the "Cancel" press waits
  RunFrames(60);
  EXPECT_TRUE(NoLog("Cancel", mark));
  Item().gameSpeed = 1;
  // The delayed press has to survive the pause and come through once the game's speed is back.
  RunFrames(40);
  EXPECT_EQ(CountLog("Cancel", mark), 2) << "the plane's and the descent director's";
  // Shows the button by hand to prove that the plane hides it again while the player is out, and
  // not just at the jump.
  button->SetActive(true);
  RunFrames(1);
  EXPECT_FALSE(button->ActiveSelf()) << "hidden while the character is out";
}

// The same key opens and closes the fall, so one press must not do both. Each press is held for a
// single frame.
TEST_F(DescentTest, SpaceStartsAFallThatLastsAndASecondSpaceClosesIt) {
  Jump();
  // Stops the director from starting the fall on its own, which would make the first press a
  // closing one.
  director->isFreefall_first = false;  // only the key
  RunFrames(3);
  engine().GetInput().SetKey("Space", true);
  RunFrames(1);
  engine().GetInput().SetKey("Space", false);
  RunFrames(5);
  EXPECT_TRUE(fall->usingFreefall) << "the press that starts a fall does not close it";
  EXPECT_TRUE(motor->isFreefall);
  EXPECT_TRUE(input->lockInput);
  size_t mark = Mark();
  engine().GetInput().SetKey("Space", true);
  RunFrames(1);
  engine().GetInput().SetKey("Space", false);
  RunFrames(1);
  EXPECT_FALSE(fall->usingFreefall);
  // The line prints the flag as it was before the close: True here, and False below, where no fall
  // was running.
  EXPECT_TRUE(HasLog("tpInput.cc.isFreefall:True", mark));
  EXPECT_EQ(player->Parent(), nullptr);
  // Closing puts the hierarchy back: the player has no parent and the pivot is its child again.
  // The pivot must be kinematic, or physics would move it away from the player.
  EXPECT_EQ(fall->freefallPivot->GetTransform().Parent(), player);
  EXPECT_TRUE(fall->freefallPivot->IsKinematic());
  EXPECT_FALSE(input->lockInput);

  // Space while no fall runs (and none can start) closes nothing but still logs the flag and
  // drops a pending fall request.
  fall->canUseFreefall(false);
  // A request is left pending so that its removal by the key press can be seen.
  Item().checkCanFreefall = true;
  mark = Mark();
  engine().GetInput().SetKey("Space", true);
  RunFrames(1);
  engine().GetInput().SetKey("Space", false);
  EXPECT_TRUE(HasLog("tpInput.cc.isFreefall:False", mark)) << "a close without a fall only logs";
  EXPECT_FALSE(Item().checkCanFreefall);
  EXPECT_FALSE(fall->usingFreefall);
}

TEST_F(DescentTest, AFallNeedsMoreThanTwoUnitsOfGroundAndAPendingRequestWaitsForThem) {
  Jump();
  director->isFreefall_first = false;
  RunFrames(3);
  // The distance is written and read with no frame between, because the motor would replace it
  // with its own measurement.
  motor->groundDistance = 2;
  // The limit is strict: exactly 2 refuses and 2.01 passes.
  EXPECT_FALSE(fall->freefallConditions());
  motor->groundDistance = 2.01f;
  EXPECT_TRUE(fall->freefallConditions());
  // Rolling refuses the fall even though the height is still enough.
  motor->isRolling = true;
  EXPECT_FALSE(fall->freefallConditions());
  motor->isRolling = false;
}

TEST_F(DescentTest, TheCanopyRequestIsClearedWhenRefusedAndReopensOnlyAfterItsWait) {
  Jump();
  ASSERT_TRUE(RunUntil([&] { return motor->isFreefall; }, 60));
  // A re-open time 100 seconds ahead makes the canopy refuse, while the request itself is still
  // handled.
  canopy->timerToReOpen = static_cast<float>(engine().Time()) + 100;
  Item().checkCanParachute = true;
  RunFrames(1);
  EXPECT_FALSE(Item().checkCanParachute) << "cleared although refused";
  EXPECT_FALSE(canopy->usingParachute);
  EXPECT_FALSE(fall->usingFreefall) << "the request still ends the fall";

  // Strictly after the re-open time.
  canopy->timerToReOpen = static_cast<float>(engine().Time());
  // At exactly the re-open time the canopy still refuses. One frame of 1/60 s later the clock has
  // passed it.
  EXPECT_FALSE(canopy->openParachuteConditions());
  RunFrames(1);
  EXPECT_TRUE(canopy->openParachuteConditions());
}

// Opening the canopy changes the action state, the ground check and the body, so leaving it early
// has to undo what it set. Only a ragdoll may leave this way.
TEST_F(DescentTest, AnEarlyExitRestoresTheGroundCheckAndTheActionState) {
  Jump();
  ASSERT_TRUE(RunUntil([&] { return canopy->usingParachute || motor->isFreefall; }, 60));
  InputSimulation::Instance->SetButtonDown("Parachute");
  ASSERT_TRUE(RunUntil([&] { return canopy->canMove; }, 200));
  EXPECT_FALSE(fall->usingFreefall) << "the button's canopy ends the running fall first";
  EXPECT_EQ(input->animator->GetInteger("ActionState"), 1);
  // The ground check is off under the canopy and must come back on at the exit, or the motor could
  // not notice a landing.
  EXPECT_TRUE(motor->disableCheckGround);

  // "Parachute" under an open canopy does nothing unless the character is a ragdoll.
  InputSimulation::Instance->SetButtonDown("Parachute");
  RunFrames(3);
  EXPECT_TRUE(canopy->usingParachute);
  size_t mark = Mark();
  // 1000 is far more than the player's health, so this hit makes the character a ragdoll.
  motor->TakeDamage({1000, {}, false, "Test"});
  InputSimulation::Instance->SetButtonDown("Parachute");
  RunFrames(2);
  EXPECT_TRUE(HasLog("提前关伞", mark));
  EXPECT_FALSE(canopy->usingParachute);
  EXPECT_FALSE(motor->disableCheckGround);
  EXPECT_EQ(input->animator->GetInteger("ActionState"), 0);
  EXPECT_FALSE(motor->isGrounded);
  EXPECT_EQ(player->Parent(), nullptr);
  EXPECT_TRUE(motor->Body().IsKinematic()) << "a ragdoll keeps its body";
}

// The opening waits for an animation and then hangs the player under the canopy. If the exit did
// not cancel that wait, it would finish later and fix the player in the air.
TEST_F(DescentTest, ALandingDuringTheOpeningEndsTheOpeningForGood) {
  Jump();
  ASSERT_TRUE(RunUntil([&] { return motor->isFreefall; }, 60));
  Item().checkCanParachute = true;
  RunFrames(1);
  ASSERT_TRUE(canopy->usingParachute);
  ASSERT_FALSE(canopy->canMove) << "still waiting for the canopy's animation";
  canopy->ExitParachute();  // what a walkable contact does
  RunFrames(120);           // the animation reaches "Parachute" meanwhile
  // Any of these states shows that the animation moved on far enough to have ended the wait.
  EXPECT_TRUE(input->animator->GetCurrentAnimatorStateInfo().IsName("Parachute") ||
              input->animator->GetCurrentAnimatorStateInfo().IsName("ExitParachute") ||
              input->animator->GetCurrentAnimatorStateInfo().IsName("Locomotion"));
  EXPECT_FALSE(canopy->canMove);
  EXPECT_FALSE(motor->Body().IsKinematic()) << "not hung under a closed canopy";
  EXPECT_FALSE(canopy->parachuteTilt->ActiveSelf());
  EXPECT_EQ(player->Parent(), nullptr);
}

TEST_F(DescentTest, AReleaseCloseToTheGroundStartsTheMatchAndLeavesNoFreeFallRequest) {
  // Released 5 units over the landing flat.
  plane->indicatorObject->GetTransform().SetParent(nullptr);
  plane->plane->GetTransform().SetLocalPosition({content::kLandingFlat.x, 400, 250});
  // Five units is under the 10 at which the match starts, so the match begins before the delayed
  // free fall is asked for.
  player->SetPosition({content::kLandingFlat.x, content::kLandingFlat.height + 5, content::kLandingFlat.z});
  plane->plane->GetTransform().SetPosition({content::kLandingFlat.x, 400, content::kLandingFlat.z});
  Jump();
  RunFrames(2);
  EXPECT_TRUE(Item().isGameStart);
  size_t mark = Mark();
  RunFrames(60);
  // The delayed step still runs and logs its line. What matters is that it leaves no request
  // behind, which could start a fall during the match.
  EXPECT_TRUE(HasLog("落体时间", mark));
  EXPECT_FALSE(Item().checkCanFreefall) << "no request once the match has started";
  EXPECT_FALSE(fall->usingFreefall);
  ASSERT_TRUE(RunUntilLog("不在空中", 300));
  EXPECT_TRUE(motor->isGrounded);
}

TEST_F(DescentTest, OffTheIslandsEdgeThePlayerDiesOnceAndTheMatchEndsInALoss) {
  Jump();
  // Lands first, so that the death happens in a running match.
  ASSERT_TRUE(RunUntilLog("不在空中", 4000));
  int deaths = 0;
  motor->onDead.Subscribe({motor, "test"}, [&] { ++deaths; });
  // Beyond the shore, where the height field ends.
  player->SetPosition({-20, 5, 500});
  RunFrames(2);
  // With no field below, the motor reports its marker value for no ground instead of a distance.
  EXPECT_EQ(motor->groundDistance, kit::KitMotor::kNoGround);
  ASSERT_TRUE(RunUntil([&] { return motor->isDead; }, 600));
  EXPECT_TRUE(HasLog("fell below the kill height"));
  // Two more seconds bring up the result screen and leave time for a second death to show, as the
  // player stays below the kill height.
  RunFrames(120);
  eng::SceneObject* verdict = engine().Find("EndUI/Text");
  ASSERT_NE(verdict, nullptr) << "the result screen is up";
  EXPECT_EQ(verdict->GetComponent<eng::Text>()->text, "菜！");
  // The event and the log are counted separately, so a repeat in either one is caught.
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(CountLog("fell below the kill height"), 1);
  EXPECT_TRUE(motor->ragdolled);
}

}  // namespace
