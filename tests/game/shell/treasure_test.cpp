// The treasure box on the main menu.
#include <gtest/gtest.h>

#include "shell_fixture.h"
#include "screen_parts.h"
#include "tovik/Treasure.h"

namespace shelltest {
namespace {

// Boots the real main menu and works its treasure box: taps or SetWidth move the bar, a tap on a
// full bar requests a rewarded video, and the test answers that video by hand. The results are
// read from the box's active state, the player's powers and the stub host's request list, where
// this id is the rewarded video on the OPPO channel. A test must call Open before it uses any of
// the helpers.
constexpr int kVideo = 105;

class TreasureTest : public ShellTest {
 protected:
  void Open(const eng::DateTime& now = At(2026, 5, 2, 12, 0, 0),
            const std::function<void(AdParamScriptObject&)>& tweak = {}) {
    BootMenu(now, true, tweak);
    OpenMainMenu();
    RunFrames(1);
  }
  // The search includes inactive objects, because the tests still inspect the box after it has
  // been hidden.
  Treasure& Box() { return *engine().FindObjectOfType<Treasure>(true); }
  float Width() { return Box().hander->Rect()->Size().x; }
  void SetWidth(float w) {
    auto& rt = *Box().hander->Rect();
    // Size may differ from sizeDelta when anchors stretch the bar, so the difference is added
    // instead of assigning w.
    rt.sizeDelta.x += w - rt.Size().x;
  }
  void TapOpen() { Box().open->Press(); }
};

TEST_F(TreasureTest, TapsFillTheBarAndTheTapAfterTheThresholdOpensTheBox) {
  Open();
  ASSERT_TRUE(Box().Object().ActiveSelf());
  EXPECT_FLOAT_EQ(Box().maxWidth, 140);
  EXPECT_FLOAT_EQ(Width(), 0);
  host().SetPolicy(5, host::Policy{host::PolicyKind::Never});
  int taps = 0;
  float before = 0;
  // No frame runs in this loop, so the bar cannot drain between taps. Two taps give at most 118 of
  // 140, three give 120 to 177 and four at least 160, hence three or four.
  while (Width() < Box().maxWidth) {
    TapOpen();
    ++taps;
    float gain = Width() - before;
    EXPECT_GE(gain, 40);
    EXPECT_LE(gain, 59);
    before = Width();
  }
  EXPECT_TRUE(taps == 3 || taps == 4) << taps;
  EXPECT_EQ(RequestCount(kVideo), 0) << "the tap that passes the threshold only fills";
  size_t mark = Mark();
  TapOpen();
  EXPECT_TRUE(HasLog("激励视频", mark));
  EXPECT_FALSE(Box().Object().ActiveSelf());
  EXPECT_FLOAT_EQ(Width(), 0);
  EXPECT_EQ(RequestCount(kVideo), 1);
  EXPECT_EQ(App().Powers(), 5);
  host().Answer(kVideo, 1);
  RunFrames(2);
  EXPECT_EQ(App().Powers(), 6);
  EXPECT_EQ(TextAt("Background/PowerPanel/PowerText"), "6");
}

// The hint under the bar tells when the next tap opens the box.
TEST_F(TreasureTest, TheHintTellsWhenTheNextTapOpensTheBox) {
  Open();
  RunFrames(1);
  EXPECT_EQ(TextAt("Background/Treasure/Hint"), content::TreasureHint::kFilling);
  SetWidth(Box().maxWidth - 1);
  RunFrames(1);
  EXPECT_EQ(TextAt("Background/Treasure/Hint"), content::TreasureHint::kFilling);
  SetWidth(Box().maxWidth + 5);
  RunFrames(1);
  EXPECT_EQ(TextAt("Background/Treasure/Hint"), content::TreasureHint::kReady);
}

TEST_F(TreasureTest, BarDrainsByAStepPerFrame) {
  Open();
  SetWidth(30);
  // The step is 0.15 a frame: 30 - 190 * 0.15 = 1.5. Ten more frames reach 0, and the last step
  // may overshoot by at most one step.
  RunFrames(190);
  EXPECT_NEAR(Width(), 1.5f, 0.01f);
  RunFrames(15);
  EXPECT_LE(Width(), 0.001f);
  EXPECT_GE(Width(), -0.15f);
}

TEST_F(TreasureTest, RewardOnlyForAWatchedVideo) {
  for (int code : {0, 1}) {
    SCOPED_TRACE(code);
    // Each code gets a new engine, cleared statics and empty settings, so both rounds start from 5
    // powers.
    Restart();
    ResetStatics();
    Stored().DeleteAll();
    Open();
    host().SetPolicy(5, host::Policy{host::PolicyKind::Never});
    SetWidth(Box().maxWidth);  // exactly at the threshold opens
    TapOpen();
    EXPECT_FALSE(Box().Object().ActiveSelf());
    host().Answer(kVideo, code);
    RunFrames(2);
    EXPECT_EQ(App().Powers(), code == 1 ? 6 : 5);
  }
}

TEST_F(TreasureTest, NeverShownWhenTheLimitsRefuseIt) {
  struct Case {
    const char* name;
    eng::DateTime now;
    std::function<void(AdParamScriptObject&)> tweak;
  };
  // Each case changes one limit and leaves the rest open, so the named limit alone explains the
  // refusal.
  const Case cases[] = {
      {"no treasure", At(2026, 5, 2, 12, 0, 0), [](AdParamScriptObject& p) { p.HasTreasure = false; }},
      {"white pack", At(2026, 5, 2, 12, 0, 0), [](AdParamScriptObject& p) { p.BlackWhiteOpen = false; }},
      {"blocked city, lookup not answered", At(2026, 5, 2, 12, 0, 0),
       [](AdParamScriptObject& p) { p.LimitLocationOpen = true; }},
      {"working hours on a Wednesday", At(2026, 5, 6, 10, 0, 0),
       [](AdParamScriptObject& p) { p.LimitWorkingTimeOpen = true; }},
      {"release date ahead", At(2026, 5, 2, 12, 0, 0),
       [](AdParamScriptObject& p) { p.limitTime = Tovik::ADParam::SerializableDateTime(At(2026, 5, 3, 0, 0, 0)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    ResetStatics();
    // Taken before Open because the refusal is logged while the menu opens.
    size_t mark = Mark();
    Open(c.now, c.tweak);
    EXPECT_FALSE(Box().Object().ActiveSelf());
    EXPECT_TRUE(HasLog("宝箱显示失败", mark));
    RunFrames(5);
    EXPECT_FALSE(Box().Object().ActiveSelf());
  }
}

}  // namespace
}  // namespace shelltest
