// The start-up chain on each channel, against the stub host: what the host receives, in
// order, what the chain logs, and the frame in which the main-menu scene arrives.
#include <gmock/gmock.h>

#include "tovik_support.h"
#include "start_pages.h"
#include "tovik/StartAll.h"

namespace lc::test {
namespace {

using ::testing::ElementsAreArray;

struct ChainCase {
  const char* name;
  int channel;
  const char* server;
  std::vector<int> ids;           // every request until the menu, in order
  uint64_t menuFrame;             // the frame whose scene step activates build index 1
  std::vector<const char*> logs;  // lines that appear, in this order
};

class StartupChainTest : public TovikTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(StartupChainTest, ReachesTheMainMenu) {
  const ChainCase& c = GetParam();
  Boot(c.channel, c.server);
  uint64_t frame = RunToMenu();
  EXPECT_EQ(frame, c.menuFrame);
  EXPECT_THAT(host().RequestIds(), ElementsAreArray(c.ids));
  size_t at = 0;
  for (const char* line : c.logs) {
    long found = capture().Find(line, at);
    ASSERT_GE(found, 0) << "missing, or out of order: " << line;
    at = static_cast<size_t>(found) + 1;
  }
  // The framework and the advert service came along; the advice page went with the load.
  EXPECT_TRUE(Tovik::GameEntry::OPPOSDK);
  EXPECT_TRUE(Tovik::ADParam::ADSDK::Instance);
  EXPECT_FALSE(Active("GameEntry/Canvas/pag_Advise"));
  EXPECT_EQ(engine().GetSettings().GetInt("IsAgree"), 1);
}

// The advert service's first native advert and banner go out in the first frame too, on the
// channels whose Admanager sends them (OPPO 104/103, VIVO 210/203, HUAWEI 304/303, XiaoMi 504/503).
INSTANTIATE_TEST_SUITE_P(
    Channels, StartupChainTest,
    ::testing::Values(
        ChainCase{"OPPO", 1, "public_server", {101, 104, 103, 106, 102}, 184,
                  {"OPPO AD init =>", "安卓传来信息 广告 : 1", "OPPO OPPOCommon =>6", "OPPO GameCenter Init =>",
                   "安卓传来信息 游戏中心 : 1"}},
        ChainCase{"VIVO", 2, "public_server", {201, 210, 203, 206, 202}, 184,
                  {"VIVO AD init =>", "安卓传来信息 广告 : 1", "VIVO VIVOCommon =>6", "VIVO GameCenter Init =>",
                   "安卓传来信息 游戏中心 : 1"}},
        ChainCase{"HUAWEI", 3, "public_server", {301, 304, 303, 302, 307, 306}, 185,
                  {"HUAWEI AD init =>", "安卓传来信息 广告 : 1", "HUAWEI GameCenter Init =>",
                   "安卓传来信息 游戏中心 : 1", "HUAWEI Login =>", "HUAWEI HUAWEICommon =>6"}},
        ChainCase{"Ohayoo", 4, "public_server", {401, 402}, 184,
                  {"Ohayoo AD init =>", "安卓传来信息 广告 : 1", "Ohayoo GameCenter Init =>",
                   "安卓传来信息 游戏中心 : 1"}},
        ChainCase{"XiaoMi", 5, "public_server", {501, 504, 503, 502}, 184,
                  {"XiaoMi AD init =>", "安卓传来信息 广告 : 1", "XiaoMi GameCenter Init =>",
                   "安卓传来信息 游戏中心 : 1"}},
        ChainCase{"Developer", 1, "dev_server", {104, 103}, 182, {"现在是ANDROID"}},
        ChainCase{"NoChannel", 0, "public_server", {}, 182, {"现在是ANDROID"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TovikTest, DeveloperModeSendsNoChannelStartRequest) {
  Boot(3, "dev_server");
  EXPECT_EQ(RunToMenu(), 182u);
  EXPECT_FALSE(LogContains("AD init =>"));
  EXPECT_FALSE(Active("GameEntry/Canvas/pag_Protocol"));
}

TEST_F(TovikTest, WithoutAHostTheGameStillStarts) {
  withHost = false;
  Boot(1);
  EXPECT_EQ(RunToMenu(), 182u);
  EXPECT_TRUE(HasLog("不存在安卓对象"));
  EXPECT_TRUE(HasLog("platform info is empty"));
  EXPECT_FALSE(LogContains("SendNorraMessageToPlatform in norra:"));
}

// An advert-service or game-centre failure is logged and the game is entered without the
// chain's later advert and game-centre steps.
struct FailCase {
  const char* name;
  int channel;
  int failEvent;
  std::vector<int> ids;
  uint64_t menuFrame;
  const char* line;
};

class StartupFailureTest : public TovikTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(StartupFailureTest, EntersWithoutAdverts) {
  const FailCase& c = GetParam();
  Boot(c.channel);
  host().SetPolicy(c.failEvent, host::Policy{host::PolicyKind::Code, 0});
  EXPECT_EQ(RunToMenu(), c.menuFrame);
  EXPECT_THAT(host().RequestIds(), ElementsAreArray(c.ids));
  EXPECT_TRUE(HasLog(c.line));
}

INSTANTIATE_TEST_SUITE_P(
    Channels, StartupFailureTest,
    ::testing::Values(FailCase{"OPPOAdvert", 1, 1, {101, 104, 103}, 183, "安卓传来信息 广告 : 0"},
                      FailCase{"OPPOGameCentre", 1, 2, {101, 104, 103, 106, 102}, 184, "安卓传来信息 游戏中心 : 0"},
                      FailCase{"VIVOAdvert", 2, 1, {201, 210, 203}, 183, "安卓传来信息 广告 : 0"},
                      FailCase{"OhayooAdvert", 4, 1, {401}, 183, "安卓传来信息 广告 : 0"},
                      FailCase{"XiaoMiGameCentre", 5, 2, {501, 504, 503, 502}, 184, "安卓传来信息 游戏中心 : 0"},
                      // HUAWEI still logs in; the splash advert is skipped after a failure.
                      FailCase{"HUAWEIAdvert", 3, 1, {301, 304, 303, 307}, 184, "安卓传来信息 广告 : 0"},
                      FailCase{"HUAWEIGameCentre", 3, 2, {301, 304, 303, 302, 307}, 185, "安卓传来信息 游戏中心 : 0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TovikTest, AHostThatNeverAnswersIsWaitedFor) {
  Boot(1);
  host().SetPolicy(2, host::Policy{host::PolicyKind::Never, 0});
  RunFrames(1200);
  EXPECT_EQ(engine().ActiveSceneIndex(), 0);
  EXPECT_TRUE(Active("GameEntry/Canvas/pag_Advise"));
  // A late answer still moves the chain on.
  uint64_t now = engine().FrameCount();
  host().Answer(102, 1);
  EXPECT_EQ(RunToMenu(), now + 182);
}

TEST_F(TovikTest, HuaweiLoginFailureKeepsTheLoginPage) {
  Boot(3);
  host().SetPolicy(7, host::Policy{host::PolicyKind::Fail, 0});
  RunFrames(300);
  EXPECT_EQ(engine().ActiveSceneIndex(), 0);
  EXPECT_TRUE(Active("GameEntry/Canvas/pag_hwlogin"));
  EXPECT_THAT(host().RequestIds(), ElementsAreArray({301, 304, 303, 302, 307}));

  // "BtnEnter" hides the page and asks again; this time the host accepts.
  host().SetPolicy(7, host::Policy{host::PolicyKind::Ok, 1});
  ASSERT_TRUE(Tap("pag_hwlogin/BtnEnter"));
  EXPECT_FALSE(Active("GameEntry/Canvas/pag_hwlogin"));
  EXPECT_EQ(host().RequestIds().back(), 307);
  RunFrames(1);
  EXPECT_EQ(host().RequestIds().back(), 306);
  EXPECT_NE(RunToMenu(), 0u);
  EXPECT_EQ(engine().ActiveSceneIndex(), 1);
}

TEST_F(TovikTest, HuaweiLoginExitQuits) {
  Boot(3);
  host().SetPolicy(7, host::Policy{host::PolicyKind::Fail, 0});
  RunFrames(10);
  ASSERT_TRUE(Tap("pag_hwlogin/BtnExit"));
  EXPECT_TRUE(engine().QuitRequested());
  EXPECT_EQ(engine().ActiveSceneIndex(), 0);
}

TEST_F(TovikTest, AdvicePageAndProtocolShowTheChannel) {
  Boot(3);
  RunFrames(1);
  EXPECT_FALSE(Active("pag_Advise/advise_default"));
  EXPECT_TRUE(Active("pag_Advise/advise_hw"));
  EXPECT_TRUE(Active("pag_Advise/hwImage"));
  EXPECT_FALSE(Active("pag_Advise/oppoImage"));
  EXPECT_TRUE(Active("pag_Advise/age/12"));  // the shipped rating
  EXPECT_FALSE(Active("pag_Advise/age/8"));
  auto* comp = Find("pag_Advise/adviseComp")->GetComponent<eng::Text>();
  EXPECT_EQ(comp->text, "著作权人：云川科技有限公司");
  EXPECT_EQ(Find("adviseComp/adviseNUM")->GetComponent<eng::Text>()->text, "登记号：2024SR0000000");
  // The generic text is filled in, then gives way to the channel's page.
  auto& ui = *Tovik::GameEntry::UI;
  EXPECT_THAT(ui.text_protocol->text, ::testing::HasSubstr("本游戏由云川科技有限公司提供"));
  EXPECT_THAT(ui.text_protocol->text, ::testing::HasSubstr("客服QQ：12345678"));
  EXPECT_FALSE(ui.text_protocol->Object().ActiveSelf());
  EXPECT_TRUE(ui.rt_content->Find("huaweipro")->Object().ActiveSelf());
  EXPECT_FALSE(Active("GameEntry/Canvas/pag_Protocol"));
  EXPECT_TRUE(ui.btn_close->Object().ActiveSelf());
}

TEST_F(TovikTest, AgeBadgeFollowsTheRating) {
  Boot(1);
  auto& ui = *Tovik::GameEntry::UI;
  for (auto [rating, shown] : std::vector<std::pair<int, int>>{{8, 1}, {12, 2}, {16, 3}, {10, 1}, {4, 0}, {20, 0}}) {
    ui.ageIndex = rating;
    ui.OnShow();
    for (int i = 1; i <= 3; ++i)
      EXPECT_EQ(ui.age->GetChild(i - 1)->Object().ActiveSelf(), i == shown) << "rating " << rating << " badge " << i;
  }
}

// The protocol page's OK after the chain already started (or developer mode already went
// for the game) hides the page and starts nothing again: every request goes out once and
// the main menu loads once.
TEST_F(TovikTest, OkButtonAfterTheChainStartedStartsNothingAgain) {
  struct Case {
    int channel;
    const char* server;
    std::vector<int> ids;
  };
  for (const Case& c : {Case{4, "public_server", {401, 402}}, Case{1, "public_server", {101, 104, 103, 106, 102}},
                        Case{1, "dev_server", {104, 103}}}) {
    SCOPED_TRACE(std::to_string(c.channel) + " " + c.server);
    Boot(c.channel, c.server);
    RunFrames(1);
    Tovik::GameEntry::UI->pag_Protocol->SetActive(true);
    Tovik::GameEntry::UI->pag_btn->SetActive(true);
    ASSERT_TRUE(Tap("pag_btn/btn_ok"));
    EXPECT_FALSE(Active("GameEntry/Canvas/pag_Protocol"));
    ASSERT_NE(RunToMenu(), 0u);
    const double loadedAt = engine().Time() - engine().TimeSinceLevelLoad();
    RunSeconds(4);
    EXPECT_THAT(host().RequestIds(), ElementsAreArray(c.ids));
    EXPECT_DOUBLE_EQ(engine().Time() - engine().TimeSinceLevelLoad(), loadedAt) << "the menu loaded again";
  }
}

TEST_F(TovikTest, CloseAndDeclineButtons) {
  Boot(1);
  RunFrames(1);
  auto& ui = *Tovik::GameEntry::UI;
  ui.pag_Protocol->SetActive(true);
  ui.rt_content->SetAnchoredPosition({0, 300});
  ASSERT_TRUE(Tap("pag_Protocol/btn_close"));
  EXPECT_FALSE(Active("GameEntry/Canvas/pag_Protocol"));
  EXPECT_EQ(ui.rt_content->AnchoredPosition(), eng::Vec2(0, 0));
  EXPECT_FALSE(engine().QuitRequested());
  ui.pag_Protocol->SetActive(true);
  ui.pag_btn->SetActive(true);
  ASSERT_TRUE(Tap("pag_btn/btn_no"));
  EXPECT_TRUE(engine().QuitRequested());
}

TEST_F(TovikTest, SceneLoadKeepsTheAdvicePageUpUntilDone) {
  Boot(0, "dev_server");
  RunFrames(1);
  auto& ui = *Tovik::GameEntry::UI;
  ui.pag_Advise->SetActive(false);
  Tovik::GameEntry::Scene->LoadSceneAsync(1);
  EXPECT_TRUE(ui.pag_Advise->ActiveSelf());
  RunFrames(1);  // the load activates in this frame, and the page goes at its end
  EXPECT_EQ(engine().ActiveSceneIndex(), 1);
  EXPECT_FALSE(ui.pag_Advise->ActiveSelf());
  EXPECT_TRUE(Find("GameEntry/CommonSDK"));  // the framework survived the change
}

// ---- the consent panel ----

class StartAllTest : public TovikTest {
 protected:
  // A start scene whose consent panel runs in advice mode, on a host without channel.
  void BootAdvising() {
    Restart();
    ResetFramework();
    content::RegisterAll(engine(), HostOptions(false, kRefused, kRefused));
    engine().RegisterScene(0, "Start", [](eng::Engine& e) { content::start::BuildStartAllPanel(e, true); });
    engine().LoadScene(0);
  }
};

TEST_F(StartAllTest, FirstStartAsksForConsent) {
  BootAdvising();
  engine().GetSettings().SetInt("Coins", 500);
  RunFrames(1);
  EXPECT_TRUE(Active("StartAllPanel/advise"));
  EXPECT_FALSE(Active("StartAllPanel/YS"));
  EXPECT_TRUE(Active("advise/age/12"));
  EXPECT_FALSE(engine().GetSettings().HasKey("Coins"));  // nothing kept without consent
  EXPECT_EQ(Find("advise/company")->GetComponent<eng::Text>()->text, "著作权人：云川科技有限公司");
  eng::Transform* privacy = Find("StartAll")->GetTransform().Find("StartAllPanel/YS/Scroll View/Viewport/Content/Text");
  ASSERT_NE(privacy, nullptr);
  EXPECT_THAT(privacy->Object().GetComponent<eng::Text>()->text,
              ::testing::AllOf(::testing::HasSubstr("云川科技有限公司（以下简称"), ::testing::Not(::testing::HasSubstr("COMPANY"))));
  RunSeconds(3.1);
  EXPECT_TRUE(Active("StartAllPanel/YS"));
  ASSERT_TRUE(Tap("YS/ysno"));
  RunFrames(5);
  EXPECT_TRUE(Active("StartAllPanel/YS"));
  EXPECT_EQ(engine().ActiveSceneIndex(), 0);
  ASSERT_TRUE(Tap("YS/ysok"));
  EXPECT_EQ(engine().GetSettings().GetInt("ruvo"), 1);
  EXPECT_TRUE(HasLog("页面跳转"));
  RunFrames(1);
  EXPECT_EQ(engine().ActiveSceneIndex(), 1);
}

TEST_F(StartAllTest, LaterStartGoesOnByItself) {
  engine().GetSettings().SetInt("ruvo", 1);
  BootAdvising();
  engine().GetSettings().SetInt("Coins", 70);
  RunSeconds(3.2);
  EXPECT_EQ(engine().ActiveSceneIndex(), 1);
  EXPECT_EQ(engine().GetSettings().GetInt("Coins"), 70);
}

TEST_F(TovikTest, StartAllOutsideAdviceModeOnlyHides) {
  Boot(1);
  engine().GetSettings().SetInt("Coins", 70);
  RunFrames(2);
  EXPECT_FALSE(Active("StartAll/StartAllPanel"));
  EXPECT_EQ(engine().GetSettings().GetInt("Coins"), 70);
  EXPECT_FALSE(LogContains("页面跳转"));
}

}  // namespace
}  // namespace lc::test
