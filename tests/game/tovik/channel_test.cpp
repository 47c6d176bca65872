// The five channel components: the ids they send and the answers they route.
#include <gmock/gmock.h>

#include "tovik_support.h"

namespace lc::test {
namespace {

using Tovik::GameEntry;

class ChannelTest : public TovikTest {
 protected:
  // Channel 1 is booted for all these tests, yet the components of the other four channels exist
  // and can send and receive as well.
  void SetUp() override {
    Boot(1, "dev_server");
    RunFrames(1);
  }
  // Returns 0 when nothing has been sent, which is no channel's id. Looking at the last request
  // skips the adverts that the first frame sends by itself.
  int LastId() { return host().RequestIds().empty() ? 0 : host().RequestIds().back(); }
};

TEST_F(ChannelTest, CommonRequestsAddTheChannelBase) {
  // The argument is the event alone and the component adds its base, so 10 on VIVO goes out as 200
  // + 10 = 210. The log line shows the 10 as it was passed in.
  GameEntry::VIVOSDK->VIVOCommon(10);
  EXPECT_EQ(LastId(), 210);
  EXPECT_TRUE(HasLog("VIVO VIVOCommon =>10"));
  GameEntry::OPPOSDK->OPPOCommon(12);
  EXPECT_EQ(LastId(), 112);
  GameEntry::HUAWEISDK->HUAWEICommon(6);
  EXPECT_EQ(LastId(), 306);
  GameEntry::OhayooSDK->OhayooCommon(3);
  EXPECT_EQ(LastId(), 403);
  GameEntry::XiaoMiSDK->XiaoMiCommon(9);
  EXPECT_EQ(LastId(), 509);
  // GetMessageId does the same sum from an event to a full id: 500 + 7 and 200 + 8.
  EXPECT_EQ(GameEntry::XiaoMiSDK->GetMessageId(7), 507);
  EXPECT_EQ(GameEntry::VIVOSDK->GetMessageId(8), 208);
}

TEST_F(ChannelTest, NamedRequestsSendTheirIdsAndLogTheirLines) {
  struct Req {
    std::function<void()> send;
    int id;
    const char* line;
  };
  // The answers are of no interest here, and no frame runs in this test to deliver them.
  auto none = [](int) {};
  // Text that is given goes to the end of the log line, as in the Ohayoo video entry; a request
  // without text ends at the arrow. The last entry must stay one without text, because the check
  // after the loop reads the last request.
  std::vector<Req> reqs = {
      {[&] { GameEntry::OPPOSDK->OPPOADInit(std::nullopt, none); }, 101, "OPPO AD init =>"},
      {[&] { GameEntry::OPPOSDK->OPPOADInsterVideoPlay(std::nullopt, none); }, 108, "OPPO inster video play  =>"},
      {[&] { GameEntry::VIVOSDK->VIVOADInsterVideoPlay(std::nullopt, none); }, 208, "VIVO inster video play  =>"},
      {[&] { GameEntry::HUAWEISDK->HUAWEILogin(std::nullopt, none); }, 307, "HUAWEI Login =>"},
      {[&] { GameEntry::HUAWEISDK->HUAWEIADInsterVideoPlay(std::nullopt, none); }, 308, "HUAWEI inster video play  =>"},
      {[&] { GameEntry::OhayooSDK->OhayooLogin(std::nullopt, none); }, 407, "Ohayoo Login =>"},
      {[&] { GameEntry::OhayooSDK->OhayooADVideoPlay(std::string("{\"a\":1}"), none); }, 405, "Ohayoo video play  =>{\"a\":1}"},
      {[&] { GameEntry::XiaoMiSDK->XiaoMiGameCenterInit(std::nullopt, none); }, 502, "XiaoMi GameCenter Init =>"},
      {[&] { GameEntry::XiaoMiSDK->XiaoMiLogin(std::nullopt, none); }, 507, "XiaoMi Login =>"},
  };
  for (auto& r : reqs) {
    // A fresh mark for each entry keeps a line logged by an earlier request from satisfying the
    // check.
    size_t mark = Mark();
    r.send();
    EXPECT_EQ(LastId(), r.id);
    EXPECT_TRUE(HasLog(r.line, mark));
  }
  EXPECT_EQ(host().Requests().back().text, std::nullopt);
}

// Which events each channel routes to a callback; every other one is an error line.
struct RouteCase {
  const char* name;
  int base;
  // Event numbers without the channel's base, so 5 on base 300 stands for message 305.
  std::vector<int> routed;
  const char* error;
};

class RoutingTest : public ChannelTest, public ::testing::WithParamInterface<RouteCase> {};

// Fills the component's callback fields directly instead of sending requests, then answers events
// 0 to 12 one at a time and sorts each outcome by the case's list: either exactly one callback
// runs, or none runs and an error line names the event.
TEST_P(RoutingTest, RoutesItsEventsAndReportsTheRest) {
  const RouteCase& c = GetParam();
  Tovik::ChannelSDKComponent* channel = nullptr;
  std::vector<int> hits;
  // Packs event and code into one number, so event 5 answered with 1 records 51. That tells a
  // callback run for the wrong event from one given the wrong code, as long as codes stay below
  // 10.
  auto hit = [&hits](int event) { return [&hits, event](int code) { hits.push_back(event * 10 + code); }; };
  switch (c.base) {
    case 100: {
      auto& o = *GameEntry::OPPOSDK;
      o.ADInitCallback = hit(1), o.GameCenterCallback = hit(2), o.ADVideoCallback = hit(5), o.ADInsterVideoCallback = hit(8);
      channel = &o;
      break;
    }
    case 200: {
      auto& o = *GameEntry::VIVOSDK;
      o.ADInitCallback = hit(1), o.GameCenterCallback = hit(2), o.ADVideoCallback = hit(5), o.ADInsterVideoCallback = hit(8);
      channel = &o;
      break;
    }
    case 300: {
      auto& o = *GameEntry::HUAWEISDK;
      o.ADInitCallback = hit(1), o.GameCenterCallback = hit(2), o.ADVideoCallback = hit(5), o.HWLoginCallback = hit(7),
      o.ADInsterVideoCallback = hit(8);
      channel = &o;
      break;
    }
    case 400: {
      // The interstitial callback is set here and for XiaoMi although neither case lists event 8.
      // Its answer must therefore end in the error line even with a callback in place.
      auto& o = *GameEntry::OhayooSDK;
      o.ADInitCallback = hit(1), o.GameCenterCallback = hit(2), o.ADVideoCallback = hit(5), o.HWLoginCallback = hit(7),
      o.ADInsterVideoCallback = hit(8);
      channel = &o;
      break;
    }
    default: {
      auto& o = *GameEntry::XiaoMiSDK;
      o.ADInitCallback = hit(1), o.GameCenterCallback = hit(2), o.ADVideoCallback = hit(5), o.HWLoginCallback = hit(7),
      o.ADInsterVideoCallback = hit(8);
      channel = &o;
      break;
    }
  }
  // The range goes below the first routed event and beyond the last one, 8, so the gaps and both
  // ends are covered.
  for (int event = 0; event <= 12; ++event) {
    hits.clear();
    size_t mark = Mark();
    host().Answer(c.base + event, 1);
    RunFrames(1);
    bool routed = std::find(c.routed.begin(), c.routed.end(), event) != c.routed.end();
    if (routed) {
      // Comparing the whole vector also fails if a second callback runs for the same answer.
      EXPECT_EQ(hits, std::vector<int>{event * 10 + 1}) << "event " << event;
      EXPECT_TRUE(NoLog("No EventId", mark));
    } else {
      EXPECT_TRUE(hits.empty()) << "event " << event;
      EXPECT_TRUE(HasLog(std::string(c.error) + std::to_string(event), mark));
    }
  }
  EXPECT_EQ(channel->Base(), c.base);
}

// OPPO and VIVO leave out the login event 7, Ohayoo and XiaoMi leave out event 8, and HUAWEI
// routes both. A change to a component's routing has to be matched in its list here.
INSTANTIATE_TEST_SUITE_P(
    Channels, RoutingTest,
    ::testing::Values(RouteCase{"OPPO", 100, {1, 2, 5, 8}, "PlatformMessage.PLATFORM_OPPO No EventId:"},
                      RouteCase{"VIVO", 200, {1, 2, 5, 8}, "PlatformMessage.PLATFORM_VIVO No EventId:"},
                      RouteCase{"HUAWEI", 300, {1, 2, 5, 7, 8}, "PlatformMessage.PLATFORM_HUAWEI No EventId:"},
                      RouteCase{"Ohayoo", 400, {1, 2, 5, 7}, "PlatformMessage.PLATFORM_Ohayoo No EventId:"},
                      RouteCase{"XiaoMi", 500, {1, 2, 5, 7}, "PlatformMessage.PLATFORM_XiaoMi No EventId:"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChannelTest, ALoginAnswerReachesTheLoginHandler) {
  // -1 is neither of the codes 0 and 1 that the host's answers use in these tests, so it shows
  // that the handler has not run yet.
  int got = -1;
  GameEntry::XiaoMiSDK->XiaoMiLogin(std::nullopt, [&](int code) { got = code; });
  EXPECT_EQ(got, -1);  // never inside the request
  RunFrames(1);
  EXPECT_EQ(got, 1);
}

}  // namespace
}  // namespace lc::test
