// The host bridge and the stub host: the contract table, policies, delays, and delivery of
// host-to-scene messages on the main thread, hidden objects included.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "engine/json.h"
#include "fixture.h"

using namespace eng;

namespace {

// Keeps the frame count beside each text, so a test can check when a message arrived as well as
// what it said. Messages find it by object name and then by the operation name listed in its
// table.
struct Receiver : Component {
  std::vector<std::pair<uint64_t, std::string>> got;
  void OnMessageFromPlatform2Norra(const std::string& text) { got.emplace_back(GetEngine().FrameCount(), text); }
  // The table is static because callers get a pointer to it: it has to outlive the call, and one
  // copy serves every Receiver.
  const OperationTable* Operations() const override {
    static const OperationTable t{Op("OnMessageFromPlatform2Norra", &Receiver::OnMessageFromPlatform2Norra)};
    return &t;
  }
};

class HostBridgeTest : public lc::test::EngineTest {
 protected:
  // Belongs to the engine that exists when the fixture is built. The tests that call Restart() do
  // not use it afterwards; one that needs it then has to create a new receiver.
  Receiver* receiver = engine().CreateHiddenObject("NorraKorpus4Platform").AddComponent<Receiver>();
  // Needs a host: without one CurrentActivity() is null, as NoActivityMeansNoHost shows.
  void Request(int id) { engine().CurrentActivity()->Call("SendNorraMessageToPlatform", id, std::nullopt); }
  // Ids come back in delivery order. A text that is not JSON, or has no number under iMsgId,
  // throws and so fails the test.
  std::vector<int> AnsweredIds() const {
    std::vector<int> ids;
    for (auto& [frame, text] : receiver->got) ids.push_back(nlohmann::json::parse(text)["iMsgId"].get<int>());
    return ids;
  }
};

TEST_F(HostBridgeTest, DefaultTableAnswersTheContractEventsInTheNextFrame) {
  RunFrames(1);
  // Every event of every channel, asked in frame 1.
  for (int channel = 1; channel <= 5; ++channel)
    for (int event : {1, 2, 3, 4, 5, 6, 7, 8, 10, 12}) Request(channel * 100 + event);
  // An id outside the channel * 100 + event scheme: it gets no answer but is still recorded.
  Request(-2);
  // Nothing may be delivered from inside the call itself, only once a frame runs.
  EXPECT_TRUE(receiver->got.empty());
  RunFrames(1);
  // Answers keep the order of the requests. Events 1, 2 and 5 are answered on every channel, 7
  // only on channels 3 to 5, 8 only on 1 to 3, and 3, 4, 6, 10 and 12 on none.
  EXPECT_EQ(AnsweredIds(), (std::vector<int>{101, 102, 105, 108, 201, 202, 205, 208, 301, 302, 305, 307, 308, 401, 402,
                                             405, 407, 501, 502, 505, 507}));
  for (auto& [frame, text] : receiver->got) {
    EXPECT_EQ(frame, 2u);
    EXPECT_EQ(nlohmann::json::parse(text)["iPararm1"], 1);
  }
  // 5 channels times 10 events, plus the -2: requests are recorded whether or not they are
  // answered, and only 21 are.
  EXPECT_EQ(host().RequestIds().size(), 51u);
}

// A policy is set per event, not per full id: the one for 5 governs request 205, which is event 5
// of channel 2.
TEST_F(HostBridgeTest, PoliciesAndDelay) {
  struct Case {
    const char* policy;
    std::vector<int> codes;
  };
  for (const auto& c : {Case{"fail", {0}}, Case{"code=7", {7}}, Case{"never", {}}, Case{"twice", {1, 1}}, Case{"ok", {1}}}) {
    receiver->got.clear();
    // The dereference needs a policy text that parses, so refused texts are checked apart from
    // this table. Each round replaces the policy of the round before.
    host().SetPolicy(5, *host::Policy::Parse(c.policy));
    Request(205);
    RunFrames(1);
    std::vector<int> codes;
    for (auto& [frame, text] : receiver->got) codes.push_back(nlohmann::json::parse(text)["iPararm1"].get<int>());
    EXPECT_EQ(codes, c.codes) << c.policy;
  }
  EXPECT_FALSE(host::Policy::Parse("code=x"));
  receiver->got.clear();
  host().SetDelay(5);
  // The five rounds above ran one frame each, so this is 5 and the answer is due in frame 10.
  // Running on to frame 15 would also show a second delivery.
  uint64_t asked = engine().FrameCount();
  Request(101);
  RunFrames(10);
  ASSERT_EQ(receiver->got.size(), 1u);
  EXPECT_EQ(receiver->got[0].first, asked + 5);
}

TEST_F(HostBridgeTest, GetInfoIsOneJsonObjectFromTheSettings) {
  // The settings have to be in place before Restart(), which brings up the host that reports them.
  hostConfig = {3, "dev_server", "某某公司", "12345"};
  Restart();
  // CallText returns its answer directly, so no frame has to run, unlike the message requests
  // above.
  auto info = nlohmann::json::parse(engine().CurrentActivity()->CallText("getInfo"));
  EXPECT_EQ(info["mChannel"], 3);
  EXPECT_EQ(info["mServertype"], "dev_server");
  EXPECT_EQ(info["mCompany"], "某某公司");
  EXPECT_EQ(info["mQQ"], "12345");
}

TEST_F(HostBridgeTest, MessagesPostedFromAnotherThreadArriveOnTheMainThreadInOrder) {
  std::thread poster([this] {
    for (int i = 0; i < 3; ++i)
      engine().Inbox().Post({"NorraKorpus4Platform", "OnMessageFromPlatform2Norra", OpArg(std::to_string(i)), 0});
  });
  // Joining first means all three posts are in the inbox before the frame starts, so a single
  // frame must deliver them all.
  poster.join();
  RunFrames(1);
  ASSERT_EQ(receiver->got.size(), 3u);
  EXPECT_EQ(receiver->got[0].second, "0");
  EXPECT_EQ(receiver->got[2].second, "2");
  // A message for an unknown object is dropped with a log line; the frame itself goes on.
  engine().Inbox().Post({"Nobody", "Op", {}, 0});
  RunFrames(1);
  EXPECT_TRUE(HasLog("host message Op for 'Nobody': no such object"));
}

TEST_F(HostBridgeTest, NoActivityMeansNoHost) {
  withHost = false;
  Restart();
  EXPECT_EQ(engine().CurrentActivity(), nullptr);
}

// Data assets from an override folder before the shipped one, with the log captured.
class ResourcesTest : public ::testing::Test {
 protected:
  ResourcesTest() {
    log.AddSink(capture);
    // Order matters: the folder listed first wins when both hold the asset.
    r.SetAssetFolders({override.Path(), shipped.Path()});
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next load.
  static void Write(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }
  lc::test::TempDir shipped, override;
  Log log;
  std::shared_ptr<CaptureSink> capture = std::make_shared<CaptureSink>();
  Resources r;
};

TEST_F(ResourcesTest, DataAssetsOverrideFolderMissingAndMalformed) {
  Write(shipped.Path() / "a.json", R"({"v": 1})");
  Write(shipped.Path() / "b.json", R"({"v": 2})");
  Write(override.Path() / "a.json", R"({"v": 10})");
  Write(override.Path() / "bad.json", R"({"v": )");
  EXPECT_EQ((*r.LoadData("a"))["v"], 10);
  EXPECT_EQ((*r.LoadData("b"))["v"], 2);
  EXPECT_FALSE(r.LoadData("bad"));
  EXPECT_TRUE(capture->Contains("data asset bad is not valid JSON"));
  EXPECT_FALSE(r.LoadData("none"));
  EXPECT_TRUE(capture->Contains("data asset not found: none"));
  EXPECT_FALSE(r.LoadData("../b"));
  // Nested past the limit: an error naming the asset, like malformed text; the limit itself is fine.
  Write(override.Path() / "deep.json", std::string(200000, '[') + std::string(200000, ']'));
  Write(override.Path() / "edge.json", std::string(64, '[') + std::string(64, ']'));
  EXPECT_FALSE(r.LoadData("deep"));
  EXPECT_TRUE(capture->Contains("data asset deep nests deeper than 64 levels"));
  EXPECT_TRUE(r.LoadData("edge"));
}

TEST_F(ResourcesTest, AnOverrideThatCannotBeUsedGivesWayToTheShippedCopyWithAnError) {
  Write(shipped.Path() / "a.json", R"({"v": 1})");
  Write(override.Path() / "a.json", R"({"v": )");
  std::filesystem::create_directory(override.Path() / "b.json");  // there, but not a readable file
  Write(shipped.Path() / "b.json", R"({"v": 2})");
  // The malformed override is reported although the load succeeds with the shipped copy.
  EXPECT_EQ((*r.LoadData("a"))["v"], 1);
  EXPECT_TRUE(capture->Contains("data asset a is not valid JSON"));
  EXPECT_TRUE(capture->Contains((override.Path() / "a.json").string() + "; trying the next copy"));
  EXPECT_EQ((*r.LoadData("b"))["v"], 2);
  EXPECT_TRUE(capture->Contains("data asset b is not a regular file: " + (override.Path() / "b.json").string() +
                                "; trying the next copy"));
  // A link to a device that never ends is named and never read.
  std::filesystem::create_symlink("/dev/zero", override.Path() / "c.json");
  Write(shipped.Path() / "c.json", R"({"v": 3})");
  EXPECT_EQ((*r.LoadData("c"))["v"], 3);
  EXPECT_TRUE(capture->Contains("data asset c is not a regular file: " + (override.Path() / "c.json").string()));
  // Falling back to a later copy must not also be reported as a missing asset.
  EXPECT_FALSE(capture->Contains("data asset not found"));
}

TEST(JsonTest, DepthCountsBracketsOutsideStrings) {
  // Three levels: the outer object, the array and the object inside it. The escaped quote does not
  // end the string, so the bracket after it is not counted either.
  EXPECT_EQ(JsonDepth(R"({"a": [1, {"b": "[[[{{\"["}]})"), 3);
  EXPECT_EQ(JsonDepth("[]"), 1);
  EXPECT_EQ(JsonDepth("7"), 0);
  std::string error;
  EXPECT_FALSE(ReadJson(R"({"a": )", "the body", error));
  // The second argument names the source and opens the error message.
  EXPECT_NE(error.find("the body is not valid JSON"), std::string::npos) << error;
  EXPECT_EQ(ReadJson(R"({"a": "]]]]"})", "the body", error)->at("a"), "]]]]");
}

TEST(LogTest, LinesWrittenBeforeAnySinkReachEachSinkAddedBeforeTheRunGoesOn) {
  Log log;
  Log::Error("from start-up");
  auto first = std::make_shared<CaptureSink>(), second = std::make_shared<CaptureSink>();
  log.AddSink(first);
  log.AddSink(second);
  EXPECT_TRUE(first->Contains("from start-up"));
  EXPECT_TRUE(second->Contains("from start-up"));
  // The first line written with sinks attached ends the replay: sinks added later get only what
  // follows.
  Log::Info("running");
  auto late = std::make_shared<CaptureSink>();
  log.AddSink(late);
  EXPECT_FALSE(late->Contains("from start-up"));
  // One line replayed from start-up and one written live.
  EXPECT_EQ(first->Size(), 2u);
}

TEST(LogTest, CaptureIsBoundedAndKeepsItsIndices) {
  CaptureSink capture;
  capture.SetLimit(3);
  for (int i = 0; i < 5; ++i) capture.Write({LogLevel::Info, "line " + std::to_string(i)});
  // Size counts every line ever written, not those held: with 5 written and a limit of 3, the
  // first index still held is 2.
  EXPECT_EQ(capture.Size(), 5u);
  EXPECT_EQ(capture.First(), 2u);
  EXPECT_EQ(capture.Entries().size(), 3u);
  EXPECT_EQ(capture.Find("line 1"), -1);  // let go
  EXPECT_EQ(capture.Find("line 3"), 3);
  EXPECT_EQ(capture.At(4).text, "line 4");
  // Forgets everything before index 4; the remaining line keeps its index, so a position noted
  // earlier stays valid.
  capture.Forget(4);
  EXPECT_EQ(capture.Find("line"), 4);
  EXPECT_EQ(capture.Size(), 5u);
}

TEST(LogTest, JsonLinesFileHoldsOneObjectALine) {
  lc::test::TempDir dir;
  auto path = dir.Path() / "log.jsonl";
  {
    // The inner scope ends the log, and with it the sink handed to it, before the file is read
    // back.
    Log log;
    log.AddSink(std::make_shared<JsonLinesSink>(path.string()));
    log.Write(LogLevel::Warning, "小心 \"quoted\"");
    log.Write(LogLevel::Info, "request 101", "host-request");
  }
  std::ifstream in(path);
  std::string line;
  std::vector<nlohmann::json> lines;
  while (std::getline(in, line)) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["level"], "warning");
  EXPECT_EQ(lines[0]["text"], "小心 \"quoted\"");
  EXPECT_EQ(lines[1]["kind"], "host-request");
}

}  // namespace
