// HTTP against the frame loop: on fixed (headless) frames an answer is seen in the frame after
// the request whatever the server's real delay, a refused or silent server fails at the same
// frame every run, and the scripted transport completes requests at chosen frames.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netdb.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "fixture.h"

// A resolver that takes its time over names under "slow.test" (longer than the request's
// time-out and the frame's wait past it) and then fails them; every other name goes to the
// system's. Defined in the test executable, it comes before the C library's for libcurl.
namespace {
constexpr auto kSlowLookup = std::chrono::milliseconds(2500);
std::atomic<int> slowLookups{0};
}  // namespace

extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints, struct addrinfo** res) {
  using Real = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
  static Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getaddrinfo"));
  const size_t n = node ? std::strlen(node) : 0;
  if (n >= 9 && std::strcmp(node + n - 9, "slow.test") == 0) {
    ++slowLookups;
    std::this_thread::sleep_for(kSlowLookup);
    --slowLookups;
    return EAI_NONAME;
  }
  return real(node, service, hints, res);
}

namespace {

using namespace eng;
using namespace std::chrono_literals;

// Starts one GET at its first frame and notes the frame its result was seen in.
struct Fetcher : Component {
  std::string url;
  std::shared_ptr<HttpRequest> request;
  uint64_t startFrame = 0, doneFrame = 0;
  Routine Fetch() {
    startFrame = GetEngine().FrameCount();
    request = GetEngine().Http().Get(url);
    co_await WaitFor(request);
    doneFrame = GetEngine().FrameCount();
  }
  void OnStart() override { StartRoutine(Fetch()); }
};

class HttpFramesTest : public lc::test::EngineTest {
 protected:
  HttpFramesTest() {
    server_.Get("/delayed", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(150ms);
      res.set_content("late but there", "text/plain");
    });
    server_.Get("/silent", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock lock(mutex_);
      cv_.wait_for(lock, 5s, [this] { return stopping_; });  // never answers within the time-out
    });
    server_.set_keep_alive_max_count(1);  // no idle connection holds up stop()
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~HttpFramesTest() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    cv_.notify_all();
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  static std::string Refused() {
    httplib::Server tmp;
    int port = tmp.bind_to_any_port("127.0.0.1");
    return "http://127.0.0.1:" + std::to_string(port) + "/";  // bound, never listening: refused
  }

  // One fetch on a fresh engine; the frames it took.
  Fetcher& Fetch(const std::string& url) {
    Restart();
    engine().Http().SetTimeout(0.4);
    auto* f = engine().CreateObject("fetcher").AddComponent<Fetcher>();
    f->url = url;
    RunFrames(3);
    return *f;
  }

  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool stopping_ = false;
};

TEST_F(HttpFramesTest, EveryRunSeesTheResultInTheFrameAfterTheRequest) {
  struct Case {
    const char* name;
    std::string url;
    bool networkError;
    const char* mentions;
  };
  const Case cases[] = {
      {"answers after a real delay", Url("/delayed"), false, ""},
      {"refuses", Refused(), true, ""},
      {"never answers", Url("/silent"), true, "timed out"},
      // The lookup's wait counts against the request's time limit: it fails when that runs
      // out, not when the resolver gives up.
      {"has a name whose lookup outlasts the time-out", "http://lookup.slow.test:8080/", true, "Resolving timed out"},
  };
  for (const Case& c : cases) {
    for (int run = 0; run < 10; ++run) {
      SCOPED_TRACE(std::string(c.name) + ", run " + std::to_string(run));
      Fetcher& f = Fetch(c.url);
      ASSERT_TRUE(f.request);
      ASSERT_TRUE(f.request->IsDone());
      EXPECT_EQ(f.startFrame, 1u);
      EXPECT_EQ(f.doneFrame, 2u);
      EXPECT_EQ(f.request->Result().networkError, c.networkError) << f.request->Result().error;
      EXPECT_NE(f.request->Result().error.find(c.mentions), std::string::npos) << f.request->Result().error;
      if (!c.networkError) {
        EXPECT_EQ(f.request->Result().body, "late but there");
      }
    }
  }
  // The lookups given up on end on their own threads; let them, before the process ends.
  for (int i = 0; i < 400 && slowLookups > 0; ++i) std::this_thread::sleep_for(10ms);
  std::this_thread::sleep_for(100ms);
}

TEST_F(HttpFramesTest, FramesOfRealDurationDoNotWait) {
  auto* f = engine().CreateObject("fetcher").AddComponent<Fetcher>();
  f->url = Url("/delayed");
  engine().Step(0.016);
  engine().Step(0.016);  // the server is still sleeping: not done yet
  EXPECT_FALSE(f->request->IsDone());
  for (int i = 0; i < 200 && !f->request->IsDone(); ++i) {
    std::this_thread::sleep_for(5ms);
    engine().Step(0.005);
  }
  EXPECT_TRUE(f->request->IsDone());
  EXPECT_GT(f->doneFrame, 2u);
}

// A transport that finishes every request at once, within the frame that made it, and
// notes when the engine waits for a transfer it has already handed over.
class InstantTransport : public HttpTransport {
 public:
  int waitsOnFinished = 0;
  void Start(uint64_t id, const std::string&, double, uint64_t) override {
    HttpResult r;
    r.status = 200;
    r.body = "at once";
    ready_.push_back({id, r});
  }
  void Cancel(uint64_t) override {}
  std::vector<HttpFinished> TakeFinished(uint64_t) override {
    for (auto& f : ready_) taken_.push_back(f.id);
    return std::exchange(ready_, {});
  }
  bool WaitFinished(uint64_t id, double) override {
    if (std::find(taken_.begin(), taken_.end(), id) != taken_.end()) ++waitsOnFinished;  // would block
    return true;
  }

 private:
  std::vector<HttpFinished> ready_;
  std::vector<uint64_t> taken_;
};

TEST_F(HttpFramesTest, AnAnswerInTheFrameOfItsRequestIsHeldWithoutWaitingForIt) {
  auto owned = std::make_unique<InstantTransport>();
  InstantTransport& transport = *owned;
  engine().SetHttpTransport(std::move(owned));
  auto* f = engine().CreateObject("fetcher").AddComponent<Fetcher>();
  f->url = "http://instant.example/";
  RunFrames(3);
  ASSERT_TRUE(f->request->IsDone());
  EXPECT_EQ(f->startFrame, 1u);
  EXPECT_EQ(f->doneFrame, 2u);
  EXPECT_EQ(f->request->Result().body, "at once");
  EXPECT_EQ(transport.waitsOnFinished, 0);
}

TEST_F(HttpFramesTest, TheScriptedTransportCompletesAtTheChosenFrame) {
  auto scripted = std::make_unique<ScriptedTransport>();
  ScriptedTransport& script = *scripted;
  HttpResult answer;
  answer.status = 200;
  answer.body = "scripted";
  script.Answer("http://switch.example/file", answer, 5);
  engine().SetHttpTransport(std::move(scripted));
  auto* a = engine().CreateObject("a").AddComponent<Fetcher>();
  a->url = "http://switch.example/file";
  auto* b = engine().CreateObject("b").AddComponent<Fetcher>();
  b->url = "http://unscripted.example/";
  RunFrames(8);
  EXPECT_EQ(a->doneFrame, 6u);
  EXPECT_EQ(a->request->Result().body, "scripted");
  EXPECT_EQ(b->doneFrame, 2u);
  EXPECT_EQ(b->request->Result().error, "no scripted answer for http://unscripted.example/");
  EXPECT_EQ(script.Requests(), (std::vector<std::string>{"http://switch.example/file", "http://unscripted.example/"}));
}

}  // namespace
