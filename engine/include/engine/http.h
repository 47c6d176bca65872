#pragma once
// HTTP GET on libcurl. Transfers run on one worker thread (curl multi interface, so
// several run at once); a finished transfer becomes visible only when the main thread
// calls HttpClient::Poll(), which the engine does once a frame. Game code therefore
// never sees a half-finished request.
//
// Only http and https URLs are accepted, certificates are always verified and
// redirects are not followed. HttpClient and HttpRequest belong to the main thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "engine/async.h"

namespace eng {

struct HttpResult {
  bool networkError = false;  // no answer at all (refused, time-out, DNS, bad URL, cancelled)
  // curl's error text on a network failure; "HTTP <status>" for an error status
  // (400 and above), so callers have a line to log; empty otherwise.
  std::string error;
  long status = 0;   // HTTP status when an answer came; 0 on a network failure
  std::string body;  // the body as received, whatever its status or content type

  // An answer came, but with an error status. Not a network failure: body is kept.
  bool HttpError() const { return !networkError && status >= 400; }
};

class HttpCore;  // state shared with the worker thread (http.cpp)

class HttpRequest : public AsyncOperation {
  struct Key {  // only HttpClient makes requests
   private:
    Key() = default;
    friend class HttpClient;
  };

 public:
  HttpRequest(Key, std::string url, uint64_t id, std::weak_ptr<HttpCore> core);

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
  void Complete(HttpResult result);

  std::string url_;
  uint64_t id_;
  std::weak_ptr<HttpCore> core_;  // the client may go away first
  bool done_ = false;
  HttpResult result_;
};

class HttpClient {
 public:
  HttpClient();
  // Cancels pending requests (they finish as "request cancelled") and joins the worker.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Whole-request time-out in seconds, default 10; applies to requests made after.
  // A value that is not a positive number is refused with a warning.
  void SetTimeout(double seconds);
  double Timeout() const { return timeout_; }

  // Starts a GET. Never null; a request that cannot start fails at the next Poll().
  std::shared_ptr<HttpRequest> Get(const std::string& url);
  // Main thread: completes the requests whose transfers have finished.
  void Poll();
  // Requests started and not yet completed or cancelled.
  size_t Pending() const;

 private:
  std::shared_ptr<HttpCore> core_;
  std::thread worker_;
  double timeout_ = 10.0;
  uint64_t nextId_ = 1;
};

}  // namespace eng
