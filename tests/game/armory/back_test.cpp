/*
 * Walks the way back out of the armory through the real screens, by taps and frames alone. The
 * first test plays from the start screen to the armory and back, and the second enters the armory
 * scene directly.
 */
#include <gtest/gtest.h>

#include "armory/WeaponUI.h"
#include "content.h"
#include "fixture.h"
#include "shell/GameApp.h"

namespace {

class ArmoryBackTest : public lc::test::EngineTest {};

// From the main menu into the armory and back, as a player does it.
TEST_F(ArmoryBackTest, BackShowsLoadingThenMainMenuSceneThenTheMainMenuAfterThreeSeconds) {
  content::RegisterAll(engine(), {});
  ASSERT_TRUE(engine().LoadScene(1));
  RunFrames(2);
  ASSERT_TRUE(Tap("StartUI/Background/StartGame"));
  RunFrames(2);
  ASSERT_TRUE(Tap("MainUI/Background/Panel/WeaponRepository"));
  // The armory counts as reached only when its scene is active and the old menu is gone.
  ASSERT_TRUE(RunUntil([&] { return engine().ActiveSceneIndex() == 3 && Find("MainUI") == nullptr; }, 600));
  RunFrames(2);
  ASSERT_TRUE(Find("WeaponUI"));
  ASSERT_TRUE(GameApp::Instance);
  const int coins = GameApp::Instance->Coins();
  const int powers = GameApp::Instance->Powers();

  ASSERT_TRUE(Tap("WeaponUI/Button"));
  EXPECT_FALSE(Find("WeaponUI"));
  EXPECT_TRUE(Find("LoadingUI"));
  // The three seconds run from the tap; scene 1 becomes active earlier, with the menu still
  // absent.
  const double asked = engine().Time();
  ASSERT_TRUE(RunUntil([&] { return engine().ActiveSceneIndex() == 1; }, 600));
  EXPECT_FALSE(Find("MainUI"));
  ASSERT_TRUE(RunUntil([&] { return Find("MainUI") != nullptr; }, 600));
  EXPECT_NEAR(engine().Time() - asked, 3.0, 0.1);
  EXPECT_FALSE(Find("LoadingUI"));
  EXPECT_EQ(GameApp::Instance->Coins(), coins);
  EXPECT_EQ(GameApp::Instance->Powers(), powers);
}

TEST_F(ArmoryBackTest, BackWithoutScreenManagerKeepsTheArmoryOpen) {
  content::RegisterAll(engine(), {});
  // Skipping the start scene leaves no screen manager, so the button only logs and the armory
  // stays.
  ASSERT_TRUE(engine().LoadScene(3));
  RunFrames(2);
  ASSERT_TRUE(Tap("WeaponUI/Button"));
  EXPECT_TRUE(Find("WeaponUI"));
  EXPECT_TRUE(HasLog("no screen manager"));
}

}  // namespace
