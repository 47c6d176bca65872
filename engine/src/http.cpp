#include "engine/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/log.h"

namespace eng {
namespace {

constexpr const char* kCancelled = "request cancelled";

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

HttpResult NetworkFailure(std::string text) {
  HttpResult result;
  result.networkError = true;
  result.error = std::move(text);
  return result;
}

}  // namespace

// One transfer in flight. Heap-allocated so curl's pointers to it stay valid.
struct HttpTransfer {
  uint64_t id = 0;
  std::unique_ptr<CURL, EasyDeleter> easy;
  std::string body;
  char errorText[CURL_ERROR_SIZE] = {};
};

namespace {

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<HttpTransfer*>(user);
  try {
    transfer->body.append(data, size * count);
  } catch (...) {
    return 0;  // tells curl to abort the transfer (CURLE_WRITE_ERROR)
  }
  return size * count;
}

// A configured easy handle, or null with the reason in `error`.
std::unique_ptr<HttpTransfer> MakeTransfer(uint64_t id, const std::string& url, double timeout,
                                           std::string& error) {
  auto transfer = std::make_unique<HttpTransfer>();
  transfer->id = id;
  transfer->easy.reset(curl_easy_init());
  if (!transfer->easy) {
    error = "could not create a curl handle";
    return nullptr;
  }
  CURL* easy = transfer->easy.get();
  const long ms = static_cast<long>(std::clamp(timeout * 1000.0, 1.0, 2.0e9));
  CURLcode code = CURLE_OK;
  auto set = [&](CURLoption option, auto value) {
    if (code == CURLE_OK) code = curl_easy_setopt(easy, option, value);
  };
  set(CURLOPT_ERRORBUFFER, transfer->errorText);
  set(CURLOPT_URL, url.c_str());
#if LIBCURL_VERSION_NUM >= 0x075500
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
  set(CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
  set(CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  set(CURLOPT_NOSIGNAL, 1L);  // no SIGALRM-based DNS time-outs on a worker thread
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

HttpResult ResultOf(HttpTransfer& transfer, CURLcode code) {
  if (code != CURLE_OK) {
    return NetworkFailure(transfer.errorText[0] ? std::string(transfer.errorText)
                                                : std::string(curl_easy_strerror(code)));
  }
  HttpResult result;
  curl_easy_getinfo(transfer.easy.get(), CURLINFO_RESPONSE_CODE, &result.status);
  result.body = std::move(transfer.body);
  if (result.status >= 400) result.error = "HTTP " + std::to_string(result.status);
  return result;
}

}  // namespace

class HttpCore {
 public:
  struct Finished {
    uint64_t id;
    HttpResult result;
  };

  // Shared with the worker, under mutex_.
  std::mutex mutex_;
  std::vector<std::unique_ptr<HttpTransfer>> incoming_;
  std::vector<uint64_t> cancelled_;
  std::vector<Finished> finished_;
  bool stopping_ = false;

  // Set before the worker starts and released after it is joined; curl_multi_wakeup is
  // the one call on it that other threads may make.
  std::unique_ptr<CURLM, MultiDeleter> multi_;

  // Main thread only.
  std::map<uint64_t, std::shared_ptr<HttpRequest>> pending_;

  void Wake() {
    if (multi_) curl_multi_wakeup(multi_.get());
  }

  void Finish(uint64_t id, HttpResult result) {
    std::lock_guard lock(mutex_);
    finished_.push_back({id, std::move(result)});
  }

  // Main thread.
  void Cancel(uint64_t id) {
    {
      std::lock_guard lock(mutex_);
      cancelled_.push_back(id);
    }
    Wake();
    pending_.erase(id);
  }

  // Worker thread: drives every transfer until the client stops.
  void Run() {
    CURLM* multi = multi_.get();
    std::map<uint64_t, std::unique_ptr<HttpTransfer>> active;
    auto failAll = [&](const std::string& text) {
      for (auto& [id, transfer] : active) {
        curl_multi_remove_handle(multi, transfer->easy.get());
        Finish(id, NetworkFailure(text));
      }
      active.clear();
    };

    for (;;) {
      std::vector<std::unique_ptr<HttpTransfer>> adding;
      std::vector<uint64_t> dropping;
      {
        std::lock_guard lock(mutex_);
        if (stopping_) break;
        adding.swap(incoming_);
        dropping.swap(cancelled_);
      }
      // Add before dropping: a request may be cancelled before the worker ever saw it.
      for (auto& transfer : adding) {
        if (curl_multi_add_handle(multi, transfer->easy.get()) != CURLM_OK) {
          Finish(transfer->id, NetworkFailure("could not start the transfer"));
          continue;
        }
        const uint64_t id = transfer->id;
        active.emplace(id, std::move(transfer));
      }
      for (uint64_t id : dropping) {
        if (auto it = active.find(id); it != active.end()) {
          curl_multi_remove_handle(multi, it->second->easy.get());
          active.erase(it);
        }
      }

      int running = 0;
      if (CURLMcode mc = curl_multi_perform(multi, &running); mc != CURLM_OK) {
        failAll(curl_multi_strerror(mc));
      }
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        // msg does not survive curl_multi_remove_handle: copy what is needed first.
        CURL* easy = msg->easy_handle;
        const CURLcode code = msg->data.result;
        char* owner = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &owner);
        auto* transfer = reinterpret_cast<HttpTransfer*>(owner);
        HttpResult result = ResultOf(*transfer, code);
        const uint64_t id = transfer->id;
        curl_multi_remove_handle(multi, easy);
        active.erase(id);
        Finish(id, std::move(result));
      }
      // Sleeps until a socket is ready, a curl timer is due or Wake() is called.
      if (CURLMcode mc = curl_multi_poll(multi, nullptr, 0, 1000, nullptr); mc != CURLM_OK) {
        failAll(curl_multi_strerror(mc));
      }
    }
    for (auto& [id, transfer] : active) curl_multi_remove_handle(multi, transfer->easy.get());
  }
};

HttpRequest::HttpRequest(Key, std::string url, uint64_t id, std::weak_ptr<HttpCore> core)
    : url_(std::move(url)), id_(id), core_(std::move(core)) {}

void HttpRequest::Cancel() {
  if (done_) return;
  Complete(NetworkFailure(kCancelled));
  // Last: the client drops its reference to this request here.
  if (auto core = core_.lock()) core->Cancel(id_);
}

void HttpRequest::Complete(HttpResult result) {
  result_ = std::move(result);
  done_ = true;
}

HttpClient::HttpClient() : core_(std::make_shared<HttpCore>()) {
  if (!CurlReady()) {
    Log::Error("HTTP: libcurl could not be initialised; every request will fail");
    return;
  }
  core_->multi_.reset(curl_multi_init());
  if (!core_->multi_) {
    Log::Error("HTTP: could not create a curl multi handle; every request will fail");
    return;
  }
  try {
    worker_ = std::thread([core = core_.get()] { core->Run(); });
  } catch (const std::system_error& e) {
    Log::Error(std::string("HTTP: could not start the worker thread: ") + e.what());
  }
}

HttpClient::~HttpClient() {
  if (worker_.joinable()) {
    {
      std::lock_guard lock(core_->mutex_);
      core_->stopping_ = true;
    }
    core_->Wake();
    worker_.join();
  }
  // Nobody will complete these any more; finish them so waiting code moves on.
  auto pending = std::move(core_->pending_);
  core_->pending_.clear();
  for (auto& [id, request] : pending) request->Complete(NetworkFailure(kCancelled));
}

void HttpClient::SetTimeout(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) {
    Log::Warning("HTTP: time-out must be a positive number of seconds, got " + std::to_string(seconds) +
                 "; keeping " + std::to_string(timeout_));
    return;
  }
  timeout_ = seconds;
}

std::shared_ptr<HttpRequest> HttpClient::Get(const std::string& url) {
  const uint64_t id = nextId_++;
  auto request = std::make_shared<HttpRequest>(HttpRequest::Key{}, url, id, core_);
  core_->pending_.emplace(id, request);

  std::string error = "HTTP client is not available";
  std::unique_ptr<HttpTransfer> transfer;
  if (worker_.joinable()) transfer = MakeTransfer(id, url, timeout_, error);
  if (!transfer) {
    core_->Finish(id, NetworkFailure(error));  // reported at the next Poll, like any result
    return request;
  }
  {
    std::lock_guard lock(core_->mutex_);
    core_->incoming_.push_back(std::move(transfer));
  }
  core_->Wake();
  return request;
}

void HttpClient::Poll() {
  std::vector<HttpCore::Finished> finished;
  {
    std::lock_guard lock(core_->mutex_);
    finished.swap(core_->finished_);
  }
  for (auto& [id, result] : finished) {
    auto it = core_->pending_.find(id);
    if (it == core_->pending_.end()) continue;  // cancelled meanwhile
    auto request = std::move(it->second);
    core_->pending_.erase(it);
    if (result.networkError) {
      Log::Warning("HTTP GET " + request->Url() + " failed: " + result.error);
    } else if (result.status >= 400) {
      Log::Warning("HTTP GET " + request->Url() + " answered with status " + std::to_string(result.status));
    }
    request->Complete(std::move(result));
  }
}

size_t HttpClient::Pending() const { return core_->pending_.size(); }

}  // namespace eng
