// The web build's transport: the browser's fetch (emscripten_fetch), completed on the page's
// one thread. Where the runtime has no XMLHttpRequest (Node.js, which runs the headless web
// build), every request fails at once as a network error, as an unresolvable name does.
#include <emscripten.h>
#include <emscripten/fetch.h>

#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "engine/http.h"
#include "engine/log.h"

namespace eng {
namespace {

HttpResult Failure(std::string why) {
  HttpResult r;
  r.networkError = true;
  r.error = std::move(why);
  return r;
}

bool HaveXhr() { return EM_ASM_INT({ return typeof XMLHttpRequest !== 'undefined' ? 1 : 0; }) != 0; }

class FetchTransport : public HttpTransport {
 public:
  ~FetchTransport() override {
    for (auto& [id, fetch] : running_) emscripten_fetch_close(fetch);
  }

  void Start(uint64_t id, const std::string& url, double timeoutSeconds, uint64_t) override {
    if (!HaveXhr()) {
      Finish(id, Failure("no network in this runtime"));
      return;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = timeoutSeconds > 0 ? static_cast<unsigned long>(timeoutSeconds * 1000) : 0;
    attr.userData = this;
    attr.onsuccess = [](emscripten_fetch_t* f) { static_cast<FetchTransport*>(f->userData)->Done(f, true); };
    attr.onerror = [](emscripten_fetch_t* f) { static_cast<FetchTransport*>(f->userData)->Done(f, false); };
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, url.c_str());
    if (!fetch) {
      Finish(id, Failure("the browser refused the request"));
      return;
    }
    ids_[fetch] = id;
    running_[id] = fetch;
  }

  void Cancel(uint64_t id) override {
    auto it = running_.find(id);
    if (it == running_.end()) return;
    ids_.erase(it->second);
    emscripten_fetch_close(it->second);
    running_.erase(it);
  }

  std::vector<HttpFinished> TakeFinished(uint64_t) override { return std::exchange(finished_, {}); }

  // The page cannot block: a transfer ends when the browser says so, between frames.
  bool WaitFinished(uint64_t id, double) override { return !running_.count(id); }

 private:
  void Done(emscripten_fetch_t* fetch, bool ok) {
    auto it = ids_.find(fetch);
    if (it == ids_.end()) return;
    uint64_t id = it->second;
    ids_.erase(it);
    running_.erase(id);
    if (ok || fetch->status != 0) {
      HttpResult r;
      r.status = fetch->status;
      if (r.status >= 400) r.error = "HTTP " + std::to_string(r.status);
      r.body.assign(fetch->data, static_cast<size_t>(fetch->numBytes));
      Finish(id, std::move(r));
    } else {
      Finish(id, Failure("network error (the browser gives no detail)"));
    }
    emscripten_fetch_close(fetch);
  }
  void Finish(uint64_t id, HttpResult result) { finished_.push_back({id, std::move(result)}); }

  std::map<uint64_t, emscripten_fetch_t*> running_;
  std::map<emscripten_fetch_t*, uint64_t> ids_;
  std::vector<HttpFinished> finished_;
};

}  // namespace

std::unique_ptr<HttpTransport> MakeNetworkTransport() { return std::make_unique<FetchTransport>(); }

}  // namespace eng
