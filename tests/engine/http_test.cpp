/*
 * Runs the HTTP client against a real server on the loopback and checks what a caller gets to see:
 * statuses, bodies, redirects, failures, time-outs and cancelling. Get() returns a shared request
 * at once while the transfer goes on in the background, and an answer shows in it only after the
 * client is polled, so most tests go through PollUntil. Server handlers and test bodies meet
 * through a gate and a counter under one mutex and through two atomics that tell how far a handler
 * has come. The gate must open before the server stops, or tear-down waits for the slow handlers.
 */
#include "engine/http.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"

namespace {

using namespace std::chrono_literals;

// Polls like the frame loop does until `done` holds or a few seconds pass.
bool PollUntil(eng::HttpClient& client, const std::function<bool()>& done) {
  // 300 rounds of 10 ms give about 3 s, longer than the 1.5 s a gated handler can hold its answer.
  for (int i = 0; i < 300; ++i) {
    // Polling comes before the check, so a result delivered in this round is seen in this round.
    client.Poll();
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// Does not poll a client, so it suits conditions set by server threads; a request waiting for its
// answer would not finish under it. The condition is evaluated again at the end, so it has to be
// repeatable.
bool WaitFor(const std::function<bool()>& done) {
  for (int i = 0; i < 300 && !done(); ++i) std::this_thread::sleep_for(10ms);
  return done();
}

// A loopback server with fixed routes. Slow handlers wait on a gate (at most 1.5 s)
// that the fixture opens before stopping, so tear-down stays quick.
class HttpTest : public ::testing::Test {
 protected:
  // The sink and all routes are in place before the server thread starts, so no handler is added
  // while requests are being served.
  void SetUp() override {
    log_.AddSink(capture_);
    svr_.Get("/ok", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello", "text/plain"); });
    svr_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("not here", "text/plain");
    });
    svr_.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("{\"error\":\"server broke\"}", "application/json");
    });
    // Its body differs from that of /ok, so a test can tell a followed redirect from one returned
    // as it is.
    svr_.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
      res.status = 302;
      res.set_header("Location", "/ok");
      res.set_content("moved", "text/plain");
    });
    // /hop/N redirects to /hop/N-1, /hop/0 answers.
    svr_.Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      // /hop/N takes exactly N redirects to arrive, which lets a test stand right on the client's
      // limit.
      int n = std::stoi(req.matches[1].str());
      if (n == 0) return res.set_content("arrived", "text/plain");
      res.status = 301;
      res.set_header("Location", "/hop/" + std::to_string(n - 1));
    });
    svr_.Get("/nolocation", [](const httplib::Request&, httplib::Response& res) { res.status = 302; });
    svr_.Get("/toftp", [](const httplib::Request&, httplib::Response& res) {
      res.status = 307;
      res.set_header("Location", "ftp://127.0.0.1/file");
    });
    // Declared as JSON but not valid JSON: the client must pass the body on without interpreting
    // it.
    svr_.Get("/notjson", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html>not { json", "application/json");
    });
    svr_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      // Counted before the wait, so a test that sees it above zero knows the request is in flight
      // and held.
      ++slowEntered_;
      WaitGate();
      res.set_content("late", "text/plain");
    });
    svr_.Get("/answered", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content("visible", "text/plain");
      // Set when the answer is ready but not yet sent, so a test needs some further time before
      // the client can have received it.
      answered_ = true;
    });
    // Each of these waits until all four have arrived, which only happens if the
    // client runs them at the same time.
    svr_.Get(R"(/together/(\d))", [this](const httplib::Request& req, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      ++together_;
      // Wakes the handlers already waiting so that they count again; the fourth arrival releases
      // all of them.
      cv_.notify_all();
      // An opened gate also ends the wait, to keep tear-down quick, so the count is tested once
      // more: release by the gate alone, or by the time limit, still answers "alone".
      bool all = cv_.wait_for(lock, 1500ms, [this] { return together_ >= 4 || gateOpen_; }) && together_ >= 4;
      res.set_content(std::string(all ? "together " : "alone ") + req.matches[1].str(), "text/plain");
    });
    port_ = svr_.bind_to_any_port("127.0.0.1");
    // On failure SetUp returns here with no thread started, which is why TearDown checks
    // joinable().
    ASSERT_GT(port_, 0);
    thread_ = std::thread([this] { svr_.listen_after_bind(); });
    ASSERT_TRUE(WaitFor([this] { return svr_.is_running(); }));
  }

  // The order matters: opening the gate lets held handlers return, stop() ends the listening, and
  // only then can the join finish quickly.
  void TearDown() override {
    OpenGate();
    svr_.stop();
    if (thread_.joinable()) thread_.join();
  }

  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  void WaitGate() {
    std::unique_lock lock(mutex_);
    // The predicate covers a gate opened before this wait began. The gate is never closed again,
    // so later requests pass straight through.
    cv_.wait_for(lock, 1500ms, [this] { return gateOpen_; });
  }
  void OpenGate() {
    // Changing the flag under the mutex the waiters use means a handler cannot miss the wake-up
    // between its check and its sleep.
    std::lock_guard lock(mutex_);
    gateOpen_ = true;
    cv_.notify_all();
  }

  // A loopback port nothing listens on: a server's port after it stopped.
  static int ClosedPort() {
    httplib::Server tmp;
    int port = tmp.bind_to_any_port("127.0.0.1");
    std::thread t([&] { tmp.listen_after_bind(); });
    // Stopping before the server runs could miss the listening thread and leave the join below
    // waiting.
    WaitFor([&] { return tmp.is_running(); });
    tmp.stop();
    t.join();
    return port;
  }

  eng::Log log_;
  std::shared_ptr<eng::CaptureSink> capture_ = std::make_shared<eng::CaptureSink>();
  httplib::Server svr_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable cv_;
  // This flag and the counter below are guarded by mutex_. The two after them are atomic because
  // handlers write them without the lock while the test body reads them.
  bool gateOpen_ = false;
  int together_ = 0;
  std::atomic<int> slowEntered_{0};
  std::atomic<bool> answered_{false};
};

TEST_F(HttpTest, AnswersKeepStatusAndBodyWhateverTheStatus) {
  struct Case {
    const char* path;
    long status;
    const char* body;
  };
  const Case cases[] = {
      {"/ok", 200, "hello"},
      {"/missing", 404, "not here"},
      {"/broken", 500, "{\"error\":\"server broke\"}"},
      {"/moved", 200, "hello"},  // the redirect is followed
      {"/notjson", 200, "<html>not { json"},
  };
  eng::HttpClient client;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto request = client.Get(Url(c.path));
    ASSERT_TRUE(PollUntil(client, [&] { return request->IsDone(); }));
    const auto& r = request->Result();
    EXPECT_FALSE(r.networkError);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.body, c.body);
    // A status of 400 or above is an HTTP error but not a network error: the server did answer, so
    // status and body are kept.
    EXPECT_EQ(r.HttpError(), c.status >= 400);
    EXPECT_EQ(r.error, c.status >= 400 ? "HTTP " + std::to_string(c.status) : "");
  }
  EXPECT_EQ(client.Pending(), 0u);
  EXPECT_TRUE(capture_->Contains("answered with status 404"));
  EXPECT_TRUE(capture_->Contains("answered with status 500"));
  // Successful requests leave no line naming the URL, not even as the target of the redirect from
  // /moved.
  EXPECT_FALSE(capture_->Contains("/ok"));
}

// /hop/5 arrives with its fifth redirect. /hop/6 has followed five when /hop/1 sends a sixth,
// which is refused.
TEST_F(HttpTest, RedirectsAreFollowedUpToFiveAndAnUnresolvedOneIsAFailure) {
  struct Case {
    const char* path;
    bool ok;
    const char* error;
    long status;
  };
  const Case cases[] = {
      {"/hop/5", true, "", 200},
      {"/hop/6", false, "too many redirects (more than 5)", 301},
      {"/nolocation", false, "redirect without a Location (HTTP 302)", 302},
      {"/toftp", false, "redirect to a URL that is not http or https: ftp://127.0.0.1/file", 307},
  };
  eng::HttpClient client;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto request = client.Get(Url(c.path));
    ASSERT_TRUE(PollUntil(client, [&] { return request->IsDone(); }));
    const auto& r = request->Result();
    EXPECT_EQ(r.networkError, !c.ok);
    EXPECT_EQ(r.error, c.error);
    // An unresolved redirect keeps the status of the last answer, whereas a request that never got
    // an answer reports 0.
    EXPECT_EQ(r.status, c.status);
    if (c.ok) {
      EXPECT_EQ(r.body, "arrived");
    } else {
      EXPECT_TRUE(capture_->Contains("HTTP GET " + Url(c.path) + " failed: " + c.error));
    }
  }
}

TEST(HttpRedirectTest, NeverFromHttpsToHttp) {
  // No https server on the loopback here: the rule is checked on its own.
  struct Case {
    const char* from;
    const char* to;
    // Redirects already followed: with 5 done, the next is refused, the same limit the /hop routes
    // test end to end.
    int done;
    const char* refusal;
  };
  const Case cases[] = {
      {"https://a.example/x", "http://b.example/y", 0, "redirect from https to http refused: http://b.example/y"},
      {"HTTPS://a.example/x", "HTTP://b.example/y", 0, "redirect from https to http refused: HTTP://b.example/y"},
      {"https://a.example/x", "https://b.example/y", 0, ""},
      {"http://a.example/x", "https://b.example/y", 0, ""},
      {"http://a.example/x", "http://b.example/y", 4, ""},
      {"http://a.example/x", "http://b.example/y", 5, "too many redirects (more than 5)"},
      {"http://a.example/x", "file:///etc/passwd", 0, "redirect to a URL that is not http or https: file:///etc/passwd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    // Schemes are compared without regard to case, while the refusal quotes the target exactly as
    // it was given.
    EXPECT_EQ(eng::RedirectRefusal(c.from, c.to, c.done), c.refusal);
  }
}

TEST_F(HttpTest, NetworkFailuresAreNotStatuses) {
  struct Case {
    std::string url;
    std::string errorMentions;
  };
  // The URLs fail at different points: at the connection, at the scheme, or at the name. The last
  // one shows that the .invalid rule ignores case and copes with a trailing dot and a port.
  const std::vector<Case> cases = {
      {"http://127.0.0.1:" + std::to_string(ClosedPort()) + "/ok", ""},  // connection refused
      {"file:///etc/hostname", "file"},
      {"ftp://127.0.0.1:" + std::to_string(port_) + "/ok", "ftp"},
      {"gopher://127.0.0.1/", "gopher"},
      {"http://", ""},
      // Names under .invalid never resolve: refused without asking the system's resolver.
      {"https://switch.lastcircle.invalid/NorraAD/qorvusta.txt", "names under .invalid never resolve"},
      {"http://Lookup.INVALID.:8080/getIp", "names under .invalid never resolve"},
  };
  eng::HttpClient client;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto request = client.Get(c.url);
    EXPECT_EQ(request->Url(), c.url);
    ASSERT_TRUE(PollUntil(client, [&] { return request->IsDone(); }));
    const auto& r = request->Result();
    EXPECT_TRUE(r.networkError);
    EXPECT_FALSE(r.error.empty());
    EXPECT_NE(r.error.find(c.errorMentions), std::string::npos) << r.error;
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.body.empty());
    // With no answer there is no status to judge, so a caller testing only HttpError() would miss
    // these failures.
    EXPECT_FALSE(r.HttpError());
    EXPECT_TRUE(capture_->Contains("HTTP GET " + c.url + " failed: " + r.error));
  }
}

TEST_F(HttpTest, SlowAnswerTimesOut) {
  eng::HttpClient client;
  EXPECT_DOUBLE_EQ(client.Timeout(), 10.0);
  // Unusable values leave the previous time-out in force. NaN is among them because it compares
  // false with everything, so a plain "not above zero" test written as <= 0 would let it through.
  for (double bad : {0.0, -1.0, std::nan("")}) client.SetTimeout(bad);
  EXPECT_DOUBLE_EQ(client.Timeout(), 10.0);
  EXPECT_TRUE(capture_->Contains("time-out must be a positive number"));

  // Well below the 1.5 s the gated handler may wait, so the client gives up first.
  client.SetTimeout(0.3);
  EXPECT_DOUBLE_EQ(client.Timeout(), 0.3);
  auto request = client.Get(Url("/slow"));
  ASSERT_TRUE(PollUntil(client, [&] { return request->IsDone(); }));
  EXPECT_TRUE(request->Result().networkError);
  EXPECT_NE(request->Result().error.find("timed out"), std::string::npos) << request->Result().error;
  EXPECT_EQ(request->Result().status, 0);
}

TEST_F(HttpTest, ResultIsInvisibleUntilPoll) {
  eng::HttpClient client;
  auto request = client.Get(Url("/answered"));
  // WaitFor, not PollUntil: a poll here could deliver the answer and spoil the check below.
  ASSERT_TRUE(WaitFor([&] { return answered_.load(); }));
  std::this_thread::sleep_for(200ms);  // let the worker receive the answer
  EXPECT_FALSE(request->IsDone());
  EXPECT_EQ(request->Result().status, 0);
  EXPECT_TRUE(request->Result().body.empty());
  // A request counts as pending until a poll delivers its result, even if the answer has already
  // arrived.
  EXPECT_EQ(client.Pending(), 1u);

  ASSERT_TRUE(PollUntil(client, [&] { return request->IsDone(); }));
  EXPECT_EQ(request->Result().status, 200);
  EXPECT_EQ(request->Result().body, "visible");
  EXPECT_EQ(client.Pending(), 0u);
}

TEST_F(HttpTest, SeveralRequestsRunAtOnce) {
  eng::HttpClient client;
  std::vector<std::shared_ptr<eng::HttpRequest>> requests;
  // None of the four is answered as "together" until all have reached the server, so a client
  // running them one after another would get "alone" and fail below.
  for (int i = 0; i < 4; ++i) requests.push_back(client.Get(Url("/together/" + std::to_string(i))));
  EXPECT_EQ(client.Pending(), 4u);
  ASSERT_TRUE(PollUntil(client, [&] {
    for (auto& r : requests)
      if (!r->IsDone()) return false;
    return true;
  }));
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(requests[i]->Result().status, 200);
    EXPECT_EQ(requests[i]->Result().body, "together " + std::to_string(i));
  }
  EXPECT_EQ(client.Pending(), 0u);
}

TEST_F(HttpTest, CancelFinishesAtOnceAndKeepsFinishedResults) {
  eng::HttpClient client;
  auto done = client.Get(Url("/ok"));
  ASSERT_TRUE(PollUntil(client, [&] { return done->IsDone(); }));
  // Cancelling a finished request changes nothing: its result stays.
  done->Cancel();
  EXPECT_FALSE(done->Result().networkError);
  EXPECT_EQ(done->Result().body, "hello");

  auto slow = client.Get(Url("/slow"));
  ASSERT_TRUE(WaitFor([&] { return slowEntered_ > 0; }));
  slow->Cancel();
  // No poll in between: cancelling completes the request itself and takes it off the pending
  // count.
  EXPECT_TRUE(slow->IsDone());
  EXPECT_TRUE(slow->Result().networkError);
  EXPECT_EQ(slow->Result().error, "request cancelled");
  EXPECT_EQ(client.Pending(), 0u);

  // The client keeps working, and the cancelled request never changes again.
  OpenGate();
  auto after = client.Get(Url("/ok"));
  ASSERT_TRUE(PollUntil(client, [&] { return after->IsDone(); }));
  EXPECT_EQ(after->Result().body, "hello");
  EXPECT_TRUE(slow->Result().networkError);
  EXPECT_TRUE(slow->Result().body.empty());
}

TEST_F(HttpTest, DestroyingTheClientCancelsRequestsInFlight) {
  auto client = std::make_unique<eng::HttpClient>();
  auto slow = client->Get(Url("/slow"));
  // Its answer may well have arrived by the time the client goes, but nothing has polled, so it
  // too must end as cancelled.
  auto queued = client->Get("http://127.0.0.1:" + std::to_string(port_) + "/ok");
  ASSERT_TRUE(WaitFor([&] { return slowEntered_ > 0; }));
  client.reset();
  // The shared pointers keep the requests readable after the client's end; its destructor has to
  // finish each of them, or a waiter would wait for ever.
  for (auto& request : {slow, queued}) {
    SCOPED_TRACE(request->Url());
    EXPECT_TRUE(request->IsDone());
    EXPECT_TRUE(request->Result().networkError);
    EXPECT_EQ(request->Result().error, "request cancelled");
    request->Cancel();  // safe after the client is gone
  }
}

}  // namespace
