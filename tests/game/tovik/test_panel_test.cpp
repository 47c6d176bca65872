// The channel test panel, opened with the start scene as `lastcircle --test-panel` does.
#include <gmock/gmock.h>

#include "tovik_support.h"
#include "tovik/GameMainSet.h"
#include "tovik/MoreBtn.h"

namespace lc::test {
namespace {

// Checks, channel by channel, which controls the test panel offers and which request ids its
// buttons send to the stub host. Open restarts the engine for one channel and runs the first
// frame; a test then taps objects by path, lets frames pass for the request and its answer, and
// reads the outcome from the host's request list, the on-screen texts or the panel's fields.
// Panel() looks the component up on each call, so it stays right when a test opens several
// channels in turn. The last test builds a MoreBtn by hand, without asking for the panel.
class TestPanelTest : public TovikTest {
 protected:
  void Open(int channel, const std::string& server = "public_server") {
    // Boot stops before the first frame, so one is run here before a test reads labels or greying.
    // Both hosts refuse at once, which keeps the network out of the results.
    Boot(channel, server, HostOptions(true, kRefused, kRefused));
    RunFrames(1);
  }
  GameMainSet& Panel() { return *Find("GameMainSet")->GetComponent<GameMainSet>(); }
  // Numbers start at 1 and the list at 0, so button 11 is btns[10]. The index is not checked: the
  // number must lie between 1 and the list's size.
  bool Interactable(int number) { return Panel().btns[static_cast<size_t>(number - 1)]->interactable; }
  std::string Text(const std::string& path) { return Find(path)->GetComponent<eng::Text>()->text; }
  // Presses a numbered button and lets its request go out.
  void Press(int number) {
    // A failed ASSERT returns from this helper alone; the calling test records the failure and
    // carries on.
    ASSERT_TRUE(Tap("test/SDK" + std::to_string(number)));
    RunFrames(1);
  }
};

TEST_F(TestPanelTest, DeveloperModeGreysEveryNumberedButton) {
  Open(1, "dev_server");
  for (int n = 1; n <= 11; ++n) EXPECT_FALSE(Interactable(n)) << n;
  EXPECT_FALSE(Active("start/btn_yszc"));
  EXPECT_FALSE(Active("start/btn_more"));
  ASSERT_TRUE(Tap("start/btn_start"));
  EXPECT_TRUE(Active("GameMainSet/test"));
  EXPECT_FALSE(Active("GameMainSet/start"));
  size_t sent = host().RequestIds().size();
  Press(3);
  RunFrames(2);
  // The tap itself succeeds on a greyed button, so the unchanged request count is what shows that
  // nothing was sent.
  EXPECT_EQ(host().RequestIds().size(), sent + 0);
}

TEST_F(TestPanelTest, HuaweiHidesTheContactLineAndGreysSevenToEleven) {
  Open(3);
  EXPECT_EQ(Text("start/channel"), "华为");
  EXPECT_FALSE(Active("start/contact"));
  // True for 1 to 4 and 6, so button 5 is expected grey along with 7 to 11.
  for (int n = 1; n <= 11; ++n) EXPECT_EQ(Interactable(n), n < 5 || n == 6) << n;
  EXPECT_FALSE(Active("start/btn_more"));
}

TEST_F(TestPanelTest, LabelsContactAndGreyingByChannel) {
  struct Row {
    int channel;
    const char* label;
    std::vector<int> greyed;
  };
  for (const Row& r : std::vector<Row>{{1, "OPPO", {5, 8, 9}}, {2, "VIVO", {5, 10, 11}}, {4, "Ohayoo", {5}}, {5, "XiaoMi", {5}}}) {
    SCOPED_TRACE(r.label);
    Open(r.channel);
    EXPECT_EQ(Text("start/channel"), r.label);
    // The number is the qq value that Boot puts into the host's configuration.
    EXPECT_EQ(Text("contact/emil"), "客服QQ：12345678");
    for (int n = 1; n <= 11; ++n)
      EXPECT_EQ(Interactable(n), std::find(r.greyed.begin(), r.greyed.end(), n) == r.greyed.end()) << n;
    EXPECT_EQ(Active("start/btn_more"), r.channel == 1);
  }
}

TEST_F(TestPanelTest, TwoWatchedVideosAreCounted) {
  Open(1);
  ASSERT_TRUE(Tap("start/btn_start"));
  EXPECT_EQ(Text("test/video"), "视频奖励数:0");
  for (int i = 0; i < 2; ++i) {
    Press(3);
    EXPECT_EQ(host().RequestIds().back(), 105);
    // Press has already run the frame that sends the request; this further frame lets the answer
    // reach the counter.
    RunFrames(1);
  }
  EXPECT_EQ(Text("test/video"), "视频奖励数:2");
  EXPECT_EQ(Panel().videoNum, 2);
  Press(4);  // OPPO's interstitial video counts too
  RunFrames(1);
  EXPECT_EQ(Text("test/video"), "视频奖励数:3");
}

TEST_F(TestPanelTest, VivoInterstitialVideoNeverCounts) {
  Open(2);
  ASSERT_TRUE(Tap("start/btn_start"));
  Press(4);
  EXPECT_EQ(host().RequestIds().back(), 208);
  RunFrames(3);  // the host answers 208, and nothing is waiting for it
  EXPECT_EQ(Panel().videoNum, 0);
  EXPECT_EQ(Text("test/video"), "视频奖励数:0");
  Press(8);  // the OPPO component, whatever the channel
  EXPECT_EQ(host().RequestIds().back(), 109);
}

TEST_F(TestPanelTest, ShortButtonListIsReportedAndTolerated) {
  Boot(1, "public_server", HostOptions(true, kRefused, kRefused));
  // Open would already have run the first frame, so the test calls Boot and shortens the list
  // before the panel sees it. Button 3 is still among the four left.
  Find("GameMainSet")->GetComponent<GameMainSet>()->btns.resize(4);
  RunFrames(1);
  EXPECT_TRUE(HasLog("GameMainSet: 4 numbered buttons, 11 expected"));
  ASSERT_TRUE(Tap("start/btn_start"));
  Press(3);
  EXPECT_EQ(host().RequestIds().back(), 105);
}

TEST_F(TestPanelTest, StaysOverSceneChangesUntilLeft) {
  Open(1);
  ASSERT_NE(RunToMenu(), 0u);
  EXPECT_TRUE(Active("GameMainSet/start"));
  ASSERT_TRUE(Tap("start/btn_yszc"));
  EXPECT_TRUE(Active("GameEntry/Canvas/pag_Protocol"));
  // The protocol page lies over the panel: the panel's buttons are covered until it closes.
  ASSERT_TRUE(Tap("start/btn_leave"));
  EXPECT_TRUE(Find("GameMainSet"));
  ASSERT_TRUE(Tap("pag_Protocol/btn_close"));
  EXPECT_FALSE(Active("GameEntry/Canvas/pag_Protocol"));
  ASSERT_TRUE(Tap("start/btn_leave"));
  EXPECT_FALSE(Find("GameMainSet"));
}

TEST_F(TestPanelTest, TheCubeTurns) {
  Open(1);
  eng::Vec3 before = Panel().cube->Position();
  RunFrames(30);
  // The turning is judged by position: after 30 frames the cube must be more than 0.1 units from
  // where it began.
  EXPECT_GT(glm::length(Panel().cube->Position() - before), 0.1f);
}

// Either condition is enough: channel 1 shows the button even with vivoApk, and oppoApk shows it
// even on channel 2. The middle row meets neither.
TEST_F(TovikTest, MoreGamesButtonOnlyForOppo) {
  for (auto [channel, platform, visible] : std::vector<std::tuple<int, Tovik::ADParam::Platform, bool>>{
           {1, Tovik::ADParam::Platform::vivoApk, true},
           {2, Tovik::ADParam::Platform::vivoApk, false},
           {2, Tovik::ADParam::Platform::oppoApk, true}}) {
    Boot(channel, "dev_server");
    RunFrames(1);
    // Set after Boot, which resets the framework's static state, and before MoreBtn is added and
    // gets its first frame.
    Tovik::ADParam::ADSDK::platform = platform;
    eng::SceneObject& more = engine().CreateUIObject("MoreBtn");
    more.AddComponent<eng::Image>();
    more.AddComponent<eng::Button>();
    more.AddComponent<MoreBtn>();
    RunFrames(1);
    EXPECT_EQ(more.ActiveSelf(), visible) << channel;
    if (visible) {
      more.GetComponent<eng::Button>()->Press();
      // No frame runs after the press, so the request must go out within the button's own handler.
      EXPECT_EQ(host().RequestIds().back(), 112);
    }
  }
}

}  // namespace
}  // namespace lc::test
