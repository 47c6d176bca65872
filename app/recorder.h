#pragma once
// Recording a run: the run line, then every input, host message and HTTP result as it comes
// into the game, and the hash after every frame (the format is in recording.h).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/http.h"
#include "engine/output_file.h"

namespace app {

class RecordedHttp;  // http_tapes.h

class Recorder {
 public:
  // False (nothing written) when the file cannot be written.
  bool Open(const std::string& path);
  // Writes the run line and starts recording: after the content is registered (so the hash
  // module comes last) and before the first scene is built. Fixes the local date-time when
  // no one set it, so the run does not follow the wall clock. HTTP requests go through
  // `network` (null: curl) and their results are recorded.
  void Begin(eng::Engine& engine, const std::vector<std::string>& args,
             std::unique_ptr<eng::HttpTransport> network = nullptr);
  // Writes the requests still under way and the end line, and closes the file (also done on
  // destruction). False when any line could not be written (a full disk): Error() says why.
  bool End();
  const std::string& Error() const { return out_.Error(); }
  Recorder() = default;
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  ~Recorder();

 private:
  void Line(const std::string& json);
  eng::Engine* engine_ = nullptr;
  std::shared_ptr<RecordedHttp> http_;  // shared with the transport the engine owns
  eng::OutputFile out_;
  bool ended_ = false;
};

}  // namespace app
