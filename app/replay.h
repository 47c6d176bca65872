#pragma once
// Recording a run and playing it back. A recording holds what comes into the game from
// outside, and a hash of the scene state after every frame:
//
//   {"kind":"run","version":2,"args":[...],"clock":"YYYY-MM-DD HH:MM:SS","settings":{...}}
//   {"kind":"input","frame":F,"event":"touch down","id":0,"x":960,"y":540}
//   {"kind":"host","frame":F,"object":"...","operation":"...","arg":...,"argType":"text"}
//   {"kind":"http","frame":F,"request":N,"url":"...","asked":A,"networkError":false,"status":200,"error":"","body":"..."}
//   {"kind":"http","frame":F,"request":N,"url":"...","asked":A,"unanswered":"cancelled"}
//   {"kind":"frame","frame":F,"hash":"0123456789abcdef"}
//   {"kind":"end","frames":F}
//
// The run line comes first: the command-line options, the local date-time and the stored
// settings as the first frame found them. An input line is an injection made after frame F
// ran (0: before the first frame), so the game reads it in frame F + 1; events are "touch
// down", "touch move", "touch up" (id, x, y), "key" (name, down), "axis" (name, value),
// "clear axis" (name), "mouse position" (x, y), "mouse button" (id, down) and
// "acceleration" (x, y, z). A host line is a host-to-scene message delivered in frame F;
// argType is "none", "text", "int" or "float".
//
// An http line is one HTTP GET of the run: N counts the requests in the order they were
// made (1 first), A is the frame that made it and F the frame its result was handed to the
// engine (the engine's HttpResult: networkError, status, error, body; a body that is not
// UTF-8 is kept as "bodyHex", two hex digits a byte). A request that got no result says so
// in "unanswered": "cancelled" (in frame F) or "open" (still under way when the recording
// ended). Lines come in the order the requests ended (handed over or cancelled).
//
// A replay feeds exactly these into a fresh engine built from the same options and compares
// the hash after each frame. Its HTTP requests never reach the network: each must be the
// recorded one of its number (the same URL, made in the same frame), and its result comes
// in the recorded frame. A frame's hash covers the HTTP results handed over in it, so an
// edited result differs in the frame it comes in; a request the recording does not have, or
// a recorded one the replay does not make, is a difference in the frame it shows. Version 1
// recordings (before HTTP was recorded) are refused.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/http.h"
#include "engine/output_file.h"
#include "stub_host.h"
#include "temp_folder.h"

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

// The command-line options a recording keeps: only those that change the run (not --record,
// --replay, --log, --data-dir, --screenshot, --at, --audio-out: a replay writes nothing a
// recording names, and runs on a fresh folder of its own).
std::vector<std::string> RecordedArgs(const CLI::App& cli);
// The first option given that a replay does not take; empty when there is none.
std::string RefusedReplayOption(const CLI::App& cli);

class RecordedHttp;  // the requests of a run being recorded (replay.cpp)
class ReplayedHttp;  // the recorded requests of a run being replayed (replay.cpp)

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

// One HTTP GET of a recorded run.
struct HttpExchange {
  uint64_t request = 0;  // 1 for the run's first request
  std::string url;
  uint64_t asked = 0;  // the frame that made it
  uint64_t frame = 0;  // the frame its result was handed over in (or it was cancelled in)
  std::optional<eng::HttpResult> result;  // none: cancelled, or open when the recording ended
  bool cancelled = false;
};

struct Recording {
  struct Input {
    uint64_t frame;
    eng::InputEvent event;
  };
  std::string file;
  int runLine = 1;  // the line of the run line, for messages about its options
  std::vector<std::string> args;
  std::string clock;
  std::vector<std::pair<std::string, eng::Settings::Value>> settings;
  std::vector<Input> inputs;
  std::vector<eng::HostMessage> messages;  // dueFrame: the frame it was delivered in
  std::vector<HttpExchange> http;          // in the order the requests ended
  std::vector<uint64_t> hashes;            // hashes[i]: after frame i + 1
};

// A line longer than this is refused (with a short excerpt), so no input reads without end.
inline constexpr size_t kMaxRecordingLine = 16u << 20;

// Reads a recording; on failure `error` holds "FILE:LINE: what is wrong": a line that is not
// JSON, a field missing, of the wrong type or out of range (frames and request numbers 0 to
// 1000000000, ids and host integers 32-bit, statuses 0 to 999, finite numbers), inputs out of
// frame order, a line after the end line, a line longer than 16 MB.
std::optional<Recording> LoadRecording(const std::string& path, std::string& error);
// The same from a stream; `name` stands for the file in messages.
std::optional<Recording> ReadRecording(std::istream& in, const std::string& name, std::string& error);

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
