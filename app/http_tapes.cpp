// The recording and replay transports over their HTTP tapes (see http_tapes.h).
#include "http_tapes.h"

#include <algorithm>

namespace app {
namespace {

eng::HttpResult NetworkFailure(std::string text) {
  eng::HttpResult result;
  result.networkError = true;
  result.error = std::move(text);
  return result;
}

}  // namespace

void RecordedHttp::Finish(uint64_t id, uint64_t frameNow, std::optional<eng::HttpResult> result) {
  auto it = open.find(id);
  if (it == open.end()) return;
  HttpExchange x{it->second.request, it->second.url, it->second.asked, frameNow, std::move(result), false};
  x.cancelled = !x.result;
  open.erase(it);
  if (!write) return;
  if (x.result) handed.emplace_back(x.request, *x.result);
  write(x);
}

void ReplayedHttp::Start(uint64_t id, const std::string& url, uint64_t frame) {
  uint64_t request = ++made;
  const HttpExchange* x = Recorded(request);
  std::string why;
  if (!x) why = "was not recorded";
  else if (x->url != url) why = "is not the recorded request " + std::to_string(request) + ", GET " + x->url;
  else if (x->asked != frame) why = "was recorded in frame " + std::to_string(x->asked);
  if (why.empty()) {
    live_[id] = byRequest_.at(request);
    return;
  }
  if (difference.empty()) {
    difference = "HTTP GET " + url + " (request " + std::to_string(request) + ", frame " + std::to_string(frame) +
                 ") " + why;
  }
  // Nothing is waited for that will not come: it fails in the next frame.
  strays_.push_back({frame + 1, {id, NetworkFailure("HTTP request not in the recording: " + url)}});
}

void ReplayedHttp::Cancel(uint64_t id) {
  live_.erase(id);
  std::erase_if(strays_, [id](const auto& s) { return s.second.id == id; });
}

std::vector<eng::HttpFinished> ReplayedHttp::TakeFinished(uint64_t frame) {
  // The recorded results due by now, in the order they were handed over in the recording.
  std::vector<std::pair<size_t, uint64_t>> due;  // exchange index, transport id
  for (const auto& [id, index] : live_)
    if (exchanges_[index].result && exchanges_[index].frame <= frame) due.emplace_back(index, id);
  std::sort(due.begin(), due.end());
  std::vector<eng::HttpFinished> out;
  for (const auto& [index, id] : due) {
    live_.erase(id);
    out.push_back({id, *exchanges_[index].result});
    handed.emplace_back(exchanges_[index].request, *exchanges_[index].result);
  }
  std::erase_if(strays_, [&](auto& s) {
    if (s.first > frame) return false;
    out.push_back(std::move(s.second));
    return true;
  });
  return out;
}

namespace {

// Carries requests over a real transport and records each one's result.
class RecordingTransport : public eng::HttpTransport {
 public:
  RecordingTransport(std::unique_ptr<eng::HttpTransport> network, std::shared_ptr<RecordedHttp> tape)
      : network_(std::move(network)), tape_(std::move(tape)) {}

  void Start(uint64_t id, const std::string& url, double timeoutSeconds, uint64_t frame) override {
    tape_->open[id] = {++tape_->made, url, frame};
    if (network_) network_->Start(id, url, timeoutSeconds, frame);
    else unavailable_.push_back({id, NetworkFailure("HTTP client is not available")});
  }
  void Cancel(uint64_t id) override {
    if (network_) network_->Cancel(id);
    std::erase_if(unavailable_, [id](const eng::HttpFinished& f) { return f.id == id; });
    std::erase_if(held_, [id](const eng::HttpFinished& f) { return f.id == id; });
    tape_->Finish(id, tape_->frame ? tape_->frame() : 0, std::nullopt);
  }
  // A result that came in the frame that asked for it waits for the next frame, as the
  // engine's fixed frames hold it anyway: whether a prompt answer beats the end of its own
  // frame depends on the machine, and the recording must not.
  std::vector<eng::HttpFinished> TakeFinished(uint64_t frame) override {
    std::vector<eng::HttpFinished> finished;
    finished.swap(held_);
    if (network_)
      for (auto& f : network_->TakeFinished(frame)) finished.push_back(std::move(f));
    for (auto& f : unavailable_) finished.push_back(std::move(f));
    unavailable_.clear();
    std::vector<eng::HttpFinished> out;
    for (auto& f : finished) {
      auto it = tape_->open.find(f.id);
      if (it != tape_->open.end() && it->second.asked >= frame) {
        held_.push_back(std::move(f));
        continue;
      }
      tape_->Finish(f.id, frame, f.result);
      out.push_back(std::move(f));
    }
    return out;
  }
  bool WaitFinished(uint64_t id, double seconds) override {
    if (std::any_of(held_.begin(), held_.end(), [id](const eng::HttpFinished& f) { return f.id == id; })) return true;
    return network_ ? network_->WaitFinished(id, seconds) : true;
  }

 private:
  std::unique_ptr<eng::HttpTransport> network_;
  std::shared_ptr<RecordedHttp> tape_;
  std::vector<eng::HttpFinished> unavailable_;
  std::vector<eng::HttpFinished> held_;  // came in the frame that asked
};

// Answers the replay's requests from the recording; nothing goes on the network.
class ReplayTransport : public eng::HttpTransport {
 public:
  explicit ReplayTransport(std::shared_ptr<ReplayedHttp> tape) : tape_(std::move(tape)) {}
  void Start(uint64_t id, const std::string& url, double, uint64_t frame) override { tape_->Start(id, url, frame); }
  void Cancel(uint64_t id) override { tape_->Cancel(id); }
  std::vector<eng::HttpFinished> TakeFinished(uint64_t frame) override { return tape_->TakeFinished(frame); }
  bool WaitFinished(uint64_t, double) override { return true; }

 private:
  std::shared_ptr<ReplayedHttp> tape_;
};

}  // namespace

std::unique_ptr<eng::HttpTransport> MakeRecordingTransport(std::unique_ptr<eng::HttpTransport> network,
                                                           std::shared_ptr<RecordedHttp> tape) {
  return std::make_unique<RecordingTransport>(std::move(network), std::move(tape));
}

std::unique_ptr<eng::HttpTransport> MakeReplayTransport(std::shared_ptr<ReplayedHttp> tape) {
  return std::make_unique<ReplayTransport>(std::move(tape));
}

}  // namespace app
