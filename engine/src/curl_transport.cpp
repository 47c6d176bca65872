// The libcurl transport: one worker thread drives every transfer through curl's multi
// interface; redirects are followed here, hop by hop, so each hop can be checked.
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "engine/http.h"
#include "engine/log.h"

namespace eng {
namespace {

using Clock = std::chrono::steady_clock;

// curl_global_init is not thread-safe and must run once per process.
bool CurlReady() {
  static std::once_flag once;
  static CURLcode code = CURLE_FAILED_INIT;
  std::call_once(once, [] { code = curl_global_init(CURL_GLOBAL_DEFAULT); });
  return code == CURLE_OK;
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};

HttpResult Failure(std::string text, long status = 0) {
  HttpResult result;
  result.networkError = true;
  result.error = std::move(text);
  result.status = status;
  return result;
}

bool StartsWithNoCase(const std::string& s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// Whether the URL's host lies under the special-use domain "invalid" (RFC 6761), whose names
// never resolve: such a request fails at once instead of waiting on the system's resolver,
// which can take seconds to say so.
bool UnderInvalidDomain(const std::string& url) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), &curl_url_cleanup);
  char* part = nullptr;
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
      curl_url_get(parsed.get(), CURLUPART_HOST, &part, 0) != CURLUE_OK || !part)
    return false;  // curl itself reports what is wrong with it
  std::string host(part);
  curl_free(part);
  std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
  if (!host.empty() && host.back() == '.') host.pop_back();
  return host == "invalid" || host.ends_with(".invalid");
}

// One hop of a transfer in flight. Heap-allocated so curl's pointers to it stay valid.
struct Transfer {
  uint64_t id = 0;
  std::string url;
  Clock::time_point deadline;
  int redirects = 0;
  std::unique_ptr<CURL, EasyDeleter> easy;
  std::string body;
  char errorText[CURL_ERROR_SIZE] = {};
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  try {
    transfer->body.append(data, size * count);
  } catch (...) {
    return 0;  // tells curl to abort the transfer (CURLE_WRITE_ERROR)
  }
  return size * count;
}

// A configured hop, or null with the reason in `error`.
std::unique_ptr<Transfer> MakeTransfer(uint64_t id, const std::string& url, Clock::time_point deadline, int redirects,
                                       std::string& error) {
  if (UnderInvalidDomain(url)) {
    error = "cannot resolve the host of " + url + ": names under .invalid never resolve";
    return nullptr;
  }
  auto transfer = std::make_unique<Transfer>();
  transfer->id = id;
  transfer->url = url;
  transfer->deadline = deadline;
  transfer->redirects = redirects;
  transfer->easy.reset(curl_easy_init());
  if (!transfer->easy) {
    error = "could not create a curl handle";
    return nullptr;
  }
  CURL* easy = transfer->easy.get();
  double left = std::chrono::duration<double, std::milli>(deadline - Clock::now()).count();
  const long ms = static_cast<long>(std::clamp(left, 1.0, 2.0e9));
  CURLcode code = CURLE_OK;
  auto set = [&](CURLoption option, auto value) {
    if (code == CURLE_OK) code = curl_easy_setopt(easy, option, value);
  };
  set(CURLOPT_ERRORBUFFER, transfer->errorText);
  set(CURLOPT_URL, url.c_str());
#if LIBCURL_VERSION_NUM >= 0x075500
  set(CURLOPT_PROTOCOLS_STR, "http,https");
#else
  set(CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
  set(CURLOPT_FOLLOWLOCATION, 0L);  // followed hop by hop, see Redirect below
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  set(CURLOPT_NOSIGNAL, 1L);  // no SIGALRM-based DNS time-outs on a worker thread
#if LIBCURL_VERSION_NUM >= 0x075700
  // A lookup given up on (the time-out ran out) is left to end on its own thread; else curl
  // waits for the system's resolver to return, holding every transfer of the worker.
  set(CURLOPT_QUICK_EXIT, 1L);
#endif
  set(CURLOPT_TIMEOUT_MS, ms);
  set(CURLOPT_CONNECTTIMEOUT_MS, ms);
  set(CURLOPT_ACCEPT_ENCODING, "");
  set(CURLOPT_USERAGENT, "LastCircle");
  set(CURLOPT_WRITEFUNCTION, &WriteBody);
  set(CURLOPT_WRITEDATA, static_cast<void*>(transfer.get()));
  set(CURLOPT_PRIVATE, static_cast<void*>(transfer.get()));
  if (code != CURLE_OK) {
    // The protocol restriction and certificate checks are not optional: refuse the request.
    error = std::string("could not set up the request: ") + curl_easy_strerror(code);
    return nullptr;
  }
  return transfer;
}

class CurlTransport : public HttpTransport {
 public:
  CurlTransport() = default;
  ~CurlTransport() override {
    if (worker_.joinable()) {
      {
        std::lock_guard lock(mutex_);
        stopping_ = true;
      }
      Wake();
      worker_.join();
    }
  }

  bool Init() {
    multi_.reset(curl_multi_init());
    if (!multi_) {
      Log::Error("HTTP: could not create a curl multi handle; every request will fail");
      return false;
    }
    try {
      worker_ = std::thread([this] { Run(); });
    } catch (const std::system_error& e) {
      Log::Error(std::string("HTTP: could not start the worker thread: ") + e.what());
      return false;
    }
    return true;
  }

  void Start(uint64_t id, const std::string& url, double timeoutSeconds, uint64_t) override {
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds));
    std::string error;
    auto transfer = MakeTransfer(id, url, deadline, 0, error);
    if (!transfer) {
      Finish(id, Failure(error));  // reported at the next poll, like any result
      return;
    }
    {
      std::lock_guard lock(mutex_);
      incoming_.push_back(std::move(transfer));
    }
    Wake();
  }

  void Cancel(uint64_t id) override {
    {
      std::lock_guard lock(mutex_);
      cancelled_.push_back(id);
      std::erase_if(finished_, [id](const HttpFinished& f) { return f.id == id; });
    }
    Wake();
  }

  std::vector<HttpFinished> TakeFinished(uint64_t) override {
    std::lock_guard lock(mutex_);
    std::vector<HttpFinished> out;
    out.swap(finished_);
    return out;
  }

  bool WaitFinished(uint64_t id, double seconds) override {
    std::unique_lock lock(mutex_);
    auto done = [&] {
      return std::any_of(finished_.begin(), finished_.end(), [id](const HttpFinished& f) { return f.id == id; });
    };
    return cv_.wait_for(lock, std::chrono::duration<double>(seconds), done);
  }

 private:
  void Wake() {
    if (multi_) curl_multi_wakeup(multi_.get());
  }

  void Finish(uint64_t id, HttpResult result) {
    {
      std::lock_guard lock(mutex_);
      finished_.push_back({id, std::move(result)});
    }
    cv_.notify_all();
  }

  // The next hop of a redirect, or a result that ends the transfer.
  std::variant<std::unique_ptr<Transfer>, HttpResult> Redirect(Transfer& t, long status) {
    char* location = nullptr;
    curl_easy_getinfo(t.easy.get(), CURLINFO_REDIRECT_URL, &location);
    if (!location || !*location) return Failure("redirect without a Location (HTTP " + std::to_string(status) + ")", status);
    std::string next = location;
    if (std::string refusal = RedirectRefusal(t.url, next, t.redirects); !refusal.empty()) return Failure(refusal, status);
    std::string error;
    auto hop = MakeTransfer(t.id, next, t.deadline, t.redirects + 1, error);
    if (!hop) return Failure(error, status);
    return hop;
  }

  HttpResult ResultOf(Transfer& t, CURLcode code, long status) {
    if (code != CURLE_OK)
      return Failure(t.errorText[0] ? std::string(t.errorText) : std::string(curl_easy_strerror(code)));
    HttpResult result;
    result.status = status;
    result.body = std::move(t.body);
    if (status >= 400) result.error = "HTTP " + std::to_string(status);
    return result;
  }

  // Worker thread: drives every transfer until the transport stops.
  void Run() {
    CURLM* multi = multi_.get();
    std::map<uint64_t, std::unique_ptr<Transfer>> active;
    auto add = [&](std::unique_ptr<Transfer> t) {
      if (curl_multi_add_handle(multi, t->easy.get()) != CURLM_OK) {
        Finish(t->id, Failure("could not start the transfer"));
        return;
      }
      const uint64_t id = t->id;
      active[id] = std::move(t);
    };
    auto failAll = [&](const std::string& text) {
      for (auto& [id, t] : active) {
        curl_multi_remove_handle(multi, t->easy.get());
        Finish(id, Failure(text));
      }
      active.clear();
    };

    for (;;) {
      std::vector<std::unique_ptr<Transfer>> adding;
      std::vector<uint64_t> dropping;
      {
        std::lock_guard lock(mutex_);
        if (stopping_) break;
        adding.swap(incoming_);
        dropping.swap(cancelled_);
      }
      // Add before dropping: a request may be cancelled before the worker ever saw it.
      for (auto& t : adding) add(std::move(t));
      for (uint64_t id : dropping) {
        if (auto it = active.find(id); it != active.end()) {
          curl_multi_remove_handle(multi, it->second->easy.get());
          active.erase(it);
        }
      }

      int running = 0;
      if (CURLMcode mc = curl_multi_perform(multi, &running); mc != CURLM_OK) failAll(curl_multi_strerror(mc));
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        // msg does not survive curl_multi_remove_handle: copy what is needed first.
        CURL* easy = msg->easy_handle;
        const CURLcode code = msg->data.result;
        char* owner = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &owner);
        auto* t = reinterpret_cast<Transfer*>(owner);
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        const uint64_t id = t->id;
        curl_multi_remove_handle(multi, easy);
        if (code == CURLE_OK && status >= 300 && status < 400) {
          auto next = Redirect(*t, status);
          active.erase(id);
          if (auto* hop = std::get_if<std::unique_ptr<Transfer>>(&next)) add(std::move(*hop));
          else Finish(id, std::move(std::get<HttpResult>(next)));
          continue;
        }
        HttpResult result = ResultOf(*t, code, status);
        active.erase(id);
        Finish(id, std::move(result));
      }
      // Sleeps until a socket is ready, a curl timer is due or Wake() is called.
      if (CURLMcode mc = curl_multi_poll(multi, nullptr, 0, 1000, nullptr); mc != CURLM_OK)
        failAll(curl_multi_strerror(mc));
    }
    for (auto& [id, t] : active) curl_multi_remove_handle(multi, t->easy.get());
  }

  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::unique_ptr<Transfer>> incoming_;
  std::vector<uint64_t> cancelled_;
  std::vector<HttpFinished> finished_;
  bool stopping_ = false;
  // Made before the worker starts and released after it is joined; curl_multi_wakeup is the
  // one call on it that other threads may make.
  std::unique_ptr<CURLM, MultiDeleter> multi_;
  std::thread worker_;
};

}  // namespace

std::string RedirectRefusal(const std::string& from, const std::string& to, int done) {
  if (done >= kMaxRedirects) return "too many redirects (more than " + std::to_string(kMaxRedirects) + ")";
  bool toHttps = StartsWithNoCase(to, "https://"), toHttp = StartsWithNoCase(to, "http://");
  if (!toHttps && !toHttp) return "redirect to a URL that is not http or https: " + to;
  if (toHttp && StartsWithNoCase(from, "https://")) return "redirect from https to http refused: " + to;
  return "";
}

std::unique_ptr<HttpTransport> MakeNetworkTransport() { return MakeCurlTransport(); }

std::unique_ptr<HttpTransport> MakeCurlTransport() {
  if (!CurlReady()) {
    Log::Error("HTTP: libcurl could not be initialised; every request will fail");
    return nullptr;
  }
  auto transport = std::make_unique<CurlTransport>();
  if (!transport->Init()) return nullptr;
  return transport;
}

}  // namespace eng
