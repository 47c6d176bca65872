#pragma once
// Recording a run and playing it back. A recording holds what comes into the game from
// outside, and a hash of the scene state after every frame:
//
//   {"kind":"run","version":1,"args":[...],"clock":"YYYY-MM-DD HH:MM:SS","settings":{...}}
//   {"kind":"input","frame":F,"event":"touch down","id":0,"x":960,"y":540}
//   {"kind":"host","frame":F,"object":"...","operation":"...","arg":...,"argType":"text"}
//   {"kind":"frame","frame":F,"hash":"0123456789abcdef"}
//   {"kind":"end","frames":F}
//
// The run line comes first: the command-line options, the local date-time and the stored
// settings as the first frame found them. An input line is an injection made after frame F
// ran (0: before the first frame), so the game reads it in frame F + 1; events are "touch
// down", "touch move", "touch up" (id, x, y), "key" (name, down), "axis" (name, value),
// "clear axis" (name), "mouse position" (x, y), "mouse button" (id, down) and
// "acceleration" (x, y, z). A host line is a host-to-scene message delivered in frame F;
// argType is "none", "text", "int" or "float". A replay feeds exactly these into a fresh
// engine built from the same options and compares the hash after each frame.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "stub_host.h"

namespace app {

// A hash of what a frame leaves behind: time, the active scene, the random generator's state,
// every live object's name, active flags, transform, texts and published values, the stored
// settings and the input read in the frame.
uint64_t SceneHash(eng::Engine& engine);

// Reports each frame's hash from the render step; add it after every other module.
class FrameHashModule : public eng::EngineModule {
 public:
  FrameHashModule(eng::Engine& engine, std::function<void(uint64_t frame, uint64_t hash)> onFrame)
      : engine_(engine), onFrame_(std::move(onFrame)) {}
  void Render(const eng::FrameView&) override { onFrame_(engine_.FrameCount(), SceneHash(engine_)); }

 private:
  eng::Engine& engine_;
  std::function<void(uint64_t, uint64_t)> onFrame_;
};

// The command-line options worth keeping in a recording: all but --record, --replay, --log
// and --data-dir (a replay runs on a fresh folder of its own).
std::vector<std::string> RecordedArgs(int argc, char** argv);

class Recorder {
 public:
  // False (nothing written) when the file cannot be written.
  bool Open(const std::string& path);
  // Writes the run line and starts recording: after the content is registered (so the hash
  // module comes last) and before the first scene is built. Fixes the local date-time when
  // no one set it, so the run does not follow the wall clock.
  void Begin(eng::Engine& engine, const std::vector<std::string>& args);
  // Writes the end line (also done on destruction).
  void End();
  ~Recorder() { End(); }

 private:
  void Line(const std::string& json);
  eng::Engine* engine_ = nullptr;
  std::ofstream out_;
  bool ended_ = false;
};

struct Recording {
  struct Input {
    uint64_t frame;
    eng::InputEvent event;
  };
  std::string file;
  std::vector<std::string> args;
  std::string clock;
  std::vector<std::pair<std::string, eng::Settings::Value>> settings;
  std::vector<Input> inputs;
  std::vector<eng::HostMessage> messages;  // dueFrame: the frame it was delivered in
  std::vector<uint64_t> hashes;            // hashes[i]: after frame i + 1
};

// Reads a recording; on failure `error` holds "FILE:LINE: what is wrong".
std::optional<Recording> LoadRecording(const std::string& path, std::string& error);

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
  // module, and the recorded host messages queued. `host` is silenced: its answers come from
  // the recording.
  void Begin(eng::Engine& engine, host::StubHost* host);
  // After the first scene is built. 0 when every frame hashes as recorded; 1 at the first
  // frame that does not, named on `out`.
  int Run(std::ostream& out);

 private:
  const Recording& recording_;
  std::filesystem::path folder_;
  eng::Engine* engine_ = nullptr;
  uint64_t hash_ = 0;
};

}  // namespace app
