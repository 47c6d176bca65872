// The player progress store: balances in stored settings, the daily refill, the events.
#include <gtest/gtest.h>

#include "shell/StartUI.h"
#include "shell_fixture.h"

namespace shelltest {
namespace {

// Checks how coins and powers are kept in stored settings and when the powers are refilled. At
// each start the store compares the calendar date of its last refill with today's: an earlier
// date, or one it cannot read, sets the powers to 5 and stores the new moment. Later changes are
// written first and announced by event second. Stored settings outlive Restart, so a test can play
// several starts in a row and must clear them when its cases should not affect each other.
class ProgressStoreTest : public ShellTest {
 protected:
  // Uses the engine's current culture, so the expected text has the same form as the one the store
  // writes.
  std::string Zh(const eng::DateTime& t) { return engine().GetCulture().Format(t); }
};

TEST_F(ProgressStoreTest, FirstStartGivesFivePowersAndStoresTheRefillMoment) {
  const auto now = At(2026, 12, 23, 8, 5, 9);
  BootMenu(now, false);
  EXPECT_EQ(App().Coins(), 0);
  EXPECT_EQ(App().Powers(), 5);
  EXPECT_EQ(Stored().GetInt("Powers", -1), 5);
  EXPECT_EQ(Stored().GetString("LastPowerResetTime"), "2026/12/23 8:05:09");
  // Coins are written only when they change, so a first start leaves no entry for them.
  EXPECT_FALSE(Stored().HasKey("Coins"));
  EXPECT_NE(Find("StartUI"), nullptr) << "the store opens the title screen when first active";
}

TEST_F(ProgressStoreTest, RefillComparesCalendarDatesOnly) {
  struct Case {
    const char* name;
    int storedPowers;
    eng::DateTime lastRefill;
    int expectedPowers;
    bool refilled;
  };
  // Five seconds after midnight: a refill at 23:59:59 lies only six seconds back but on an earlier
  // date, so it counts as yesterday.
  const auto now = At(2026, 3, 10, 0, 0, 5);
  const Case cases[] = {
      {"yesterday, above five", 8, At(2026, 3, 9, 23, 59, 59), 5, true},
      {"yesterday, below five", 1, At(2026, 3, 9, 7, 0, 0), 5, true},
      {"today, earlier", 2, At(2026, 3, 10, 0, 0, 1), 2, false},
      {"clock set back before the stored date", 3, At(2026, 3, 11, 9, 0, 0), 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    Stored().DeleteAll();
    Stored().SetInt("Powers", c.storedPowers);
    Stored().SetString("LastPowerResetTime", Zh(c.lastRefill));
    BootMenu(now, false);
    EXPECT_EQ(App().Powers(), c.expectedPowers);
    EXPECT_EQ(Stored().GetInt("Powers", -1), c.expectedPowers);
    // The stored moment moves only together with a refill; otherwise it keeps its old value, even
    // one that lies in the future.
    EXPECT_EQ(Stored().GetString("LastPowerResetTime"), c.refilled ? Zh(now) : Zh(c.lastRefill));
    EXPECT_EQ(App().LastPowerResetTime(), c.refilled ? now : c.lastRefill);
  }
}

TEST_F(ProgressStoreTest, RunAcrossMidnightKeepsTheBalanceUntilTheNextStart) {
  BootMenu(At(2026, 5, 1, 23, 59, 50), false);
  App().ConsumePowers();
  App().ConsumePowers();
  ASSERT_EQ(App().Powers(), 3);
  // Carries the clock from 23:59:50 to 00:00:20 of the next day, which the check on the day
  // confirms.
  RunSeconds(30);
  ASSERT_EQ(engine().Clock().Now().day, 2);
  EXPECT_EQ(App().Powers(), 3);

  Restart();
  // The refill is decided at a start, so it takes this second boot for the new date to have an
  // effect.
  BootMenu(At(2026, 5, 2, 0, 1, 0), false);
  EXPECT_EQ(App().Powers(), 5);
}

TEST_F(ProgressStoreTest, BalancesChangeThroughThePropertiesStoredBeforeTheEvent) {
  BootMenu(At(2026, 5, 1, 12, 0, 0), false);
  std::vector<int> coins, storedDuringEvent;
  // Reads the stored value from inside the handler. Equal lists at the end prove that the write
  // comes before the event.
  App().OnCoinsChange.Subscribe({this, "coins"}, [&](int v) {
    coins.push_back(v);
    storedDuringEvent.push_back(Stored().GetInt("Coins", -999));
  });
  App().AddCoins(120);
  App().RemoveCoins(200);  // no check against the balance
  EXPECT_EQ(coins, (std::vector<int>{120, -80}));
  EXPECT_EQ(storedDuringEvent, coins);
  EXPECT_EQ(App().Coins(), -80);

  // Six from a balance of 5 gives -1: the store does not refuse to spend, so the caller has to
  // check first.
  for (int i = 0; i < 6; ++i) App().ConsumePowers();
  EXPECT_EQ(App().Powers(), -1);
  EXPECT_EQ(Stored().GetInt("Powers", 0), -1);

  Restart();
  BootMenu(At(2026, 5, 1, 13, 0, 0), false);
  EXPECT_EQ(App().Coins(), -80) << "negative balances are stored as such";
  EXPECT_EQ(App().Powers(), -1) << "same day: no refill";
}

TEST_F(ProgressStoreTest, ResetAllDataWritesWithoutRaisingEvents) {
  BootMenu(At(2026, 5, 1, 12, 0, 0), false);
  // Moves both balances off their defaults, so that the reset has something to undo.
  App().AddCoins(300);
  App().ConsumePowers();
  int events = 0;
  App().OnCoinsChange.Subscribe({this, "c"}, [&](int) { ++events; });
  App().OnPowersChange.Subscribe({this, "p"}, [&](int) { ++events; });
  App().ResetAllData();
  EXPECT_EQ(events, 0);
  EXPECT_EQ(App().Coins(), 0);
  EXPECT_EQ(App().Powers(), 5);
  EXPECT_EQ(Stored().GetInt("Coins", -1), 0);
  EXPECT_EQ(Stored().GetInt("Powers", -1), 5);
  EXPECT_EQ(Stored().GetString("LastPowerResetTime"), Zh(eng::DateTime::MinValue()));
}

TEST_F(ProgressStoreTest, UnreadableRefillDateCountsAsAbsent) {
  // The first text names the very day of the start. Had it been understood, the 2 powers would
  // have stayed, so the 5 expected below shows that it was treated as absent.
  const char* texts[] = {"2026-05-01 08:00:00", "5/1/2026 8:00:00 AM", "garbage", ""};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    Restart();
    Stored().DeleteAll();
    Stored().SetInt("Coins", 40);
    Stored().SetInt("Powers", 2);
    Stored().SetString("LastPowerResetTime", text);
    size_t mark = Mark();
    BootMenu(At(2026, 5, 1, 9, 0, 0), false);
    EXPECT_TRUE(HasLog("LastPowerResetTime", mark));
    EXPECT_EQ(App().Powers(), 5) << "one refill";
    EXPECT_EQ(App().Coins(), 40) << "the rest of the progress is kept";
    EXPECT_EQ(Stored().GetString("LastPowerResetTime"), "2026/5/1 9:00:00");
  }
}

TEST_F(ProgressStoreTest, RefillDateFollowsTheCulture) {
  // Must come before the boot, because the store reads and writes its date while starting.
  ASSERT_TRUE(engine().SetCulture("en-US"));
  BootMenu(At(2026, 12, 23, 20, 5, 9), false);
  EXPECT_EQ(Stored().GetString("LastPowerResetTime"), "12/23/2026 8:05:09 PM");
  App().ConsumePowers();

  Restart();
  // Set again after Restart, so that the text written in the American form is read back by the
  // same rules.
  ASSERT_TRUE(engine().SetCulture("en-US"));
  BootMenu(At(2026, 12, 23, 21, 0, 0), false);
  EXPECT_EQ(App().Powers(), 4) << "read back in the same culture: same day, no refill";
}

TEST_F(ProgressStoreTest, CurrentLevelOnlyWhileTheMatchSceneIsLoaded) {
  BootMenu(At(2026, 5, 1, 12, 0, 0), false);
  EXPECT_EQ(App().GetCurrentLevel(), 0);
  Stored().SetInt("GameLevel", 7);
  EXPECT_EQ(App().GetCurrentLevel(), 0) << "menu scene";
  engine().LoadScene(2);
  EXPECT_EQ(App().GetCurrentLevel(), 7);
  // With the entry gone the match scene gives 0 as well, the same answer as outside a match.
  Stored().DeleteKey("GameLevel");
  EXPECT_EQ(App().GetCurrentLevel(), 0) << "absent";
}

TEST_F(ProgressStoreTest, LaterCopyOfTheMenuSceneRemovesItselfWithoutReloading) {
  BootMenu(At(2026, 5, 1, 12, 0, 0), false);
  GameApp* live = &App();
  UIManager* screens = &Screens();
  App().AddCoins(10);
  // Changed behind the store's back: the live balance is 10, so a reload by the second copy would
  // show up as 999.
  Stored().SetInt("Coins", 999);  // a reload would pick this up
  engine().LoadScene(1);
  RunFrames(2);
  EXPECT_EQ(&App(), live);
  EXPECT_EQ(&Screens(), screens);
  EXPECT_EQ(App().Coins(), 10);
  EXPECT_EQ(engine().FindObjectsOfType<GameApp>().size(), 1u);
  EXPECT_EQ(engine().FindObjectsOfType<UIManager>().size(), 1u);
  // Includes hidden objects, so a second title screen could not go unnoticed.
  EXPECT_EQ(engine().FindObjectsOfType<StartUI>(true).size(), 1u);
}

}  // namespace
}  // namespace shelltest
