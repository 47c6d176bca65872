/*
 * Runs HTTP GET requests through a replaceable transport and completes them when the client is
 * polled. Get files the request under a new id and starts the transfer, AwaitTransfers gives older
 * transfers time to end, and Poll matches results to ids and completes their requests. Requests
 * hold the client's state only weakly, so they can outlive the client and still be cancelled. The
 * scripted transport answers from a table after a set number of frames, without a network.
 */
#include "engine/http.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <utility>

#include "engine/log.h"

namespace eng {
namespace {

constexpr const char* kCancelled = "request cancelled";
constexpr double kWaitGrace = 1.0;  // seconds past a transfer's time-out a frame still waits

HttpResult NetworkFailure(std::string text) {
  HttpResult result;
  result.networkError = true;
  result.error = std::move(text);
  return result;
}

}  // namespace

// ---------------- scripted transport ----------------

void ScriptedTransport::Answer(const std::string& url, HttpResult result, uint64_t frames) {
  // A delay of 0 becomes 1, so an answer never falls due in the frame that asked for it. A second
  // answer for the same address replaces the first.
  answers_[url] = {std::move(result), std::max<uint64_t>(frames, 1)};
}

void ScriptedTransport::Start(uint64_t id, const std::string& url, double, uint64_t frame) {
  requests_.push_back(url);
  auto it = answers_.find(url);
  if (it == answers_.end()) {
    due_.push_back({frame + 1, {id, NetworkFailure("no scripted answer for " + url)}});
    return;
  }
  due_.push_back({frame + it->second.frames, {id, it->second.result}});
}

void ScriptedTransport::Cancel(uint64_t id) {
  std::erase_if(due_, [id](const Due& d) { return d.finished.id == id; });
}

std::vector<HttpFinished> ScriptedTransport::TakeFinished(uint64_t frame) {
  std::vector<HttpFinished> out;
  // Each due result is moved out just before its entry is dropped. A request started in frame 5
  // with a delay of 3 comes out once the frame reaches 8.
  std::erase_if(due_, [&](Due& d) {
    if (d.frame > frame) return false;
    out.push_back(std::move(d.finished));
    return true;
  });
  return out;
}

// ---------------- the client ----------------

class HttpState {
 public:
  struct Pending {
    std::shared_ptr<HttpRequest> request;
    uint64_t frame = 0;
    std::chrono::steady_clock::time_point deadline;
  };
  std::unique_ptr<HttpTransport> transport;
  std::map<uint64_t, Pending> pending;
  std::vector<HttpFinished> held;  // finished in the frame that made them

  void Cancel(uint64_t id) {
    if (transport) transport->Cancel(id);
    pending.erase(id);
    std::erase_if(held, [id](const HttpFinished& f) { return f.id == id; });
  }
};

HttpRequest::HttpRequest(Key, std::string url, uint64_t id, std::weak_ptr<HttpState> state)
    : url_(std::move(url)), id_(id), state_(std::move(state)) {}

void HttpRequest::Cancel() {
  // A finished request keeps its result, and cancelling twice does nothing.
  if (done_) return;
  Complete(NetworkFailure(kCancelled));
  // Last: the client drops its reference to this request here.
  if (auto state = state_.lock()) state->Cancel(id_);
}

void HttpRequest::Complete(HttpResult result) {
  result_ = std::move(result);
  done_ = true;
}

HttpClient::HttpClient(std::unique_ptr<HttpTransport> transport) : state_(std::make_shared<HttpState>()) {
  state_->transport = transport ? std::move(transport) : MakeNetworkTransport();
}

HttpClient::~HttpClient() {
  // Must come before the transport is reset, because running transfers are cancelled through it.
  CancelAll();
  state_->transport.reset();
}

void HttpClient::CancelAll() {
  // Nobody will complete these any more; finish them so waiting code moves on.
  auto pending = std::move(state_->pending);
  // A moved-from map has no promised contents, so it is emptied explicitly.
  state_->pending.clear();
  state_->held.clear();
  for (auto& [id, p] : pending) {
    if (state_->transport) state_->transport->Cancel(id);
    p.request->Complete(NetworkFailure(kCancelled));
  }
}

void HttpClient::SetTransport(std::unique_ptr<HttpTransport> transport) {
  // Running transfers belong to the old transport and are cancelled there before it is replaced; a
  // null argument selects the network transport.
  CancelAll();
  state_->transport = transport ? std::move(transport) : MakeNetworkTransport();
}

void HttpClient::SetTimeout(double seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) {
    Log::Warning("HTTP: time-out must be a positive number of seconds, got " + std::to_string(seconds) +
                 "; keeping " + std::to_string(timeout_));
    return;
  }
  // Applies to later calls of Get; transfers already started keep the time-out they were given.
  timeout_ = seconds;
}

std::shared_ptr<HttpRequest> HttpClient::Get(const std::string& url) {
  const uint64_t id = nextId_++;
  auto request = std::make_shared<HttpRequest>(HttpRequest::Key{}, url, id, state_);
  // With a time-out of 10 seconds the deadline lies 11 seconds ahead, which leaves the transport
  // room to report its own time-out first.
  auto deadline = std::chrono::steady_clock::now() +
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(timeout_ + kWaitGrace));
  state_->pending.emplace(id, HttpState::Pending{request, frame_, deadline});
  if (!state_->transport) {
    // Even this failure goes through held, so the caller gets an unfinished request and Poll
    // completes it like the others.
    state_->held.push_back({id, NetworkFailure("HTTP client is not available")});
    return request;
  }
  state_->transport->Start(id, url, timeout_, frame_);
  return request;
}

void HttpClient::AwaitTransfers() {
  if (!state_->transport) return;
  auto held = [this](uint64_t id) {
    return std::any_of(state_->held.begin(), state_->held.end(), [id](const HttpFinished& f) { return f.id == id; });
  };
  for (auto& [id, p] : state_->pending) {
    // A result held back from the frame that asked for it has already come.
    if (p.frame >= frame_ || held(id)) continue;
    double left = std::chrono::duration<double>(p.deadline - std::chrono::steady_clock::now()).count();
    // Deadlines are fixed points in time, so successive waits do not add up: if one request uses
    // up its 11 seconds, another made at the same moment has none left.
    if (left > 0) state_->transport->WaitFinished(id, left);
  }
}

void HttpClient::Poll() {
  std::vector<HttpFinished> finished;
  // Emptied first, so that results put back by the loop below wait for a later Poll.
  finished.swap(state_->held);
  if (state_->transport) {
    for (auto& f : state_->transport->TakeFinished(frame_)) finished.push_back(std::move(f));
  }
  for (auto& [id, result] : finished) {
    auto it = state_->pending.find(id);
    if (it == state_->pending.end()) continue;  // cancelled meanwhile
    // When framed_ is set, a request made in frame 20 is completed in frame 21 or later, however
    // fast its answer came.
    if (framed_ && it->second.frame >= frame_) {
      state_->held.push_back({id, std::move(result)});  // seen in the next frame
      continue;
    }
    // Moved out before the erase, which would otherwise drop the table's reference while the
    // request is still needed below.
    auto request = std::move(it->second.request);
    state_->pending.erase(it);
    if (result.networkError) {
      Log::Warning("HTTP GET " + request->Url() + " failed: " + result.error);
    } else if (result.status >= 400) {
      Log::Warning("HTTP GET " + request->Url() + " answered with status " + std::to_string(result.status));
    }
    request->Complete(std::move(result));
  }
}

size_t HttpClient::Pending() const { return state_->pending.size(); }

}  // namespace eng
