#pragma once
// HTTP GET behind a transport. The engine's HttpClient hands each request to an
// HttpTransport (libcurl by default, MakeCurlTransport; a ScriptedTransport in tests) and
// completes finished requests once a frame, in Poll (frame step 7), so game code never sees
// a half-finished request. A request's result is never seen in the frame that made it: at the
// earliest in the next frame's Poll.
//
// Headless (fixed) frames wait, before they begin, for every transfer started in an earlier
// frame (AwaitTransfers; each at most its own time-out and a second's grace), so a prompt
// answer is seen in the frame after the request on every machine, and a server that never
// answers times out at the same simulated moment every time. Frames of real duration
// (Engine::Step(dt), a window) do not wait.
//
// Only http and https URLs are accepted and certificates are always verified. Redirects are
// followed, at most kMaxRedirects of them, to http and https only and never from https to
// http; a redirect left unresolved (too many, another scheme, a downgrade, no Location) is a
// failure with its own error text, never an answer. HttpClient and HttpRequest belong to the
// main thread.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/async.h"

namespace eng {

inline constexpr int kMaxRedirects = 5;

struct HttpResult {
  // No usable answer: refused, time-out, DNS, bad URL, cancelled, or a redirect left
  // unresolved.
  bool networkError = false;
  // The failure's text (curl's, or the redirect's own: "too many redirects ...",
  // "redirect without a Location ...", "redirect to a URL that is not http or https: ...",
  // "redirect from https to http refused: ..."); "HTTP <status>" for an error status (400
  // and above), so callers have a line to log; empty otherwise.
  std::string error;
  // HTTP status of the answer; 0 when none came; for a redirect left unresolved, the status
  // of the last redirect.
  long status = 0;
  std::string body;  // the body as received, whatever its status or content type

  // An answer came, but with an error status. Not a network failure: body is kept.
  bool HttpError() const { return !networkError && status >= 400; }
};

struct HttpFinished {
  uint64_t id = 0;
  HttpResult result;
};

// Carries requests to servers. Start and Cancel come from the main thread; a transport may
// finish transfers on threads of its own.
class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // Begins a GET. `frame` is the engine frame it is asked in. The result comes back from
  // TakeFinished exactly once, unless the transfer is cancelled first.
  virtual void Start(uint64_t id, const std::string& url, double timeoutSeconds, uint64_t frame) = 0;
  virtual void Cancel(uint64_t id) = 0;
  // Transfers finished by `frame` and not taken yet.
  virtual std::vector<HttpFinished> TakeFinished(uint64_t frame) = 0;
  // Blocks until transfer `id` has finished or `seconds` of real time have passed; true
  // when it has finished.
  virtual bool WaitFinished(uint64_t id, double seconds) = 0;
};

// Why a redirect from `from` to `to`, after `done` earlier redirects of the same request, is
// not followed; empty when it may be.
std::string RedirectRefusal(const std::string& from, const std::string& to, int done);

// libcurl: one worker thread drives every transfer (curl multi interface, so several run at
// once). Null, with an error logged, when curl cannot be set up.
std::unique_ptr<HttpTransport> MakeCurlTransport();

// The platform's own transport, which an HttpClient given none uses: libcurl on the
// desktop; on the web the browser's fetch (it follows redirects by the browser's rules, and
// a page served over https cannot fetch http at all).
std::unique_ptr<HttpTransport> MakeNetworkTransport();

// Completes each request at a chosen frame with a chosen result; nothing goes on the network.
class ScriptedTransport : public HttpTransport {
 public:
  // Requests for exactly this URL finish `frames` frames after the frame they were made in
  // (at least 1) with `result`. A later answer for the same URL replaces the earlier one.
  void Answer(const std::string& url, HttpResult result, uint64_t frames = 1);
  // Requests no answer matches finish in the next frame as the network error
  // "no scripted answer for URL".
  const std::vector<std::string>& Requests() const { return requests_; }

  void Start(uint64_t id, const std::string& url, double timeoutSeconds, uint64_t frame) override;
  void Cancel(uint64_t id) override;
  std::vector<HttpFinished> TakeFinished(uint64_t frame) override;
  bool WaitFinished(uint64_t id, double seconds) override { return true; }

 private:
  struct Rule {
    HttpResult result;
    uint64_t frames = 1;
  };
  struct Due {
    uint64_t frame;
    HttpFinished finished;
  };
  std::map<std::string, Rule> answers_;
  std::vector<Due> due_;
  std::vector<std::string> requests_;
};

class HttpState;  // shared between the client and its requests (http.cpp)

class HttpRequest : public AsyncOperation {
  struct Key {  // only HttpClient makes requests
   private:
    Key() = default;
    friend class HttpClient;
  };

 public:
  HttpRequest(Key, std::string url, uint64_t id, std::weak_ptr<HttpState> state);

  const std::string& Url() const { return url_; }
  // True only after the Poll() that completed it (or after Cancel()).
  bool IsDone() const override { return done_; }
  // Valid once IsDone(); an empty result before.
  const HttpResult& Result() const { return result_; }
  // Stops the transfer. The request is done at once, as a network error
  // "request cancelled"; a request already done keeps its result.
  void Cancel();

 private:
  friend class HttpClient;
  friend class HttpState;
  void Complete(HttpResult result);

  std::string url_;
  uint64_t id_;
  std::weak_ptr<HttpState> state_;  // the client may go away first
  bool done_ = false;
  HttpResult result_;
};

class HttpClient {
 public:
  // Null: the curl transport.
  explicit HttpClient(std::unique_ptr<HttpTransport> transport = nullptr);
  // Cancels pending requests (they finish as "request cancelled").
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Replaces the transport; requests in flight on the old one are cancelled.
  void SetTransport(std::unique_ptr<HttpTransport> transport);

  // Whole-request time-out in seconds (redirects included), default 10; applies to requests
  // made after. A value that is not a positive number is refused with a warning.
  void SetTimeout(double seconds);
  double Timeout() const { return timeout_; }

  // Starts a GET. Never null; a request that cannot start fails at the next Poll().
  std::shared_ptr<HttpRequest> Get(const std::string& url);
  // The engine's frame, set at the start of each frame: requests remember it.
  void SetFrame(uint64_t frame) {
    frame_ = frame;
    framed_ = true;
  }
  // Main thread: completes the requests whose transfers have finished, except (once frames
  // are set) those made in the current frame, which wait for the next frame's Poll.
  void Poll();
  // Waits for every transfer made before the current frame, each at most until its
  // time-out (plus a second) has passed since it started.
  void AwaitTransfers();
  // Requests started and not yet completed or cancelled.
  size_t Pending() const;

 private:
  void CancelAll();
  std::shared_ptr<HttpState> state_;
  double timeout_ = 10.0;
  uint64_t nextId_ = 1;
  uint64_t frame_ = 0;
  bool framed_ = false;
};

}  // namespace eng
