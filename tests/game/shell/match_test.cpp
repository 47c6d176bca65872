// The match state, the pause screen and the result screen.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <vector>

#include "KitWeapon.h"
#include "shell/EndUI.h"
#include "shell/MainUI.h"
#include "shell/Pause_UI.h"
#include "shell_fixture.h"

namespace shelltest {
namespace {

// Takes a running match from its messages to what the player sees. A count change or a death leads
// to the result screen and a credit of coins, while pause and speed requests lead to the engine's
// time scale. The messages change the match state at once, but that state acts on them in a later
// frame, so the tests run frames between sending and checking. Screens and balances outlive the
// match scene while the match state does not, which is why several tests play a second match in
// the same run.
constexpr int kNative = 104;

class MatchTest : public ShellTest {
 protected:
  void SetUp() override {
    BootMenu(At(2026, 5, 1, 12, 0, 0));
    OpenMainMenu();
    StartMatch();
  }
  // Looked up afresh on each call, since the match state goes away with its scene. A reference
  // kept across a return to the menu would dangle.
  DataItem& Match() { return DataItem::Instance.Checked(); }
  // Arguments travel as text, so a count change of minus fourteen is sent as "-14".
  void Send(const std::string& op, eng::OpArg arg = {}) {
    engine().SendMessage(*Find("DataItem"), op, arg);
  }
  EndUI* Result() { return Screens().GetUI<EndUI>("EndUI"); }
  // Tests the pointer first, so it can also be asked before a result screen exists.
  bool ResultShown() { return Result() && Result()->Object().ActiveSelf(); }
};

TEST_F(MatchTest, FreshMatchStateHidesTheLandingObjects) {
  // The 15 include the player: taking 14 away leaves 1, which counts as the win.
  EXPECT_EQ(Match().GetAICount(), 15);
  EXPECT_FALSE(Match().isGameStart);
  EXPECT_FALSE(Match().dete_obj1->ActiveSelf());
  EXPECT_FALSE(Match().dete_obj2->ActiveSelf());
  Match().ShowDete();
  EXPECT_TRUE(Match().dete_obj1->ActiveSelf());
  EXPECT_TRUE(Match().dete_obj2->ActiveSelf());
}

TEST_F(MatchTest, CountIsADeltaAndOnlyExactlyOneEndsTheMatch) {
  struct Case {
    int from, delta;
    bool over;
  };
  // Only landing on 1 ends the match: 2 - 1 does, 3 - 1 = 2 does not, and 3 - 3 = 0 jumps past it
  // without ending anything.
  for (Case c : {Case{2, -1, true}, Case{3, -1, false}, Case{3, -3, false}, Case{15, -14, true}}) {
    SCOPED_TRACE(std::to_string(c.from) + " + " + std::to_string(c.delta));
    Match().ai_count = c.from;
    Match().isGameOver = false;
    Send("AICountSet", std::to_string(c.delta));
    EXPECT_EQ(Match().ai_count, c.from + c.delta);
    EXPECT_EQ(Match().isGameOver, c.over);
    // Lowering the flag before a frame runs keeps the last case, 15 - 14 = 1, from being
    // evaluated. The check after the loop relies on this.
    Match().isGameOver = false;
  }
  RunFrames(2);
  EXPECT_FALSE(ResultShown());
}

TEST_F(MatchTest, CountStopsAtTheLimitsOfItsRangeWithAWarning) {
  struct Case {
    int from;
    const char* delta;
    int to;
  };
  // Each sum leaves the range of int by a little or a lot: INT_MAX - 1 + 5 is 4 too high, and -3
  // plus INT_MIN is 3 too low. The count has to stop at the nearer limit instead of wrapping
  // round.
  for (Case c : {Case{INT_MAX - 1, "5", INT_MAX}, Case{INT_MIN + 1, "-5", INT_MIN}, Case{-3, "-2147483648", INT_MIN},
                 Case{3, "2147483647", INT_MAX}}) {
    SCOPED_TRACE(std::to_string(c.from) + " + " + c.delta);
    Match().ai_count = c.from;
    size_t mark = Mark();
    Send("AICountSet", c.delta);
    EXPECT_EQ(Match().ai_count, c.to);
    EXPECT_TRUE(HasLog("AI count held at " + std::to_string(c.to), mark));
  }
}

TEST_F(MatchTest, LastOneStandingWinsOnTheNextFrame) {
  Send("AICountSet", "-14");
  EXPECT_TRUE(Match().isGameOver);
  RunFrames(1);
  // The frame that evaluates the result also lowers the flag, so the flag is a request that gets
  // used up and not a lasting state.
  EXPECT_FALSE(Match().isGameOver);
  EXPECT_EQ(Match().ai_count, 1);
  ASSERT_TRUE(ResultShown());
  RunFrames(1);
  EXPECT_EQ(Result()->hint_text->text, "大吉大利\n今晚吃鸡");
  EXPECT_EQ(Result()->ai_count, 1);
  EXPECT_EQ(App().Coins(), 1000);
  // The credit is already in the stored settings, not just in the live balance.
  EXPECT_EQ(Stored().GetInt("Coins", 0), 1000);
}

TEST_F(MatchTest, ThePlayersDeathIsALoss) {
  Send("PlayerDied");
  RunFrames(1);
  ASSERT_TRUE(ResultShown());
  EXPECT_EQ(Result()->hint_text->text, "菜！");
  EXPECT_EQ(App().Coins(), 100);
}

TEST_F(MatchTest, ResultIsEvaluatedOncePerMatch) {
  Send("AICountSet", "-14");
  RunFrames(2);
  ASSERT_EQ(App().Coins(), 1000);
  Send("PlayerDied");
  // Moves the count from 1 to 2 and back to 1, which would meet the winning condition again. A
  // second evaluation would show as 2000 coins, or as 1100 for the death.
  Send("AICountSet", "1");
  Send("AICountSet", "-1");
  RunFrames(3);
  EXPECT_EQ(App().Coins(), 1000);
  EXPECT_EQ(Result()->hint_text->text, "大吉大利\n今晚吃鸡");
}

TEST_F(MatchTest, DeathFirstStaysALossWhenTheCountComesDownLater) {
  Match().PlayerDied();
  RunFrames(1);
  // The count now reaches 1, but the loss was evaluated a frame earlier. A second evaluation would
  // add 1000 to the 100 coins and change the text.
  Send("AICountSet", "-14");
  RunFrames(2);
  EXPECT_EQ(App().Coins(), 100);
  EXPECT_EQ(Result()->hint_text->text, "菜！");
}

// Once the player pressed "back", a late death or count change must not bring the result
// screen back over the loading screen, where its button would start a second return.
TEST_F(MatchTest, ResultScreenOpensOnceAndStaysUnderTheLoadingScreen) {
  Send("AICountSet", "-14");
  RunFrames(2);
  ASSERT_TRUE(ResultShown());
  int shows = 0;
  // The handler captures a local variable by reference and the screen outlives this test's scope,
  // so it must be removed again at the end under the same key.
  Result()->OnShow.Subscribe({this, "count"}, [&] { ++shows; });
  ASSERT_TRUE(Tap("EndUI/ReturnMain"));
  RunFrames(5);
  // The match scene must still be active here. Otherwise the messages below would have no match
  // state to reach and the test would prove nothing.
  ASSERT_EQ(engine().ActiveSceneIndex(), 2) << "still before the menu activates";
  Send("PlayerDied");
  Send("AICountSet", "1");
  Send("AICountSet", "-1");
  RunFrames(2);
  EXPECT_EQ(shows, 0);
  // Casts a ray at the centre of the return button: whatever lies on top there would take the
  // player's next tap, and it has to belong to the loading screen.
  eng::Vec2 button = static_cast<eng::RectTransform&>(Find("EndUI/ReturnMain")->GetTransform()).ScreenCenter();
  eng::SceneObject* top = engine().GetEventSystem().Raycast(button);
  ASSERT_NE(top, nullptr);
  EXPECT_TRUE(top->GetTransform().IsChildOf(&Find("LoadingUI")->GetTransform())) << top->Name();
  EXPECT_EQ(App().Coins(), 1000);
  Result()->OnShow.Unsubscribe({this, "count"});
}

TEST_F(MatchTest, SecondMatchOfTheRunGetsAFreshEvaluation) {
  Send("AICountSet", "-14");
  RunFrames(2);
  ASSERT_EQ(App().Coins(), 1000);
  // Taken before the return so that only requests made on the way back to the menu are counted.
  int natives = RequestCount(kNative);
  PressButton("EndUI/ReturnMain");
  ASSERT_TRUE(RunUntil([&] { return engine().ActiveSceneIndex() == 1; }, 120));
  // Gives the loading screen its three seconds to hide before the menu is inspected.
  RunSeconds(3);
  EXPECT_FALSE(Result()->Object().ActiveSelf());
  MainUI* menu = Screens().GetUI<MainUI>("MainUI");
  ASSERT_TRUE(menu && menu->Object().ActiveSelf());
  EXPECT_EQ(menu->coinText->text, "1000");
  EXPECT_GT(RequestCount(kNative), natives) << "the menu's adverts on its return";

  StartMatch();
  Send("PlayerDied");
  RunFrames(1);
  EXPECT_EQ(Result()->hint_text->text, "菜！");
  // The balance carries over from the first match: 1000 for the win plus 100 for this loss. Two
  // starts have also taken the powers from 5 to 3.
  EXPECT_EQ(App().Coins(), 1100);
  EXPECT_EQ(App().Powers(), 3);
}

// The result's figures follow each evaluation: the placing (1 for a win, else the
// participants left), the player's kills and the coins added; the next match shows its own.
TEST_F(MatchTest, TheResultShowsPlacingKillsAndCoinsOfEachMatch) {
  // Writes the kill count straight into the weapon component below the player. The player is
  // looked up on each call because the second match has its own.
  auto setKills = [&](int n) {
    eng::Transform* items = Match().player->Find("KitItemManager");
    ASSERT_TRUE(items && items->Object().GetComponent<kit::KitWeapon>());
    items->Object().GetComponent<kit::KitWeapon>()->kills = n;
  };
  // Reads the texts from the scene by path, in the order placing, kills, coins, headline, so one
  // comparison covers the whole screen.
  auto figures = [&] {
    return std::vector<std::string>{TextAt("EndUI/Figures/Placing/Value"), TextAt("EndUI/Figures/Kills/Value"),
                                    TextAt("EndUI/Figures/Coins/Value"), TextAt("EndUI/TextShadow")};
  };
  setKills(4);
  Send("AICountSet", "-14");
  RunFrames(2);
  EXPECT_EQ(figures(), (std::vector<std::string>{"#1", "4", "+1000", "大吉大利\n今晚吃鸡"}));

  PressButton("EndUI/ReturnMain");
  ASSERT_TRUE(RunUntil([&] { return engine().ActiveSceneIndex() == 1; }, 120));
  RunSeconds(3);
  StartMatch();
  setKills(2);
  // 15 - 9 leaves 6 participants, which does not end the match. The death that follows does, and
  // the 6 becomes the placing.
  Send("AICountSet", "-9");
  Send("PlayerDied");
  RunFrames(2);
  EXPECT_EQ(figures(), (std::vector<std::string>{"#6", "2", "+100", "菜！"}));
}

TEST_F(MatchTest, FirstPauseAsksForItsAdvertHalfAGameSecondAfterResuming) {
  int natives = RequestCount(kNative);
  ASSERT_TRUE(Tap("PauseBtn"));
  RunFrames(1);  // the match state applies the speed on its next frame
  auto* pause = Screens().GetUI<Pause_UI>("Pause_UI");
  ASSERT_TRUE(pause && pause->Object().ActiveSelf());
  EXPECT_FLOAT_EQ(Match().gameSpeed, 0);
  EXPECT_FLOAT_EQ(engine().TimeScale(), 0);
  RunSeconds(2);
  EXPECT_EQ(RequestCount(kNative), natives) << "game time stands still";

  ASSERT_TRUE(Tap("Pause_UI/Close"));
  EXPECT_FALSE(pause->Object().ActiveSelf());
  RunFrames(1);
  EXPECT_FLOAT_EQ(engine().TimeScale(), 1);
  // Together with the next step this brackets the delay of half a second: nothing after 0.4 s, one
  // request after 0.6 s.
  RunSeconds(0.4);
  EXPECT_EQ(RequestCount(kNative), natives);
  RunSeconds(0.2);
  EXPECT_EQ(RequestCount(kNative), natives + 1);

  // No frame runs before the check, so the request must be made while the message is being
  // handled.
  Send("PauseGame");
  EXPECT_EQ(RequestCount(kNative), natives + 2) << "later pauses ask at once";
  Send("ResumeGame");
  RunFrames(1);
  EXPECT_FLOAT_EQ(engine().TimeScale(), 1);
  Send("SpeedUpGame", "2.5");
  RunFrames(1);
  EXPECT_FLOAT_EQ(engine().TimeScale(), 2.5f);
}

// However the match scene is left, the next scene runs at normal speed.
TEST_F(MatchTest, LeavingTheMatchRestoresTheTimeScale) {
  struct Case {
    const char* name;
    std::function<void()> leave;
  };
  // Each way out starts from a time scale other than 1: 2, 0 and 3. The last one skips the result
  // screen, so the reset cannot depend on its button.
  std::vector<Case> cases{
      {"sped up, then back from the result screen",
       [&] {
         Send("SpeedUpGame", "2");
         Send("AICountSet", "-14");
         RunFrames(2);
         PressButton("EndUI/ReturnMain");
       }},
      {"paused, then the result screen over the pause screen",
       [&] {
         Send("PauseGame");
         // The result is still evaluated while game time stands still, because frames go on
         // running at a time scale of 0.
         Send("PlayerDied");
         RunFrames(2);
         PressButton("EndUI/ReturnMain");
       }},
      {"sped up, then another scene loaded directly", [&] {
         Send("SpeedUpGame", "3");
         RunFrames(1);
         engine().LoadScene(3);
       }}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first case uses the match begun in SetUp. Later ones wait for the menu and for the
    // loading screen to go, then start their own.
    if (engine().ActiveSceneIndex() != 2) {
      ASSERT_TRUE(RunUntil([&] { return engine().ActiveSceneIndex() == 1; }, 600));
      RunSeconds(3.5);
      StartMatch();
    }
    c.leave();
    ASSERT_TRUE(RunUntil([&] { return engine().ActiveSceneIndex() != 2; }, 600));
    RunFrames(1);  // the match state goes at the end of the frame that changed scenes
    EXPECT_FLOAT_EQ(engine().TimeScale(), 1);
  }
}

TEST_F(MatchTest, LeavingThroughPauseRestoresTheTimeScaleBeforeTheMenuLoads) {
  ASSERT_TRUE(Tap("PauseBtn"));
  RunFrames(1);
  ASSERT_FLOAT_EQ(engine().TimeScale(), 0);
  PressButton("Pause_UI/ReturnMain");
  // The scale is recorded inside the condition, at the first moment the menu scene is seen active.
  // Reading it after the wait could miss a reset that comes late; -1 shows that nothing was
  // recorded.
  float scaleWhenLoaded = -1;
  ASSERT_TRUE(RunUntil(
      [&] {
        if (engine().ActiveSceneIndex() != 1) return false;
        scaleWhenLoaded = engine().TimeScale();
        return true;
      },
      120));
  EXPECT_FLOAT_EQ(scaleWhenLoaded, 1);
  RunSeconds(3);
  EXPECT_FALSE(Screens().GetUI<Pause_UI>("Pause_UI")->Object().ActiveSelf());
  EXPECT_TRUE(Screens().GetUI<MainUI>("MainUI")->Object().ActiveSelf());
  EXPECT_EQ(App().Coins(), 0) << "leaving through pause credits nothing";
}

}  // namespace
}  // namespace shelltest
