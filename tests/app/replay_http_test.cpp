// HTTP in recordings: a run recorded against a loopback server replays from its recording
// alone, and a replay whose HTTP results or requests differ from the recording stops at the
// frame that shows it. The runs go through the real executable.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "lastcircle_process.h"
#include "replay.h"
#include "tovik/ADSDK.h"
#include "tovik/PlatformMessage.h"

namespace {

using nlohmann::json;

// Valid UTF-8, so the recording can hold it as plain text under "body".
const std::string kSwitchBody = R"({"hw":true,"oppo":true,"vivo":true})";
// The bytes ff and fe cannot stand in a JSON string, which makes the recording fall back to
// "bodyHex".
const std::string kLookupBody = std::string("{\"city\":\"\xff\xfe\"}");  // not UTF-8

using lc::test::Exit;
using lc::test::Lastcircle;

// One JSON value a line. json::parse throws on a line that is not JSON, a blank one included, and
// so fails the calling test.
std::vector<json> ReadLines(const std::filesystem::path& file) {
  std::vector<json> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  return lines;
}

// The indent of -1 keeps each value on one line, as the format needs. With the `replace` handler a
// string that is not UTF-8 is written with replacement characters, where the default handler would
// throw.
void WriteLines(const std::filesystem::path& file, const std::vector<json>& lines) {
  std::ofstream out(file, std::ios::trunc);
  for (const json& j : lines) out << j.dump(-1, ' ', false, json::error_handler_t::replace) << '\n';
}

// For the shell that Lastcircle() runs its command in; the path must hold no single quote.
std::string Quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// One recording for the suite: the start scene for a few seconds, its switch file and IP
// lookup answered by a loopback server that is gone before any replay.
class ReplayHttpTest : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. The order counts: routes first, then the port,
  // the listening thread, the recorded run, and last the stop. It makes no check of its own, so
  // each test starts by asserting that recorded_.code is 0.
  static void SetUpTestSuite() {
    dir_ = new lc::test::TempDir;
    httplib::Server server;
    server.Get(Tovik::PlatformMessage::SwitchPath, [](const httplib::Request&, httplib::Response& res) {
      ++hits_;
      res.set_content(kSwitchBody, "application/json");
    });
    server.Get(Tovik::ADParam::ADSDK::LookupPath, [](const httplib::Request&, httplib::Response& res) {
      ++hits_;
      res.set_content(kLookupBody, "application/json");
    });
    // Binding before the thread starts lets the system pick a free port and gives its number to
    // base_ without a race.
    int port = server.bind_to_any_port("127.0.0.1");
    // The thread uses the local `server` by reference, so it has to be joined before this function
    // returns. The wait below keeps the executable from asking before the server is up.
    std::thread thread([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::yield();
    base_ = "http://127.0.0.1:" + std::to_string(port);
    // Both hosts are set to the loopback server, so the switch file and the lookup come from the
    // two handlers above. The fixed clock makes the recorded run start at the same time on any
    // day.
    recorded_ = Lastcircle("--headless --quiet --seconds 3 --clock '2026-12-23 10:00:00' --data-dir " +
                           Quoted(dir_->Path() / "data") + " --switch-host " + base_ + " --iplookup-host " + base_ +
                           " --record " + Quoted(Recording()));
    // stop() ends listen_after_bind() and with it the thread. Without that join() would wait
    // forever, and destroying a thread not yet joined would end the program.
    server.stop();
    thread.join();
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::filesystem::path Recording() { return dir_->Path() / "run.jsonl"; }

  // The recording's http line for a URL ending in `path`.
  static json* HttpLine(std::vector<json>& lines, const std::string& path) {
    // The kind is tested first, so "url" is looked up in http lines alone: on a json that is not
    // const, operator[] would add a missing key as null and change the line. The pointer goes into
    // `lines` and holds only until the vector is resized; it is null when no URL matches.
    for (json& j : lines)
      if (j["kind"] == "http" && j["url"].get<std::string>().ends_with(path)) return &j;
    return nullptr;
  }

  // Replays the recording as `edit` leaves it.
  static Exit ReplayEdited(const std::function<void(std::vector<json>&)>& edit) {
    // Read anew from the file each time, so the edits of one case never reach the next.
    std::vector<json> lines = ReadLines(Recording());
    edit(lines);
    auto file = dir_->Path() / "edited.jsonl";
    WriteLines(file, lines);
    return Lastcircle("--replay " + Quoted(file));
  }

  // Static because gtest makes a new fixture object for each test while the recording is shared.
  // It is a pointer so that the folder can be deleted in TearDownTestSuite rather than at program
  // exit.
  static inline lc::test::TempDir* dir_ = nullptr;
  // Atomic because the handlers count on the server's threads while the tests read on the main
  // one.
  static inline std::atomic<int> hits_ = 0;
  static inline std::string base_;
  static inline Exit recorded_;
};

TEST_F(ReplayHttpTest, ReplaysFromTheRecordingWithTheServerGone) {
  ASSERT_EQ(recorded_.code, 0) << recorded_.output;
  // One request for the switch file and one for the lookup; a repeated request would show here.
  EXPECT_EQ(hits_, 2);
  std::vector<json> lines = ReadLines(Recording());
  EXPECT_EQ(lines.front()["version"], 2);
  json* fromSwitch = HttpLine(lines, Tovik::PlatformMessage::SwitchPath);
  json* fromLookup = HttpLine(lines, Tovik::ADParam::ADSDK::LookupPath);
  ASSERT_TRUE(fromSwitch && fromLookup);
  EXPECT_EQ((*fromSwitch)["status"], 200);
  EXPECT_EQ((*fromSwitch)["networkError"], false);
  EXPECT_EQ((*fromSwitch)["body"], kSwitchBody);
  // Strictly later: an answer comes in a frame after the one that asked, never in the same frame.
  EXPECT_GT((*fromSwitch)["frame"].get<uint64_t>(), (*fromSwitch)["asked"].get<uint64_t>());
  // A body stands under one of two keys: "body" as text or "bodyHex" as hex, not both.
  EXPECT_FALSE(fromLookup->contains("body"));
  // Two digits a byte, 13 bytes in all: 7b is the opening brace, 22 a quote, and fffe in the
  // middle the two bytes that are not UTF-8, kept exactly.
  EXPECT_EQ((*fromLookup)["bodyHex"], "7b2263697479223a22fffe227d");

  Exit replay = Lastcircle("--replay " + Quoted(Recording()));
  EXPECT_EQ(replay.code, 0) << replay.output;
  EXPECT_NE(replay.output.find("frames replayed, no difference"), std::string::npos) << replay.output;
  EXPECT_EQ(hits_, 2);
}

// Each case alters the stored answer but leaves the request alone, so the replay asks as recorded
// and goes astray only once the answer arrives. The frame to be named is therefore the line's
// "frame", not its "asked".
TEST_F(ReplayHttpTest, AnEditedResultIsCaughtInTheFrameItComesIn) {
  ASSERT_EQ(recorded_.code, 0) << recorded_.output;
  struct Case {
    const char* what;
    const char* path;
    std::function<void(json&)> edit;
  };
  const Case cases[] = {
      {"another body", Tovik::PlatformMessage::SwitchPath, [](json& j) { j["body"] = R"({"hw":false})"; }},
      {"another status", Tovik::ADParam::ADSDK::LookupPath, [](json& j) { j["status"] = 500; }},
      {"a network error", Tovik::PlatformMessage::SwitchPath,
       [](json& j) { j["networkError"] = true, j["status"] = 0, j["error"] = "Connection refused"; }},
  };
  for (const Case& c : cases) {
    // Set inside the lambda, which ReplayEdited calls before it starts the replay. ASSERT_TRUE
    // there leaves only the lambda, not the test, and needs it to return void.
    uint64_t frame = 0;
    Exit replay = ReplayEdited([&](std::vector<json>& lines) {
      json* line = HttpLine(lines, c.path);
      ASSERT_TRUE(line);
      frame = (*line)["frame"].get<uint64_t>();
      c.edit(*line);
    });
    // Exit 1, not 2: the edited file is still a well-formed recording, so it loads and runs until
    // the difference.
    EXPECT_EQ(replay.code, 1) << c.what << ": " << replay.output;
    // The " (" after the number makes the match exact: without it frame 4 would also be found in
    // "frame 41".
    EXPECT_NE(replay.output.find("edited.jsonl: frame " + std::to_string(frame) + " ("), std::string::npos)
        << c.what << ": " << replay.output;
    EXPECT_NE(replay.output.find("differs: recorded "), std::string::npos) << c.what << ": " << replay.output;
  }
}

// Here the requests are altered, so a difference shows already when a request is made or fails to
// be made: the frame to be named is "asked".
TEST_F(ReplayHttpTest, RequestsThatDifferFromTheRecordingAreNamedAtTheirFrame) {
  ASSERT_EQ(recorded_.code, 0) << recorded_.output;
  struct Case {
    const char* what;
    std::function<uint64_t(std::vector<json>&)> edit;  // returns the frame to be named
    std::string said;
  };
  // Returns a reference into `lines`. With no null to return for a missing number it throws, which
  // gtest reports as a failure of the test.
  auto byRequest = [](std::vector<json>& lines, int n) -> json& {
    for (json& j : lines)
      if (j["kind"] == "http" && j["request"] == n) return j;
    throw std::runtime_error("no request " + std::to_string(n));
  };
  // What the replay itself asks for. In the first two cases the message names this URL, not the
  // edited one.
  const std::string switchUrl = base_ + Tovik::PlatformMessage::SwitchPath;
  const Case cases[] = {
      {"a recorded URL changed",
       [&](std::vector<json>& lines) {
         json* line = HttpLine(lines, Tovik::PlatformMessage::SwitchPath);
         (*line)["url"] = base_ + "/elsewhere";
         return (*line)["asked"].get<uint64_t>();
       },
       "HTTP GET " + switchUrl + " (request "},
      {"a request left out",
       [&](std::vector<json>& lines) {
         json* line = HttpLine(lines, Tovik::PlatformMessage::SwitchPath);
         // Read before the erase, since afterwards `line` no longer points at this element.
         uint64_t asked = (*line)["asked"].get<uint64_t>();
         std::erase(lines, *line);
         return asked;
       },
       "HTTP GET " + switchUrl + " (request "},
      {"a request the replay never makes",
       [&](std::vector<json>& lines) {
         // A copy, so request 2 stays as it was. Number 3 follows the two recorded requests, and
         // the answer's frame 41 comes after the asking frame 40, so the line passes the checks at
         // loading.
         json extra = byRequest(lines, 2);
         extra["request"] = 3, extra["url"] = base_ + "/never", extra["asked"] = 40, extra["frame"] = 41;
         // Goes in before the last line, because loading refuses a line after the end line.
         lines.insert(lines.end() - 1, extra);
         return uint64_t{40};
       },
       "the recorded HTTP GET " + base_ + "/never (request 3, frame 40) was not made"},
  };
  for (const Case& c : cases) {
    uint64_t frame = 0;
    Exit replay = ReplayEdited([&](std::vector<json>& lines) { frame = c.edit(lines); });
    EXPECT_EQ(replay.code, 1) << c.what << ": " << replay.output;
    EXPECT_NE(replay.output.find("edited.jsonl: frame " + std::to_string(frame) + " ("), std::string::npos)
        << c.what << ": " << replay.output;
    EXPECT_NE(replay.output.find(c.said), std::string::npos) << c.what << ": " << replay.output;
  }
}

// A scene that asks three URLs in its second frame and cancels the second a frame later;
// the third is still under way when the run ends.
class Asker : public eng::Component {
 public:
  void OnUpdate() override {
    eng::HttpClient& http = GetEngine().Http();
    if (GetEngine().FrameCount() == 2)
      for (const char* url : {"http://a.test/", "http://b.test/", "http://c.test/"}) requests_.push_back(http.Get(url));
    if (GetEngine().FrameCount() == 3) requests_[1]->Cancel();
  }

 private:
  // Keeps hold of the requests between updates, so that one of them can still be cancelled.
  std::vector<std::shared_ptr<eng::HttpRequest>> requests_;
};

class ReplayHttpCancelTest : public lc::test::EngineTest {
 protected:
  // Has to come before LoadScene(0). The test calls it twice, for the recorded run and again after
  // Restart().
  void Build() {
    engine().RegisterScene(0, "Asker", [](eng::Engine& e) { e.CreateObject("Asker").AddComponent<Asker>(); });
  }
};

// Records three requests in the test's own process, with a scripted network in place of a server,
// then replays the file in a restarted engine.
TEST_F(ReplayHttpCancelTest, CancelledAndOpenRequestsAreRecordedAndReplay) {
  auto network = std::make_unique<eng::ScriptedTransport>();
  eng::HttpResult a;
  a.status = 200;
  a.body = "A";
  // The last argument counts frames from the request. All three are asked in frame 2: a is
  // answered in frame 3, b would be in 7 but is cancelled in 3, and c would be in 102, long after
  // the run's 10 frames.
  network->Answer("http://a.test/", a, 1);
  network->Answer("http://b.test/", a, 5);
  network->Answer("http://c.test/", a, 100);
  auto file = dataDir() / "run.jsonl";
  {
    // The block ends the recorder's life before the file is read back below.
    app::Recorder recorder;
    ASSERT_TRUE(recorder.Open(file.string()));
    Build();
    // Takes over the network, so all answers have to be scripted before this call.
    recorder.Begin(engine(), {}, std::move(network));
    ASSERT_TRUE(engine().LoadScene(0));
    RunFrames(10);
  }
  std::map<int, json> http;  // by request number
  for (const json& j : ReadLines(file))
    if (j["kind"] == "http") http[j["request"].get<int>()] = j;
  // Asserted before the lookups, since operator[] of a map would quietly add a request that is
  // missing.
  ASSERT_EQ(http.size(), 3u);
  EXPECT_EQ(http[1]["body"], "A");
  EXPECT_EQ(http[1]["asked"], 2);
  EXPECT_EQ(http[1]["frame"], 3);
  // A request without an answer still gets a line. Its "frame" is the one in which it was
  // cancelled, or for an open one the last frame of the run.
  EXPECT_EQ(http[2]["unanswered"], "cancelled");
  EXPECT_EQ(http[2]["frame"], 3);
  EXPECT_EQ(http[3]["unanswered"], "open");
  EXPECT_EQ(http[3]["frame"], 10);

  std::string error;
  auto recording = app::LoadRecording(file.string(), error);
  ASSERT_TRUE(recording) << error;
  // From here the steps follow the order of the recorded run: scene registered, replayer begun,
  // scene loaded.
  Restart();
  Build();
  app::Replayer replayer(*recording);
  replayer.Begin(engine(), nullptr);
  ASSERT_TRUE(engine().LoadScene(0));
  std::ostringstream out;
  // Run() is given no number of frames; the 10 in its report comes from the recording.
  EXPECT_EQ(replayer.Run(out), 0) << out.str();
  EXPECT_NE(out.str().find("10 frames replayed, no difference"), std::string::npos) << out.str();
}

TEST(ReplayHttpLoad, RefusesOldAndDamagedRecordingsNamingTheLine) {
  lc::test::TempDir dir;
  const std::string run = R"({"kind":"run","version":2,"args":[],"clock":"2026-12-23 10:00:00","settings":{}})";
  // Left without its closing brace, so that a case can add "body", "bodyHex" or neither and then
  // close it.
  const std::string answer = R"({"kind":"http","frame":2,"request":1,"url":"http://a/","asked":1,)"
                             R"("networkError":false,"status":200,"error":"")";
  struct Case {
    std::string text;
    std::string error;  // empty: loads
    std::string body = {};  // of the first request, when it loads
  };
  const Case cases[] = {
      {run + "\n" + answer + R"(,"bodyHex":"00ff41"})" + "\n", "", std::string("\x00\xff\x41", 3)},
      {run + "\n" + answer + R"(,"body":"ok"})" + "\n" + R"({"kind":"http","frame":3,"request":2,"url":"u","asked":2,"unanswered":"cancelled"})" + "\n", "", "ok"},
      {R"({"kind":"run","version":1,"args":[],"clock":"2026-12-23 10:00:00","settings":{}})", ":1: a version 1 recording holds no HTTP results"},
      {run + "\n" + answer + R"(,"bodyHex":"0g"})", ":2: field \"bodyHex\" must be two hex digits a byte"},
      {run + "\n" + answer + R"(})", ":2: no field \"body\""},
      {run + "\n" + answer + R"(,"body":"a"})" + "\n" + answer + R"(,"body":"b"})", ":3: HTTP request 1 twice"},
      {run + "\n" + R"({"kind":"http","frame":3,"request":1,"url":"u","asked":2,"unanswered":"later"})", ":2: field \"unanswered\" must be \"cancelled\" or \"open\""},
  };
  for (const Case& c : cases) {
    auto file = dir.Path() / "r.jsonl";
    // The temporary stream is destroyed at the end of this statement, so the text is in the file
    // before it is loaded.
    std::ofstream(file, std::ios::trunc) << c.text;
    std::string error;
    auto recording = app::LoadRecording(file.string(), error);
    if (c.error.empty()) {
      ASSERT_TRUE(recording) << error;
      ASSERT_FALSE(recording->http.empty());
      const app::HttpExchange& first = recording->http.front();
      EXPECT_EQ(first.request, 1u);
      EXPECT_EQ(first.asked, 1u);
      EXPECT_EQ(first.frame, 2u);
      ASSERT_TRUE(first.result);
      EXPECT_EQ(first.result->status, 200);
      EXPECT_EQ(first.result->body, c.body);
      // Only the second case holds two requests. A cancelled one is loaded too, but has no result.
      if (recording->http.size() > 1) {
        EXPECT_TRUE(recording->http[1].cancelled);
        EXPECT_FALSE(recording->http[1].result);
      }
    } else {
      EXPECT_FALSE(recording) << c.text;
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
}

}  // namespace
