#pragma once
// Playing a recording back: a fresh engine built from its options, fed exactly what the
// recording holds, its hash compared after every frame.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "recording.h"
#include "stub_host.h"
#include "temp_folder.h"

namespace app {

class ReplayedHttp;  // http_tapes.h

// Plays a recording back on an engine built from its options.
class Replayer {
 public:
  explicit Replayer(const Recording& recording) : recording_(recording) {}
  ~Replayer();
  Replayer(const Replayer&) = delete;
  Replayer& operator=(const Replayer&) = delete;
  // A fresh folder for the replay's stored settings, removed with the replayer.
  const std::filesystem::path& DataFolder();
  // Where Recorder::Begin stands: the recorded local date-time and stored settings, the hash
  // module, the recorded host messages queued and the recorded HTTP results in place of the
  // network. `host` is silenced: its answers come from the recording.
  void Begin(eng::Engine& engine, host::StubHost* host);
  // After the first scene is built. 0 when every frame hashes as recorded and makes the
  // recorded HTTP requests; 1 at the first frame that does not, named on `out`.
  int Run(std::ostream& out);

 private:
  // The first difference in the HTTP requests by the end of the frame just run; empty when none.
  std::string HttpDifference() const;
  const Recording& recording_;
  std::shared_ptr<ReplayedHttp> http_;
  std::optional<TempFolder> folder_;
  eng::Engine* engine_ = nullptr;
  uint64_t hash_ = 0;
};

}  // namespace app
