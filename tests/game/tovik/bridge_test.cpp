// The platform message bridge: requests to the host, the receiver's queue and its dispatch by
// message id, the platform information and the remote switch.
#include <gmock/gmock.h>

#include "tovik_support.h"

namespace lc::test {
namespace {

using ::testing::ElementsAre;
using Tovik::GameEntry;
using Tovik::PlatformMessage;

// A booted framework whose start-up chain sends nothing (developer mode), so every request
// and answer in the test is the test's own.
class BridgeTest : public TovikTest {
 protected:
  // Booting on channel 1 makes the advert service send its own 104 and 103 in the first frame,
  // even in developer mode. Running that frame here puts them ahead of the test's requests, which
  // is why tests read the last request or the log after a mark.
  void SetUp() override {
    Boot(1, "dev_server");
    RunFrames(1);
  }
  // `from` is a value of Mark(), the size of the capture at that moment, so it is also the index
  // of the first entry written afterwards.
  int Errors(size_t from) {
    int n = 0;
    for (size_t i = from; i < capture().Entries().size(); ++i)
      if (capture().Entries()[i].level == eng::LogLevel::Error && capture().Entries()[i].kind == "log") ++n;
    return n;
  }
  std::vector<std::string> calls;
  // The tag is copied into the callback, but `this` is held as a pointer, so the callback may run
  // only while the fixture lives. Record("vivo") answered with code 1 appends "vivo:1".
  Tovik::SDKCallback Record(const std::string& tag) {
    return [this, tag](int code) { calls.push_back(tag + ":" + std::to_string(code)); };
  }
};

TEST_F(BridgeTest, RequestsCarryTheIdAndNoText) {
  size_t mark = Mark();
  // No frame runs after this request, so the test sees the sending side alone and the null
  // callback is never reached by an answer.
  GameEntry::OPPOSDK->OPPOADVideoPlay(std::nullopt, nullptr);
  ASSERT_FALSE(host().Requests().empty());
  EXPECT_EQ(host().Requests().back().id, 105);
  EXPECT_FALSE(host().Requests().back().text.has_value());
  EXPECT_TRUE(HasLog("SendNorraMessageToPlatform in norra:105", mark));
  EXPECT_TRUE(HasLog("OPPO video play  =>", mark));
}

TEST_F(BridgeTest, MessagesOfOneFrameAreDispatchedInThatFrameOldestFirst) {
  // VIVO is asked before OPPO although its ids are higher (200s against 105), so the expected
  // order can come from the order of arrival but not from sorting by id.
  GameEntry::VIVOSDK->VIVOADVideoPlay(std::nullopt, Record("vivo"));
  GameEntry::OPPOSDK->OPPOADVideoPlay(std::nullopt, Record("oppo"));
  calls.clear();
  RunFrames(1);  // the stub answers both in the next frame
  EXPECT_THAT(calls, ElementsAre("vivo:1", "oppo:1"));
}

TEST_F(BridgeTest, ForeignIdsAreDroppedSilently) {
  // A live callback is installed and its own answer used up first; otherwise a wrongly routed
  // message would have nothing to call and the empty list would prove nothing.
  GameEntry::OPPOSDK->OPPOADVideoPlay(std::nullopt, Record("oppo"));
  RunFrames(1);
  calls.clear();
  size_t mark = Mark();
  // 99 lies just below OPPO's base of 100, and 600 just past the hundred that starts at XiaoMi's
  // base of 500.
  for (int id : {99, 600, -2, 0, 1000000}) host().Answer(id, 1);
  // This is 2^64 - 1, which no signed 64-bit integer holds. It must still count as an integer id
  // that belongs to nobody, because an id that is not an integer would log an error and break the
  // count below.
  host().SendRaw(R"({"iMsgId": 18446744073709551615, "iPararm1": 1})");
  RunFrames(2);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Errors(mark), 0);
}

TEST_F(BridgeTest, RoutingLooksAtTheIdOnly) {
  // id 150 is OPPO's event 50, which OPPO does not route.
  size_t mark = Mark();
  // The hundreds choose the component and the rest is the event: 150 goes to OPPO as 100 + 50, and
  // the error line names 50, not 150.
  host().Answer(150, 1);
  RunFrames(1);
  EXPECT_TRUE(HasLog("PlatformMessage.PLATFORM_OPPO No EventId:50", mark));
  // A VIVO answer reaches the VIVO component though the channel is OPPO.
  GameEntry::VIVOSDK->VIVOADVideoPlay(std::nullopt, Record("vivo"));
  RunFrames(1);
  EXPECT_THAT(calls, ElementsAre("vivo:1"));
}

TEST_F(BridgeTest, TextThatIsNotJsonIsNotQueued) {
  size_t mark = Mark();
  host().SendRaw("{\"iMsgId\": 105,");
  RunFrames(1);
  EXPECT_TRUE(HasLog("host message is not valid JSON", mark));
  EXPECT_TRUE(GameEntry::CommonSDK->m_CommonSDKHelper->msgQueue.empty());
}

TEST_F(BridgeTest, AMessageNestedTooDeeplyIsRejectedLikeMalformedText) {
  // Without an iMsgId the error line prints the message; at this depth that used to crash.
  GameEntry::OPPOSDK->OPPOADVideoPlay(std::nullopt, Record("oppo"));
  RunFrames(1);
  calls.clear();
  size_t mark = Mark();
  host().SendRaw(std::string(100000, '[') + std::string(100000, ']'));
  // The brackets balance, so both texts are well-formed JSON and depth alone rejects them. Here
  // the nesting sits inside an object, which shows that the limit covers inner values as well as
  // the outermost one.
  host().SendRaw("{\"a\":" + std::string(3000, '[') + std::string(3000, ']') + "}");
  host().Answer(105, 1);
  // One frame is enough for the good answer. Texts refused for their depth do not hold up later
  // messages, unlike a message with a bad id, which costs the rest of the queue a frame.
  RunFrames(1);
  EXPECT_EQ(Errors(mark), 2);
  EXPECT_TRUE(HasLog("host message nests deeper than 64 levels", mark));
  EXPECT_THAT(calls, ElementsAre("oppo:1"));
}

TEST_F(BridgeTest, ABadIdDropsItsMessageAndDelaysTheRestOneFrame) {
  // The four cases are an id that is absent, a string, a floating-point number and a message that
  // is no object. 105.0 equals 105 in value but is still refused, so ids are checked by JSON type
  // and not converted.
  for (const char* bad : {R"({"iPararm1": 1})", R"({"iMsgId": "105", "iPararm1": 1})", R"({"iMsgId": 105.0, "iPararm1": 1})",
                          R"([105, 1])"}) {
    SCOPED_TRACE(bad);
    GameEntry::OPPOSDK->OPPOADVideoPlay(std::nullopt, Record("oppo"));
    RunFrames(1);
    calls.clear();
    size_t mark = Mark();
    host().SendRaw(bad);
    host().Answer(105, 1);
    // Dispatch stops for this frame at the bad message, so the 105 queued behind it stays there.
    // The next frame delivers it, which shows that the bad message was removed and not met again.
    RunFrames(1);
    EXPECT_TRUE(HasLog("host message without an integer iMsgId dropped", mark));
    EXPECT_TRUE(calls.empty());
    RunFrames(1);
    EXPECT_THAT(calls, ElementsAre("oppo:1"));
  }
}

TEST_F(BridgeTest, OneCallbackPerKindReplacedAndReused) {
  GameEntry::OPPOSDK->OPPOADVideoPlay(std::nullopt, Record("first"));
  // The callback belongs to the kind of request, not to the single request. Both requests are
  // still unanswered when it is replaced, so both answers go to "second" and "first" never runs.
  GameEntry::OPPOSDK->OPPOADVideoPlay(std::nullopt, Record("second"));
  RunFrames(1);
  EXPECT_THAT(calls, ElementsAre("second:1", "second:1"));  // each request got its answer
  calls.clear();
  // No new request precedes these two answers: the callback stays installed after it has run, and
  // it takes code 0 as well as code 1.
  host().Answer(105, 0);
  host().Answer(105, 1);
  RunFrames(1);
  EXPECT_THAT(calls, ElementsAre("second:0", "second:1"));
  calls.clear();
  // Other kinds keep their own callbacks.
  GameEntry::OPPOSDK->OPPOADInsterVideoPlay(std::nullopt, Record("inster"));
  RunFrames(1);
  EXPECT_THAT(calls, ElementsAre("inster:1"));
}

TEST_F(BridgeTest, AnAnswerWithoutAnIntegerCodeRunsNothing) {
  GameEntry::OPPOSDK->OPPOADVideoPlay(std::nullopt, Record("oppo"));
  RunFrames(1);
  calls.clear();
  size_t mark = Mark();
  // A missing code is not read as 0, which the start-up chain would take for a failure, and the
  // string "1" is not converted to a number. Each message logs its own line, hence the count of 2.
  host().SendRaw(R"({"iMsgId": 105})");
  host().SendRaw(R"({"iMsgId": 105, "iPararm1": "1"})");
  RunFrames(1);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(CountLog("without an integer iPararm1", mark), 2);
}

TEST_F(BridgeTest, ACallbackThatFailsDoesNotHoldUpTheNextMessage) {
  // The failing request goes first so that its answer is dispatched ahead of VIVO's. The exception
  // has to be caught and logged for that one message, or "vivo:1" would not arrive in the same
  // frame.
  GameEntry::OPPOSDK->OPPOADVideoPlay(std::nullopt, [](int) { eng::ThrowMissing("test"); });
  GameEntry::VIVOSDK->VIVOADVideoPlay(std::nullopt, Record("vivo"));
  calls.clear();
  size_t mark = Mark();
  RunFrames(1);
  EXPECT_TRUE(HasLog("missing object: test", mark));
  EXPECT_THAT(calls, ElementsAre("vivo:1"));
}

TEST_F(BridgeTest, OneReceiverForTheWholeProcess) {
  eng::SceneObject* receiver = engine().FindAnyByName("NorraKorpus4Platform");
  ASSERT_NE(receiver, nullptr);
  EXPECT_TRUE(receiver->IsHidden());
  RunToMenu();
  // Loading build index 0 again builds the start scene a second time while the first framework is
  // still alive, so a receiver created without looking for an existing one would be counted twice.
  engine().LoadScene(0);  // the framework's copy from a second start reuses it
  int receivers = 0;
  engine().ForEachObject([&](eng::SceneObject& o) { receivers += o.Name() == "NorraKorpus4Platform"; });
  EXPECT_EQ(receivers, 1);
}

TEST_F(TovikTest, WithoutAHostRequestsLeaveNoTrace) {
  // Must be set before Boot, which sets up the game with or without a host.
  withHost = false;
  Boot(1);
  RunFrames(1);
  size_t mark = Mark();
  GameEntry::OPPOSDK->OPPOCommon(3);
  // Sent directly, without a channel component, this writes nothing at all, so the two calls
  // together add exactly one entry to the log.
  GameEntry::CommonSDK->SendNorraMessageToPlatform(-2, std::nullopt);
  EXPECT_EQ(capture().Size(), mark + 1);  // only the channel's own line
  EXPECT_TRUE(HasLog("OPPO OPPOCommon =>3", mark));
}

// ---- platform information ----

struct InfoCase {
  const char* text;
  int channel;
  const char* server;
  const char* qq;
  const char* warning;  // null: none
};

class PlatformInfoTest : public TovikTest, public ::testing::WithParamInterface<InfoCase> {};

// The three statics must match even when the text is unusable: the channel falls back to 0 and the
// strings to empty, so nothing from an earlier text remains. Where no warning is expected, the log
// must not grow at all.
TEST_P(PlatformInfoTest, DefaultsForWhatIsMissing) {
  const InfoCase& c = GetParam();
  size_t mark = Mark();
  GameEntry::ApplyPlatformInfo(c.text);
  EXPECT_EQ(PlatformMessage::mChannel, c.channel);
  EXPECT_EQ(PlatformMessage::mServertype, c.server);
  EXPECT_EQ(PlatformMessage::mQQ, c.qq);
  if (c.warning) EXPECT_TRUE(HasLog(c.warning, mark));
  else EXPECT_EQ(capture().Size(), mark);
}

// Fallback works key by key. The string "2" and the number 7 have the wrong types and count as
// missing, while the valid server type beside them is kept. Channel 9 has the right type but is
// out of range, so it gets its own message. An unknown key such as "extra" is ignored without a
// line.
INSTANTIATE_TEST_SUITE_P(
    Texts, PlatformInfoTest,
    ::testing::Values(
        InfoCase{R"({"mServertype":"dev_server","mChannel":3,"mCompany":"c","mQQ":"42","extra":1})", 3, "dev_server", "42", nullptr},
        InfoCase{"", 0, "", "", "platform info is empty"},
        InfoCase{"not json {", 0, "", "", "platform info is not a JSON object"},
        InfoCase{"[1,2]", 0, "", "", "platform info is not a JSON object"},
        InfoCase{R"({"mChannel":2})", 2, "", "", "lacks mServertype, mCompany, mQQ"},
        InfoCase{R"({"mServertype":"public_server","mChannel":"2","mCompany":"c","mQQ":7})", 0, "public_server", "",
                 "lacks mChannel, mQQ"},
        InfoCase{R"({"mServertype":"public_server","mChannel":9,"mCompany":"c","mQQ":"1"})", 0, "public_server", "1",
                 "mChannel 9 is not a channel"}));

TEST_F(TovikTest, BadPlatformInfoStillStartsTheGame) {
  hostConfig.channel = 1;
  Restart();
  ResetFramework();
  // The text has to be replaced before the scene loads, since start-up reads it. Had channel 1
  // from the configuration still applied, requests would go out and the menu would come later than
  // frame 182.
  host().SetInfoText("garbage");
  content::RegisterAll(engine(), HostOptions(false, kRefused, kRefused));
  engine().LoadScene(0);
  EXPECT_EQ(RunToMenu(), 182u);  // channel 0: nothing to wait for
  EXPECT_TRUE(host().RequestIds().empty());
}

// ---- remote switch ----

TEST_F(TovikTest, RemoteSwitchUnreachableKeepsTheValue) {
  Boot(1);
  PlatformMessage::mNetSwitch = true;
  ASSERT_TRUE(RunUntilServed([&] { return LogContains("Error While Sending: "); }));
  EXPECT_TRUE(PlatformMessage::mNetSwitch);
}

TEST_F(TovikTest, RemoteSwitchErrorStatusBodyIsRead) {
  LoopbackServer server;
  // The status is 503, yet the body is applied: the switch turns true from "oppo", the key for
  // channel 1. The "Error While Sending" line is kept for requests that get no response.
  server.Route("/NorraAD/qorvusta.txt", R"({"oppo": true, "vivo": false, "hw": false})", 503);
  Boot(1, "public_server", HostOptions(false, server.Base(), kRefused));
  ASSERT_TRUE(RunUntilServed([&] { return PlatformMessage::mNetSwitch; }));
  EXPECT_FALSE(LogContains("Error While Sending"));
}

TEST_F(TovikTest, RemoteSwitchBodyThatIsNotJson) {
  LoopbackServer server;
  server.Route("/NorraAD/qorvusta.txt", "<html>moved</html>");
  Boot(2, "public_server", HostOptions(false, server.Base(), kRefused));
  // Set to true after Boot so that a body wrongly read as "false" would show up as a change.
  PlatformMessage::mNetSwitch = true;
  ASSERT_TRUE(RunUntilServed([&] { return LogContains("remote switch file is not a JSON object"); }));
  EXPECT_TRUE(PlatformMessage::mNetSwitch);
}

TEST_F(TovikTest, RemoteSwitchKeyFollowsTheChannel) {
  const std::string body = R"({"oppo": false, "vivo": true, "hw": false})";
  for (auto [channel, expected] : std::vector<std::pair<int, bool>>{{1, false}, {2, true}, {3, false}, {4, false}, {5, false}, {0, false}}) {
    PlatformMessage::mChannel = channel;
    // Starting from the opposite value means that a call which changes nothing fails the check.
    // "vivo" is the only true key in the body, so channel 2 alone may end up true.
    PlatformMessage::mNetSwitch = !expected;
    GameEntry::ApplySwitchBody(body);
    EXPECT_EQ(PlatformMessage::mNetSwitch, expected) << "channel " << channel;
  }
  // Ohayoo reads "hw".
  PlatformMessage::mChannel = 4;
  GameEntry::ApplySwitchBody(R"({"hw": true})");
  EXPECT_TRUE(PlatformMessage::mNetSwitch);
  // A key that is missing or not boolean leaves it unchanged, with the error logged.
  size_t mark = Mark();
  // The string "false" is not taken as a boolean, and the next body lacks "hw" altogether. Both
  // leave the true set above and log the same line.
  GameEntry::ApplySwitchBody(R"({"hw": "false"})");
  GameEntry::ApplySwitchBody(R"({"oppo": false})");
  EXPECT_TRUE(PlatformMessage::mNetSwitch);
  EXPECT_EQ(CountLog("remote switch file has no boolean \"hw\"", mark), 2);
}

}  // namespace
}  // namespace lc::test
