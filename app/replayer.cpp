// The replayer: sets the engine up as the recorded run began, then steps it frame by frame
// against the recorded hashes and HTTP requests.
#include "replayer.h"

#include <ostream>
#include <sstream>

#include "http_tapes.h"
#include "scene_hash.h"

namespace app {

Replayer::~Replayer() = default;

const std::filesystem::path& Replayer::DataFolder() {
  if (!folder_) folder_.emplace("lastcircle-replay");
  return folder_->Path();
}

void Replayer::Begin(eng::Engine& engine, host::StubHost* host) {
  engine_ = &engine;
  engine.Clock().Set(*eng::DateTime::ParseIso(recording_.clock));
  RestoreSettings(engine.GetSettings(), recording_.settings);
  // The stub host still records requests and answers "getInfo", but answers nothing else.
  if (host)
    for (int event = 0; event < 100; ++event) host->SetPolicy(event, {host::PolicyKind::Never, 0});
  for (const auto& m : recording_.messages) engine.Inbox().Post(m);
  http_ = std::make_shared<ReplayedHttp>(recording_.http);
  engine.SetHttpTransport(MakeReplayTransport(http_));
  engine.AddModule<FrameHashModule>(engine, [this](uint64_t, uint64_t h) {
    hash_ = FrameHash(h, http_->handed);
    http_->handed.clear();
  });
}

std::string Replayer::HttpDifference() const {
  if (!http_->difference.empty()) return http_->difference;
  // The recording's next request was made by now in the recorded run.
  const HttpExchange* next = http_->Recorded(http_->made + 1);
  if (next && next->asked <= engine_->FrameCount())
    return "the recorded HTTP GET " + next->url + " (request " + std::to_string(next->request) + ", frame " +
           std::to_string(next->asked) + ") was not made";
  return "";
}

int Replayer::Run(std::ostream& out) {
  eng::Engine& engine = *engine_;
  const auto& inputs = recording_.inputs;
  size_t next = 0;
  auto injectAfter = [&](uint64_t frame) {
    for (; next < inputs.size() && inputs[next].frame <= frame; ++next) engine.GetInput().Apply(inputs[next].event);
  };
  auto differs = [&](const std::string& what) {
    std::ostringstream time;
    time << engine.UnscaledTime();
    out << recording_.file << ": frame " << engine.FrameCount() << " (" << time.str() << " s) differs: " << what
        << std::endl;
    return 1;
  };
  // Requests made while the first scene was built.
  if (std::string http = HttpDifference(); !http.empty()) return differs(http);
  injectAfter(0);
  for (size_t i = 0; i < recording_.hashes.size(); ++i) {
    engine.Step();
    if (std::string http = HttpDifference(); !http.empty()) return differs(http);
    if (hash_ != recording_.hashes[i])
      return differs("recorded " + HashText(recording_.hashes[i]) + ", replayed " + HashText(hash_));
    injectAfter(engine.FrameCount());
  }
  out << recording_.file << ": " << recording_.hashes.size() << " frames replayed, no difference" << std::endl;
  return 0;
}

}  // namespace app
