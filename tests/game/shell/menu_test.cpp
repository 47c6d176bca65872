// The title screen, the main menu and the loading screen.
#include <gtest/gtest.h>

#include <climits>

#include "shell/LoadingUI.h"
#include "shell/MainUI.h"
#include "shell/PromptManager.h"
#include "shell_fixture.h"

namespace shelltest {
namespace {

// Follows the player from the title screen through the main menu into a match or the armoury, by
// pressing the real buttons and reading the texts. Starting a match costs a power; without one, a
// prompt offers a video whose answer decides whether anything is granted. Balance changes reach
// the menu's texts through events, and advert requests are counted by the numbers below. The scene
// changes go through the loading screen, which hides on its own timer and not when the load ends,
// so tests wait for the scene and for the screen separately.
constexpr int kBanner = 103, kNative = 104, kVideo = 105;

class MenuTest : public ShellTest {
 protected:
  // Dereferences the result directly, so the main menu must have been opened before this is
  // called.
  MainUI& Menu() { return *Screens().GetUI<MainUI>("MainUI"); }
  // The search covers only active windows here, so a prompt that was closed and kept for reuse
  // gives null.
  PromptWnd* ShownPrompt() {
    for (auto* w : engine().FindObjectsOfType<PromptWnd>()) return w;
    return nullptr;
  }
};

TEST_F(MenuTest, TitleScreenOpensTheMainMenuAndIsGoneForGood) {
  BootMenu(At(2026, 5, 1, 12, 0, 0));
  ASSERT_NE(Find("StartUI"), nullptr);
  OpenMainMenu();
  // The screen is gone from the screen manager itself, not merely hidden.
  EXPECT_EQ(Screens().Find("StartUI"), nullptr);
  EXPECT_NE(Find("MainUI"), nullptr);
  EXPECT_EQ(TextAt("Background/CoinPanel/CoinText"), "0");
  EXPECT_EQ(TextAt("Background/PowerPanel/PowerText"), "5");
}

// The menu scene sets the control scheme: touch, the phone's own, unless the stored
// "InputMode" or the run's option says keyboard; the option wins over the stored setting.
TEST_F(MenuTest, ControlSchemeIsTouchUnlessTheSettingOrTheOptionSaysOtherwise) {
  struct Case {
    const char* stored;  // null: nothing stored
    const char* option;
    InputMode mode;
  };
  // The option is looked at first, then the stored text, then touch as the default. Stored
  // "keyboard" with option "touch" gives Joystick, and the unknown stored word "mouse" also falls
  // back to Joystick.
  for (const Case& c : {Case{nullptr, "", InputMode::Joystick}, Case{"keyboard", "", InputMode::Keyboard},
                        Case{"touch", "", InputMode::Joystick}, Case{nullptr, "keyboard", InputMode::Keyboard},
                        Case{"keyboard", "touch", InputMode::Joystick}, Case{"touch", "keyboard", InputMode::Keyboard},
                        Case{"mouse", "", InputMode::Joystick}}) {
    SCOPED_TRACE(std::string(c.stored ? c.stored : "(none)") + " / " + c.option);
    Restart();
    // Stored settings survive Restart, so without this one case's "InputMode" would leak into the
    // next, and the cases with nothing stored would not be that.
    Stored().DeleteAll();
    if (c.stored) Stored().SetString("InputMode", c.stored);
    content::Options options;
    options.inputMode = c.option;
    // Registers the scenes by hand instead of using BootMenu, because the option has to be in
    // place before the menu scene loads.
    content::RegisterAll(engine(), options);
    ASSERT_TRUE(engine().LoadScene(1));
    RunFrames(1);
    EXPECT_EQ(App().inputMode, c.mode);
    // A warning is expected for the unknown word and for no other case. The null test comes first
    // because a string_view must not be built from a null pointer.
    EXPECT_EQ(LogContains("neither touch nor keyboard"), c.stored && std::string_view(c.stored) == "mouse");
    if (c.stored) {
      EXPECT_EQ(Stored().GetString("InputMode"), c.stored) << "the option is for this run only";
    }
  }
}

TEST_F(MenuTest, BalanceTextsFollowEveryChangeShownOrHidden) {
  BootMenu(At(2026, 5, 1, 12, 0, 0));
  OpenMainMenu();
  App().AddCoins(1000);
  EXPECT_EQ(Menu().coinText->text, "1000");
  // The changes below happen while the menu is hidden, so its texts must follow the events and not
  // a refresh on showing.
  Screens().HideUI("MainUI");
  App().SetPowers(9);
  App().RemoveCoins(1);
  EXPECT_EQ(Menu().powerText->text, "9");
  EXPECT_EQ(Menu().coinText->text, "999");
  App().ResetAllData();  // raises no events: the texts keep their old values
  EXPECT_EQ(Menu().powerText->text, "9");
  EXPECT_EQ(Menu().coinText->text, "999");
}

TEST_F(MenuTest, AdvertsOneSecondAfterTheFirstAppearanceAndAtOnceOnEveryReturn) {
  BootMenu(At(2026, 5, 1, 12, 0, 0));
  OpenMainMenu();
  // 0.9 s and then 1.1 s bracket the delay of one second after the menu first appears.
  RunSeconds(0.9);
  EXPECT_EQ(RequestCount(kBanner), 0);
  EXPECT_EQ(RequestCount(kNative), 0);
  RunSeconds(0.2);
  EXPECT_EQ(RequestCount(kBanner), 1);
  EXPECT_EQ(RequestCount(kNative), 1);
  for (int back = 1; back <= 2; ++back) {
    // No time passes before the counts are read, so on a return the requests are made inside the
    // call itself.
    App().ReturnToMain();
    EXPECT_EQ(RequestCount(kBanner), 1 + back);
    EXPECT_EQ(RequestCount(kNative), 1 + back);
  }
}

TEST_F(MenuTest, StartWithOnePowerSpendsItAndLoadsTheMatch) {
  BootMenu(At(2026, 5, 1, 12, 0, 0));
  OpenMainMenu();
  App().SetPowers(1);
  PressButton("Background/Panel/StartGame");
  EXPECT_EQ(App().Powers(), 0);
  // The default of -1 tells a stored 0 from a missing entry.
  EXPECT_EQ(Stored().GetInt("Powers", -1), 0);
  ASSERT_TRUE(RunUntil([&] { return engine().ActiveSceneIndex() == 2; }, 120));
  EXPECT_TRUE(Menu().Object().ActiveSelf()) << "hidden only three seconds after the load began";
  RunSeconds(3);
  EXPECT_FALSE(Menu().Object().ActiveSelf());

  // Shows the menu again while the match scene stays loaded, so the scene index is still 2 further
  // down. The balance is 0 by now, and the same button must open the prompt.
  App().ReturnToMain();
  size_t mark = Mark();
  PressButton("Background/Panel/StartGame");
  ASSERT_NE(ShownPrompt(), nullptr);
  EXPECT_EQ(ShownPrompt()->contentText->text, "没有足够的体力，确定要观看广告获取体力吗？");
  EXPECT_EQ(App().Powers(), 0);
  RunSeconds(1);
  EXPECT_EQ(engine().ActiveSceneIndex(), 2);
  // No message about a scene since the mark means that no load was even begun.
  EXPECT_TRUE(NoLog("Scene", mark));
}

TEST_F(MenuTest, StartWithoutPowersOffersAnAdvertAndNeverStartsTheMatch) {
  BootMenu(At(2026, 5, 1, 12, 0, 0));
  OpenMainMenu();
  App().SetPowers(0);
  int natives = RequestCount(kNative);
  PressButton("Background/Panel/StartGame");
  EXPECT_EQ(RequestCount(kNative), natives + 1);
  ASSERT_NE(ShownPrompt(), nullptr);
  EXPECT_EQ(ShownPrompt()->titleText->text, "提示");
  EXPECT_EQ(ShownPrompt()->contentText->text, "没有足够的体力，确定要观看广告获取体力吗？");
  ASSERT_TRUE(Tap("PromptWnd/ConfirmBtn"));
  EXPECT_EQ(RequestCount(kVideo), 1);
  RunFrames(2);  // the stub host answers the video with 1
  EXPECT_EQ(App().Powers(), 1);
  // Longer than a load and its screen take, so a match started by the reward would have shown up
  // by now.
  RunSeconds(4);
  EXPECT_EQ(engine().ActiveSceneIndex(), 1);
  EXPECT_TRUE(Menu().Object().ActiveSelf());
  EXPECT_EQ(Menu().powerText->text, "1");
}

TEST_F(MenuTest, TopUpsGrantOnlyWhenTheVideoIsWatched) {
  struct Case {
    const char* button;
    const char* text;
    int code;
    int coins, powers;
  };
  // From 0 coins and 5 powers, a watched video gives 1 power or 100 coins, and an answer of 0
  // leaves both balances as they were.
  const Case cases[] = {
      {"Background/PowerPanel/Add", "确定要观看广告获取体力吗？", 1, 0, 6},
      {"Background/PowerPanel/Add", "确定要观看广告获取体力吗？", 0, 0, 5},
      {"Background/CoinPanel/Add", "确定要观看广告获取金币吗？", 1, 100, 5},
      {"Background/CoinPanel/Add", "确定要观看广告获取金币吗？", 0, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " answered " + std::to_string(c.code));
    Restart();
    ResetStatics();
    Stored().DeleteAll();
    BootMenu(At(2026, 5, 1, 12, 0, 0));
    OpenMainMenu();
    // Keeps the stub host from answering by itself, so that the code given through Answer below is
    // the one that counts.
    host().SetPolicy(5, host::Policy{host::PolicyKind::Never});
    int natives = RequestCount(kNative);
    ASSERT_TRUE(Tap(c.button));
    EXPECT_EQ(RequestCount(kNative), natives + 1);
    ASSERT_NE(ShownPrompt(), nullptr);
    EXPECT_EQ(ShownPrompt()->contentText->text, c.text);
    ASSERT_TRUE(Tap("PromptWnd/ConfirmBtn"));
    // The prompt closes on confirming, before the video has been answered.
    EXPECT_EQ(ShownPrompt(), nullptr);
    host().Answer(kVideo, c.code);
    RunFrames(2);
    EXPECT_EQ(App().Coins(), c.coins);
    EXPECT_EQ(App().Powers(), c.powers);
    EXPECT_EQ(Menu().coinText->text, std::to_string(c.coins));
    EXPECT_EQ(Menu().powerText->text, std::to_string(c.powers));
  }
}

TEST_F(MenuTest, ARewardOnABalanceNearTheLimitStopsThereAndNeverTurnsNegative) {
  // Stored before booting because the balance is read at the start. 2147483597 + 100 would pass
  // INT_MAX by 50.
  Stored().SetInt("Coins", INT_MAX - 50);
  BootMenu(At(2026, 5, 1, 12, 0, 0));
  OpenMainMenu();
  host().SetPolicy(5, host::Policy{host::PolicyKind::Never});
  ASSERT_TRUE(Tap("Background/CoinPanel/Add"));
  ASSERT_TRUE(Tap("PromptWnd/ConfirmBtn"));
  size_t mark = Mark();
  host().Answer(kVideo, 1);
  RunFrames(2);
  EXPECT_EQ(App().Coins(), INT_MAX);
  EXPECT_EQ(Stored().GetInt("Coins"), INT_MAX);
  EXPECT_EQ(Menu().coinText->text, "2147483647");
  EXPECT_TRUE(HasLog("Coins held at 2147483647: 2147483597 + 100 is out of range", mark));
}

TEST_F(MenuTest, ArmoryCostsNothing) {
  BootMenu(At(2026, 5, 1, 12, 0, 0));
  OpenMainMenu();
  ASSERT_TRUE(Tap("Background/Panel/WeaponRepository"));
  ASSERT_TRUE(RunUntil([&] { return engine().ActiveSceneIndex() == 3; }, 120));
  RunSeconds(3);
  // Opening scene 3 uses the same loading path as a match but leaves the full 5 powers.
  EXPECT_EQ(App().Powers(), 5);
  EXPECT_EQ(App().Coins(), 0);
  EXPECT_FALSE(Menu().Object().ActiveSelf());
}

TEST_F(MenuTest, LoadingBarJumpsAtNinetyHoldsHalfASecondAndHidesAfterThree) {
  BootMenu(At(2026, 5, 1, 12, 0, 0));
  OpenMainMenu();
  PressButton("Background/Panel/StartGame");
  // The reference stays valid to the end of the test because the screen is hidden and reused, not
  // destroyed.
  LoadingUI& loading = *Screens().GetUI<LoadingUI>("LoadingUI");
  EXPECT_EQ(loading.sceneIndex, 2);
  EXPECT_EQ(loading.progress_value_text->text, "0%");
  EXPECT_FLOAT_EQ(loading.progress_slider->Value(), 0);
  // The text stops at 90% while the slider is already full. The scene becomes active only after
  // the hold that is measured next.
  ASSERT_TRUE(RunUntil([&] { return loading.progress_value_text->text == "90%"; }, 5));
  EXPECT_FLOAT_EQ(loading.progress_slider->Value(), 1);
  const double jumped = engine().Time();
  ASSERT_TRUE(RunUntil([&] { return engine().ActiveSceneIndex() == 2; }, 120));
  EXPECT_NEAR(engine().Time() - jumped, 0.5, 0.05);
  EXPECT_TRUE(loading.Object().ActiveSelf());
  // The hide timer runs from the opening: about 0.5 s of hold plus 2.3 s is still below three
  // seconds, and another 0.3 s passes it.
  RunSeconds(2.3);
  EXPECT_TRUE(loading.Object().ActiveSelf());
  RunSeconds(0.3);
  EXPECT_FALSE(loading.Object().ActiveSelf());

  // Opening it again reuses the screen and starts a new load.
  Screens().ShowUI<LoadingUI>("LoadingUI", 1, 3, nullptr);
  EXPECT_EQ(Screens().GetUI<LoadingUI>("LoadingUI"), &loading);
  ASSERT_TRUE(RunUntil([&] { return engine().ActiveSceneIndex() == 1; }, 120));
}

TEST_F(MenuTest, LoadOutlastingTheScreenStillActivates) {
  BootMenu(At(2026, 5, 1, 12, 0, 0));
  OpenMainMenu();
  // Hidden (after 0.2 s here) before its load reaches activation: the load goes on.
  UIBase* screen = Screens().ShowUI<LoadingUI>("LoadingUI", 2, 0.2f, nullptr);
  ASSERT_NE(screen, nullptr);
  // Past the screen's own 0.2 s but short of the half-second hold, so the load is still pending
  // when its screen disappears. It must not depend on the screen staying active.
  RunSeconds(0.3);
  EXPECT_FALSE(screen->Object().ActiveSelf()) << "hidden before the load has activated";
  EXPECT_EQ(engine().ActiveSceneIndex(), 1);
  ASSERT_TRUE(RunUntil([&] { return engine().ActiveSceneIndex() == 2; }, 120));
}

}  // namespace
}  // namespace shelltest
