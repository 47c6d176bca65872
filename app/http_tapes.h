#pragma once
// The HTTP tapes of recordings, and the transports that run the engine's requests through them.
// The recording tape notes every request a recorded run makes and the result it gets; its
// transport carries the requests over a real one. The replay tape holds the recorded
// exchanges; its transport answers from them and never touches the network, noting where the
// replay's requests part from the recorded ones.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/http.h"
#include "recording.h"
#include "scene_hash.h"

namespace app {

// The requests of a run being recorded. The transport the engine owns and the recorder share
// it; once the recording has ended the transport only carries requests.
class RecordedHttp {
 public:
  struct Open {
    uint64_t request;
    std::string url;
    uint64_t asked;
  };
  std::function<void(const HttpExchange&)> write;  // null once the recording has ended
  std::function<uint64_t()> frame;                 // the engine's frame
  uint64_t made = 0;
  std::map<uint64_t, Open> open;  // by transport id
  HandedOver handed;              // this frame's results

  // Ends request `id` with its result (none: cancelled) and writes its line.
  void Finish(uint64_t id, uint64_t frameNow, std::optional<eng::HttpResult> result);
};

// Carries requests over `network` (null: every request fails as "HTTP client is not
// available") and records each one's result on `tape`.
std::unique_ptr<eng::HttpTransport> MakeRecordingTransport(std::unique_ptr<eng::HttpTransport> network,
                                                           std::shared_ptr<RecordedHttp> tape);

// The recorded requests of a run being replayed, and how the replay's own compare.
class ReplayedHttp {
 public:
  explicit ReplayedHttp(const std::vector<HttpExchange>& exchanges) : exchanges_(exchanges) {
    for (size_t i = 0; i < exchanges.size(); ++i) byRequest_[exchanges[i].request] = i;
  }

  // The recorded exchange of request number `request`; null when there is none.
  const HttpExchange* Recorded(uint64_t request) const {
    auto it = byRequest_.find(request);
    return it == byRequest_.end() ? nullptr : &exchanges_[it->second];
  }

  // A request the replay makes; one that is not the recorded one of its number is noted as
  // the difference and fails in the next frame.
  void Start(uint64_t id, const std::string& url, uint64_t frame);
  void Cancel(uint64_t id);
  // The recorded results due by `frame`, and the failures of the strays.
  std::vector<eng::HttpFinished> TakeFinished(uint64_t frame);

  uint64_t made = 0;       // requests the replay has made
  std::string difference;  // the first request that differs from the recording
  HandedOver handed;       // this frame's results

 private:
  const std::vector<HttpExchange>& exchanges_;
  std::map<uint64_t, size_t> byRequest_;  // request number -> index into exchanges_
  std::map<uint64_t, size_t> live_;       // transport id -> index into exchanges_
  std::vector<std::pair<uint64_t, eng::HttpFinished>> strays_;  // due frame, failure
};

// Answers requests from `tape`; nothing goes on the network.
std::unique_ptr<eng::HttpTransport> MakeReplayTransport(std::shared_ptr<ReplayedHttp> tape);

}  // namespace app
