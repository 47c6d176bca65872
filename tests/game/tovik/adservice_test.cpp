// The advert parameters, the display limits and the advert service.
#include <gmock/gmock.h>

#include <functional>

#include "tovik_support.h"
#include "tovik/Admanager.h"

namespace lc::test {
namespace {

using Tovik::ADParam::AdParam;
using Tovik::ADParam::ADSDK;
using Tovik::ADParam::AdParamScriptObject;
using Tovik::ADParam::NativeType;
using Tovik::ADParam::Platform;

// Checks the advert service from its parameters to the requests that reach the stub host. The
// asset tests parse JSON without an engine; the others boot the framework at a fixed time, run one
// frame to start the service, then change its limits or lists and compare the requests and log
// lines that follow. The limit switches and the platform are statics of ADSDK, while dates, hours
// and identifier lists belong to the live instance. Starting the service already sends requests,
// so later checks compare against a count or log mark taken beforehand.
eng::DateTime At(const char* iso) { return *eng::DateTime::ParseIso(iso); }

int Count(const std::vector<int>& ids, int id) { return static_cast<int>(std::count(ids.begin(), ids.end(), id)); }

// The framework on OPPO in developer mode: the advert service runs, the start-up chain
// sends nothing. Wednesday 2025-01-01 is a working day.
class AdServiceTest : public TovikTest {
 protected:
  // Boot creates the service and the single frame starts it, which sends one native and one banner
  // request on OPPO. The clock is set before that frame so that the start sees a known time. Tests
  // that need the state before the start call Boot directly.
  void BootAds(int channel = 1, content::Options options = {}) {
    Boot(channel, "dev_server", options);
    engine().Clock().Set(At("2025-01-01 12:00:00"));
    RunFrames(1);
  }
  ADSDK& Sdk() { return *ADSDK::Instance; }
  // Counts every request since boot, including those of the start-up. The cast is needed because
  // host() is not const.
  size_t Sent() const { return const_cast<AdServiceTest*>(this)->host().RequestIds().size(); }
};

// ---- parameters ----

TEST(AdParamAsset, FromJsonRefusesWhatCannotServe) {
  // The smallest asset that is accepted. An empty identifier list stays empty, but a null one
  // becomes a list with one empty string, and an absent BlackWhiteOpen counts as true.
  const char* good = R"({"limitStrategy": {"start": {"hour": 7, "minute": 0}, "end": {"hour": 19, "minute": 0}},
                         "adParams": [{"adName": "a", "platform": 5, "BannerIDS": [], "NativeIDS": null}]})";
  std::string error;
  auto so = AdParamScriptObject::FromJson(nlohmann::json::parse(good), error);
  ASSERT_TRUE(so) << error;
  EXPECT_EQ(so->adParams[0].platform, Platform::huaweiRpk);
  EXPECT_TRUE(so->adParams[0].BannerIDS.empty());
  EXPECT_EQ(so->adParams[0].NativeIDS, std::vector<std::string>{""});
  EXPECT_TRUE(so->BlackWhiteOpen);
  // These are faults of structure, which reject the whole asset: a root that is not an object, no
  // limitStrategy, no entries in adParams, a missing end time, and an entry that is not an object.
  // A null result must come with an error text.
  for (const char* bad : {R"([])", R"({"adParams": [{}]})",
                          R"({"limitStrategy": {"start": {}, "end": {}}, "adParams": []})",
                          R"({"limitStrategy": {"start": {}}, "adParams": [{}]})",
                          R"({"limitStrategy": {"start": {}, "end": {}}, "adParams": [7]})"}) {
    error.clear();
    EXPECT_FALSE(AdParamScriptObject::FromJson(nlohmann::json::parse(bad), error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

// A field of the wrong type or out of range costs that field only: an error naming the asset,
// the field and the value, and the field's default.
TEST(AdParamAsset, AFieldOutOfRangeIsAnErrorNamingItAndKeepsItsDefault) {
  eng::Log log;
  auto capture = std::make_shared<eng::CaptureSink>();
  log.AddSink(capture);
  struct Case {
    const char* fields;  // merged into a sound asset
    const char* error;
    // Tells whether the parsed asset holds the expected default in place of the bad value.
    std::function<bool(const AdParamScriptObject&)> fallback;
  };
  // The numbers sit where a narrowing conversion would hide the fault: 4294969396 is 2^32 + 2100
  // and would wrap to the plausible year 2100, and 2147483648 is one past the largest 32-bit int.
  // 30 February has valid parts but is no date, so there the whole date falls back, not just the
  // day.
  const Case cases[] = {
      {R"({"limitTime": {"year": 4294969396}})", "广告参数SO: limitTime.year 4294969396 is not a whole number from 1 to 9999; using 1",
       [](auto& so) { return so.limitTime.year == 1; }},
      {R"({"limitTime": {"year": 1e300}})", "limitTime.year 1e+300 is not a whole number",
       [](auto& so) { return so.limitTime.year == 1; }},
      {R"({"limitTime": {"year": 2024, "month": 2, "day": 30}})", "limitTime {\"day\":30,\"month\":2,\"year\":2024} is not a date",
       [](auto& so) { return so.limitTime.year == 1 && so.limitTime.day == 1; }},
      {R"({"limitStrategy": {"start": {"hour": 99, "minute": 0}, "end": {"hour": -5, "minute": 0}}})",
       "limitStrategy.start.hour 99 is not a whole number from 0 to 23; using 0",
       [](auto& so) { return so.limitStrategy.start.hour == 0 && so.limitStrategy.end.hour == 0; }},
      {R"({"BlackWhiteOpen": "yes"})", "广告参数SO: BlackWhiteOpen \"yes\" is not true or false; using true",
       [](auto& so) { return so.BlackWhiteOpen; }},
      {R"({"adParams": [{"adName": 5, "platform": "pcApk", "BannerIDS": "b", "NativeIDS": ["n", 3]}]})",
       "adParams[0].platform \"pcApk\" is not a platform; using vivoApk",
       [](auto& so) {
         // A bad element inside a list becomes an empty string in its place, so the list keeps its
         // length; a value that is not a list at all gives the same single empty string as null
         // does.
         const AdParam& a = so.adParams[0];
         return a.adName.empty() && a.platform == Platform::vivoApk && a.BannerIDS == std::vector<std::string>{""} &&
                a.NativeIDS == (std::vector<std::string>{"n", ""});
       }},
      {R"({"adParams": [{"startAllData": {"age": 2147483648}}]})", "adParams[0].startAllData.age 2147483648 is not a whole number from 0 to 99; using 12",
       [](auto& so) { return so.adParams[0].startAllData->age == 12; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    nlohmann::json j = nlohmann::json::parse(R"({"limitTime": {"year": 2024, "month": 1, "day": 1}, "limitTime_treasure": {},
        "limitStrategy": {"start": {"hour": 7, "minute": 0}, "end": {"hour": 19, "minute": 0}}, "adParams": [{"adName": "a"}]})");
    // A merge patch joins objects key by key but replaces arrays whole. A case that gives only a
    // year therefore keeps month 1 and day 1, while a case with adParams drops the entry named
    // "a".
    j.merge_patch(nlohmann::json::parse(c.fields));
    size_t mark = capture->Size();
    std::string error;
    auto so = AdParamScriptObject::FromJson(j, error);
    ASSERT_TRUE(so) << error;
    EXPECT_TRUE(capture->Contains(c.error, mark)) << (capture->Size() > mark ? capture->Entries().back().text : "nothing logged");
    EXPECT_TRUE(c.fallback(*so));
    // The same fault read again is not logged again.
    mark = capture->Size();
    AdParamScriptObject::FromJson(j, error);
    EXPECT_EQ(capture->Size(), mark);
  }
}

TEST_F(AdServiceTest, ShippedAssetIsLoaded) {
  BootAds();
  EXPECT_TRUE(HasLog("获取广告参数，当前广告参数为：最后一圈，当前平台为：vivoApk"));
  EXPECT_TRUE(ADSDK::BlackWhiteOpen);
  EXPECT_TRUE(ADSDK::HasTreasure);
  EXPECT_FALSE(ADSDK::LimitLocationOpen);
  EXPECT_FALSE(ADSDK::LimitWorkingTimeOpen);
  // Three native identifiers are what the rotation tests below count on.
  EXPECT_EQ(Sdk().BannerIDS.size(), 1u);
  EXPECT_EQ(Sdk().NativeIDS.size(), 3u);
  EXPECT_EQ(Sdk().RewardVideoIDS.size(), 1u);
  EXPECT_EQ(Sdk().limit_start.hour, 7);
  EXPECT_EQ(Sdk().limit_end.hour, 19);
  EXPECT_TRUE(Sdk().IsLimitOver());
  EXPECT_TRUE(Sdk().CanOpenTreasure());
}

TEST_F(TovikTest, MissingAssetLeavesNoService) {
  TempDir empty;
  // The folder list belongs to the configuration, so the engine is restarted to take it up, and
  // the framework's statics are reset so that no earlier Instance can satisfy the last check.
  config.assetFolders = {empty.Path()};
  Restart();
  ResetFramework();
  auto& o = engine().CreateObject("ADSDK");
  o.AddComponent<ADSDK>();
  EXPECT_TRUE(HasLog("广告参数为空，请检查ADSDK"));
  EXPECT_TRUE(HasLog("广告参数SO没找到"));
  EXPECT_FALSE(ADSDK::Instance);
}

TEST_F(AdServiceTest, ALaterServiceRefreshesTheLiveOneAndGoes) {
  BootAds();
  ADSDK* live = ADSDK::Instance.Get();
  AdParamScriptObject so = *live->adParamScriptObject;
  so.adParams[0].BannerIDS = {"banner-new"};
  // Between BeginBuild and EndBuild the new component is held back from waking, which leaves time
  // to give it its parameters. Without this it would wake inside AddComponent, as the
  // missing-asset test shows, before the new banner list was set.
  engine().BeginBuild();
  auto& second = engine().CreateObject("ADSDK2");
  second.AddComponent<ADSDK>()->adParamScriptObject = std::make_shared<const AdParamScriptObject>(so);
  engine().EndBuild();
  EXPECT_EQ(ADSDK::Instance.Get(), live);
  EXPECT_EQ(live->BannerIDS, std::vector<std::string>{"banner-new"});
  // The live service takes over the new values at once, but the second object is only checked as
  // gone after a frame.
  RunFrames(1);
  EXPECT_FALSE(Find("ADSDK2"));
  EXPECT_TRUE(ADSDK::Instance);
}

// ---- display limits ----

TEST_F(AdServiceTest, WhitePackBlocksAllButPauseAndResult) {
  BootAds();
  engine().Clock().Set(At("2025-01-04 10:00:00"));  // a Saturday, after the release date
  ADSDK::BlackWhiteOpen = false;
  size_t mark = Mark(), sent = Sent();
  EXPECT_FALSE(Sdk().LimitCheck(false));
  EXPECT_FALSE(Sdk().CanOpenTreasure());
  Sdk().ShowBannerAd();
  Sdk().ShowNativeAd(NativeType::Other);
  EXPECT_EQ(Sent(), sent);
  // One line for each refused call: LimitCheck, CanOpenTreasure, the banner and the native advert
  // of type Other.
  EXPECT_EQ(CountLog("屏蔽原因 : 当前为白包", mark), 4);
  EXPECT_TRUE(HasLog("不显示banner - 被屏蔽 - 当前BannerID===banner-0001", mark));
  EXPECT_TRUE(HasLog("不显示原生 - 被屏蔽 - 当前NativeID===", mark));
  Sdk().ShowNativeAd(NativeType::Pause);
  Sdk().ShowNativeAd(NativeType::Result);
  // Pause and Result adverts get through the same block, each as one native request.
  EXPECT_EQ(Sent(), sent + 2);
  EXPECT_EQ(host().RequestIds().back(), 104);
  EXPECT_TRUE(HasLog("调用原生Pause调用原生 - 当前NativeID===", mark));
}

TEST_F(AdServiceTest, LocationLimitWhileTheLookupHasNotAnswered) {
  BootAds();
  // Waits until the lookup has really failed, so that the refusal below rests on a finished
  // attempt and not on one still under way.
  ASSERT_TRUE(RunUntilServed([&] { return LogContains("Couldn't connect"); }));
  EXPECT_FALSE(ADSDK::isAdInit);
  ADSDK::LimitLocationOpen = true;
  size_t mark = Mark();
  EXPECT_FALSE(Sdk().LimitCheck(false));
  long reason = capture().Find("当前地区被屏蔽原因 ： 广告初始化失败", mark);
  long blocked = capture().Find("屏蔽原因 : 当前地区被屏蔽", mark + 1);
  EXPECT_GE(reason, 0);
  // The cause is logged before the general refusal, so a reader of the log meets the reason first.
  EXPECT_GT(blocked, reason);
  ADSDK::LimitLocationOpen = false;
  EXPECT_TRUE(Sdk().LimitCheck(false));
}

// One answer of the lookup server, with whether it counts as an answer and whether the location is
// then blocked.
struct LookupCase {
  const char* body;
  int status;
  bool adInit;
  bool blocked;
};

class LookupTest : public AdServiceTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(LookupTest, AnswerDecidesTheLocation) {
  const LookupCase& c = GetParam();
  LoopbackServer server;
  // The route has to exist before the boot, because booting starts the lookup.
  server.Route("/getIp", c.body, c.status);
  BootAds(1, HostOptions(false, kRefused, server.Base()));
  // A good answer sets isAdInit; a failed one only leaves its HTTP status in the log, so the wait
  // accepts either.
  ASSERT_TRUE(RunUntilServed([&] { return ADSDK::isAdInit || LogContains("HTTP " + std::to_string(c.status)); }));
  EXPECT_EQ(ADSDK::isAdInit, c.adInit);
  // With the limit off the outcome is ignored.
  EXPECT_FALSE(ADSDK::IsLimitLocation());
  EXPECT_TRUE(Sdk().LimitCheck(false));
  ADSDK::LimitLocationOpen = true;
  EXPECT_EQ(ADSDK::IsLimitLocation(), c.blocked);
  EXPECT_EQ(Sdk().LimitCheck(false), !c.blocked);
}

// The city is searched for in the raw body, so the HTML answer blocks just as JSON does. The short
// form without the city suffix does not match. The last row is blocked because status 500 leaves
// the lookup unanswered, whatever its body says.
INSTANTIATE_TEST_SUITE_P(Answers, LookupTest,
                         ::testing::Values(LookupCase{R"({"ip":"1.2.3.4","city":"广东省深圳市"})", 200, true, true},
                                           LookupCase{R"({"ip":"1.2.3.4","city":"深圳"})", 200, true, false},
                                           LookupCase{R"(<p>上海市</p>)", 200, true, true},
                                           LookupCase{R"({"city":"成都市"})", 200, true, false},
                                           LookupCase{R"({"city":"北京市"})", 500, false, true}));

struct WindowCase {
  const char* now;
  int startHour, startMinute, endHour, endMinute;
  bool blocked;
};

class WindowTest : public AdServiceTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(WindowTest, WorkingHoursOnWorkingDays) {
  const WindowCase& c = GetParam();
  BootAds();
  // The boot fills these from the asset, so the case's hours are written afterwards.
  Sdk().limit_start = {c.startHour, c.startMinute};
  Sdk().limit_end = {c.endHour, c.endMinute};
  engine().Clock().Set(At(c.now));
  // The same window is asked three ways: without the switch, with the switch off, which gives
  // false whatever the time, and through LimitCheck once the switch is on.
  EXPECT_EQ(Sdk().IsWorkingHourNoSwitch(), c.blocked);
  EXPECT_FALSE(Sdk().IsWorkingHour());  // the switch is off
  ADSDK::LimitWorkingTimeOpen = true;
  size_t mark = Mark();
  EXPECT_EQ(Sdk().LimitCheck(false), !c.blocked);
  EXPECT_EQ(LogContains("屏蔽原因 : 当前工作时间被屏蔽", mark), c.blocked);
}

// The end minute belongs to the window in full: with an end of 19:00, 19:00:59 is still blocked
// and 19:01:00 is free. Saturday and Sunday are free at an hour that blocks on Monday.
INSTANTIATE_TEST_SUITE_P(Times, WindowTest,
                         ::testing::Values(WindowCase{"2025-01-01 19:00:59", 7, 0, 19, 0, true},
                                           WindowCase{"2025-01-01 19:01:00", 7, 0, 19, 0, false},
                                           WindowCase{"2025-01-01 06:59:59", 7, 0, 19, 0, false},
                                           WindowCase{"2025-01-01 07:00:00", 7, 0, 19, 0, true},
                                           WindowCase{"2025-01-03 12:00:00", 7, 0, 19, 0, true},   // Friday
                                           WindowCase{"2025-01-04 10:00:00", 7, 0, 19, 0, false},  // Saturday
                                           WindowCase{"2025-01-05 10:00:00", 7, 0, 19, 0, false},  // Sunday
                                           WindowCase{"2025-01-06 10:00:00", 7, 0, 19, 0, true},   // Monday
                                           WindowCase{"2025-01-01 07:05:00", 7, 30, 19, 15, true},
                                           WindowCase{"2025-01-01 19:15:00", 7, 30, 19, 15, true},
                                           WindowCase{"2025-01-01 19:16:00", 7, 30, 19, 15, false}));

TEST_F(AdServiceTest, ReleaseDates) {
  BootAds();
  // One minute ahead of the booted clock, so that the last part of the test can pass the date by
  // running time.
  Sdk().limitTime = At("2025-01-01 12:01:00");
  size_t mark = Mark();
  EXPECT_FALSE(Sdk().LimitCheck(false));
  EXPECT_TRUE(HasLog("屏蔽原因 : 当前时间未到", mark));
  EXPECT_FALSE(Sdk().CanOpenTreasure());  // the treasure follows the advert date
  EXPECT_TRUE(Sdk().LimitCheck(true));    // its own date is in the past
  Sdk().limitTime_treasure = At("2025-01-02 00:00:00");
  EXPECT_FALSE(Sdk().LimitCheck(true));
  EXPECT_TRUE(HasLog("宝箱屏蔽原因 : 当前时间未到", mark));
  // Carries the clock past 12:01. CanOpenTreasure then agrees although limitTime_treasure is still
  // a day ahead: that date counts only in LimitCheck(true).
  RunSeconds(60);
  EXPECT_TRUE(Sdk().LimitCheck(false));
  EXPECT_TRUE(Sdk().CanOpenTreasure());
}

TEST_F(AdServiceTest, TreasureSwitch) {
  BootAds();
  ADSDK::HasTreasure = false;
  size_t mark = Mark();
  EXPECT_FALSE(Sdk().CanOpenTreasure());
  // With the switch off the answer comes before any limit is checked, so nothing is logged.
  EXPECT_EQ(capture().Size(), mark);
  ADSDK::HasTreasure = true;
  EXPECT_TRUE(Sdk().CanOpenTreasure());
  EXPECT_TRUE(HasLog("打开宝箱", mark));
}

// ---- requests and loops ----

TEST_F(AdServiceTest, LoopsRepeatEveryTwentySecondsOfGameTime) {
  BootAds();
  auto ids = host().RequestIds();
  ASSERT_EQ(ids, (std::vector<int>{104, 103}));  // native first, at first activation
  EXPECT_TRUE(HasLog("调用原生Other调用原生 - 当前NativeID===native-0002"));
  // The checks lie on both sides of the 20 s mark, at 19.9 s and 20.1 s. The 60 frozen seconds add
  // no game time, and 20 more bring the third round. The index moves on before use, so the natives
  // run 0002, 0003, 0001.
  RunSeconds(19.9);
  EXPECT_EQ(host().RequestIds().size(), 2u);
  RunSeconds(0.2);
  EXPECT_EQ(host().RequestIds(), (std::vector<int>{104, 103, 104, 103}));
  EXPECT_TRUE(HasLog("当前NativeID===native-0003"));
  engine().SetTimeScale(0);
  RunSeconds(60);
  EXPECT_EQ(host().RequestIds().size(), 4u);
  engine().SetTimeScale(1);
  RunSeconds(20);
  EXPECT_EQ(Count(host().RequestIds(), 104), 3);
  EXPECT_EQ(Count(host().RequestIds(), 103), 3);
  EXPECT_TRUE(HasLog("当前NativeID===native-0001"));
}

TEST_F(AdServiceTest, ScreenRequestsShareTheRotation) {
  BootAds();
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    Sdk().ShowNativeAd(NativeType::Result);
    // lastNativeIndex points at the identifier just requested. The start-up loop has already used
    // native-0002, so the first request here gets native-0003, and the fourth comes round to it
    // again.
    seen.push_back(Sdk().NativeIDS[static_cast<size_t>(Sdk().lastNativeIndex)]);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"native-0003", "native-0001", "native-0002", "native-0003"}));
}

TEST_F(AdServiceTest, EmptyIdentifierListsLogAnEmptyIdentifier) {
  BootAds();
  Sdk().BannerIDS.clear();
  Sdk().NativeIDS.clear();
  size_t mark = Mark();
  Sdk().ShowBannerAd();
  Sdk().ShowNativeAd(NativeType::Other);
  // The loop and the direct call both log type Other, which makes the count 2. With no identifiers
  // there is nothing to rotate, so the index ends at 0 instead of being taken modulo an empty
  // size.
  Sdk().LoopNative();
  EXPECT_TRUE(HasLog("显示banner - 当前BannerID===", mark));
  EXPECT_EQ(CountLog("显示原生Other调用原生 - 当前NativeID===", mark), 2);
  EXPECT_EQ(Sdk().lastNativeIndex, 0);
}

TEST_F(AdServiceTest, OppoWithTopSetSendsNothing) {
  BootAds();
  auto* manager = Sdk().GetComponent<Tovik::ADParam::Admanager>();
  // The manager sits on the service's own object. A non-null top sends both calls down a branch
  // that only logs.
  manager->top = &engine().CreateObject("top");
  size_t mark = Mark(), sent = Sent();
  Sdk().ShowBannerAd();
  Sdk().ShowNativeAd(NativeType::Other);
  EXPECT_EQ(Sent(), sent);
  EXPECT_TRUE(HasLog("NORRA_ANDROID banner", mark));
  EXPECT_TRUE(HasLog("NORRA_ANDROID 原生", mark));
}

TEST_F(AdServiceTest, QuickAppHuaweiBuildHasNoLoops) {
  Boot(3, "dev_server");
  // Set between the boot and the first frame, because the loops are started in that frame. The 25
  // s that follow would otherwise contain a repeat at 20 s; a direct banner call still goes out.
  ADSDK::platform = Platform::huaweiRpk;
  RunFrames(1);
  RunSeconds(25);
  EXPECT_TRUE(host().RequestIds().empty());
  Sdk().ShowBannerAd();
  EXPECT_EQ(host().RequestIds(), std::vector<int>{303});
}

struct RewardCase {
  const char* name;
  int channel;
  // The channel number times 100 plus 5, so OPPO, channel 1, gives 105.
  int videoId;  // 0: nothing is requested
};

class RewardTest : public AdServiceTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardTest, TheActionRunsOnAnswerOne) {
  const RewardCase& c = GetParam();
  BootAds(c.channel);
  int paid = 0;
  size_t mark = Mark();
  Sdk().Reward([&] { paid += 1; });
  EXPECT_TRUE(HasLog("观看视频", mark));
  EXPECT_EQ(paid, 0);  // never inside the request
  RunFrames(1);
  // Without a channel the request is logged but leads to no video, so the action stays unpaid and
  // the rest does not apply.
  if (c.videoId == 0) {
    EXPECT_EQ(paid, 0);
    EXPECT_TRUE(NoLog("激励视频", mark));
    return;
  }
  EXPECT_EQ(host().RequestIds().back(), c.videoId);
  EXPECT_EQ(paid, 1);
  EXPECT_TRUE(HasLog("激励视频", mark));
  // A failed video pays nothing; two requests before the answer pay only the second.
  host().SetPolicy(5, host::Policy{host::PolicyKind::Fail, 0});
  // Each action adds a different power of ten, so the total shows which ones ran. The failed
  // video's 10 is dropped for good and does not turn up in the final sum.
  Sdk().Reward([&] { paid += 10; });
  RunFrames(1);
  EXPECT_EQ(paid, 1);
  host().SetPolicy(5, host::Policy{host::PolicyKind::Never, 0});
  Sdk().Reward([&] { paid += 100; });
  // Only one action is kept at a time: this one replaces the 100, and the single answer brings 1
  // to 1001.
  Sdk().Reward([&] { paid += 1000; });
  host().Answer(c.videoId, 1);
  RunFrames(1);
  EXPECT_EQ(paid, 1001);
}

INSTANTIATE_TEST_SUITE_P(Channels, RewardTest,
                         ::testing::Values(RewardCase{"OPPO", 1, 105}, RewardCase{"VIVO", 2, 205},
                                           RewardCase{"HUAWEI", 3, 305}, RewardCase{"Ohayoo", 4, 405},
                                           RewardCase{"XiaoMi", 5, 505}, RewardCase{"NoChannel", 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdServiceTest, BeforeTheServiceStartsNothingIsRequested) {
  Boot(1, "dev_server");
  ASSERT_TRUE(ADSDK::isMiniGame);
  bool paid = false;
  Sdk().Reward([&] { paid = true; });
  Sdk().ShowNativeAd(NativeType::Pause);
  Sdk().ShowBannerAd();
  EXPECT_TRUE(host().RequestIds().empty());
  // No frame has run since the boot, so the service exists but has not started. Running one now
  // shows that the earlier calls were dropped and not queued.
  RunFrames(1);
  EXPECT_FALSE(paid);
}

}  // namespace
}  // namespace lc::test
