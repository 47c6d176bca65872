#pragma once
// Shared set-up of the channel framework tests: the start scene booted on a stub host, the
// framework's process-wide state reset between tests, and a loopback HTTP server.
#include <httplib.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "content.h"
#include "fixture.h"
#include "tovik/ADSDK.h"
#include "tovik/CommonSDKHelper.h"
#include "tovik/GameEntry.h"
#include "tovik/SceneComponent.h"
#include "tovik/PlatformMessage.h"
#include "tovik/UIComponent.h"

namespace lc::test {

// Serves fixed bodies (and statuses) by path on 127.0.0.1 and a free port.
class LoopbackServer {
 public:
  LoopbackServer() {
    server_.set_keep_alive_max_count(1);
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~LoopbackServer() {
    server_.stop();
    thread_.join();
  }
  void Route(const std::string& path, std::string body, int status = 200) {
    server_.Get(path, [body, status](const httplib::Request&, httplib::Response& res) {
      res.status = status;
      res.set_content(body, "application/json");
    });
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// Nothing listens on port 1 of the loopback: requests there fail at once.
inline const char* kRefused = "http://127.0.0.1:1";

// The content's options with the channel test panel shown or not and the two hosts the
// framework asks; the rest as by default.
inline content::Options HostOptions(bool testPanel, std::string switchHost, std::string ipLookupHost) {
  content::Options options;
  options.testPanel = testPanel;
  options.switchHost = std::move(switchHost);
  options.ipLookupHost = std::move(ipLookupHost);
  return options;
}

class TovikTest : public EngineTest {
 protected:
  TovikTest() { ResetFramework(); }

  static void ResetFramework() { eng::ResetStatics(); }

  // A fresh engine whose stub host reports `channel` and `server`, with the real scenes
  // registered and the start scene loaded (no frame run yet).
  void Boot(int channel, const std::string& server = "public_server", content::Options options = {}) {
    hostConfig.channel = channel;
    hostConfig.server = server;
    hostConfig.company = "云川科技有限公司";
    hostConfig.qq = "12345678";
    Restart();
    ResetFramework();
    if (options.switchHost.empty()) options.switchHost = kRefused;
    if (options.ipLookupHost.empty()) options.ipLookupHost = kRefused;
    content::RegisterAll(engine(), options);
    engine().LoadScene(0);
  }

  // Runs until the main-menu scene is active; its frame, or 0 when it never came.
  uint64_t RunToMenu(int maxFrames = 600) {
    if (!RunUntil([&] { return engine().ActiveSceneIndex() == 1; }, maxFrames)) return 0;
    return engine().FrameCount();
  }

  // Steps frames, giving loopback HTTP transfers real time, until the predicate holds.
  bool RunUntilServed(const std::function<bool()>& done, double seconds = 5) {
    for (int i = 0; i < static_cast<int>(seconds * 1000); ++i) {
      if (done()) return true;
      engine().Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }

  bool Active(const std::string& path) { return engine().Find(path) != nullptr; }
};

}  // namespace lc::test
