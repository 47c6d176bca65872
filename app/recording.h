#pragma once
// The recording format: what a recording of a run holds, line by line. A recording holds what
// comes into the game from outside, and a hash of the scene state after every frame:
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
//
// The stored settings' conversion to and from the run line is in recording.cpp, the line
// writer in recording_writer.cpp (each line's text), the line reader in recording_reader.cpp
// (a whole recording read back, every field checked).
#include <cstdint>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/engine.h"
#include "engine/http.h"
#include "engine/settings.h"

namespace app {

inline constexpr int kRecordingVersion = 2;  // 2: HTTP results recorded
// Frames and request numbers a recording may name: over 190 days at 60 frames a second.
inline constexpr int64_t kMaxRecordedFrame = 1'000'000'000;
// A line longer than this is refused (with a short excerpt), so no input reads without end.
inline constexpr size_t kMaxRecordingLine = 16u << 20;

// One HTTP GET of a recorded run.
struct HttpExchange {
  uint64_t request = 0;  // 1 for the run's first request
  std::string url;
  uint64_t asked = 0;  // the frame that made it
  uint64_t frame = 0;  // the frame its result was handed over in (or it was cancelled in)
  std::optional<eng::HttpResult> result;  // none: cancelled, or open when the recording ended
  bool cancelled = false;
};

// The stored settings of a run line, in key order.
using RecordedSettings = std::vector<std::pair<std::string, eng::Settings::Value>>;

struct Recording {
  struct Input {
    uint64_t frame;
    eng::InputEvent event;
  };
  std::string file;
  int runLine = 1;  // the line of the run line, for messages about its options
  std::vector<std::string> args;
  std::string clock;
  RecordedSettings settings;
  std::vector<Input> inputs;
  std::vector<eng::HostMessage> messages;  // dueFrame: the frame it was delivered in
  std::vector<HttpExchange> http;          // in the order the requests ended
  std::vector<uint64_t> hashes;            // hashes[i]: after frame i + 1
};

// The input events by the names their lines give them.
struct InputEventName {
  eng::InputEvent::Kind kind;
  const char* name;
};
inline constexpr InputEventName kInputEventNames[] = {
    {eng::InputEvent::Kind::TouchDown, "touch down"},
    {eng::InputEvent::Kind::TouchMove, "touch move"},
    {eng::InputEvent::Kind::TouchUp, "touch up"},
    {eng::InputEvent::Kind::Key, "key"},
    {eng::InputEvent::Kind::Axis, "axis"},
    {eng::InputEvent::Kind::ClearAxis, "clear axis"},
    {eng::InputEvent::Kind::MousePosition, "mouse position"},
    {eng::InputEvent::Kind::MouseButton, "mouse button"},
    {eng::InputEvent::Kind::Acceleration, "acceleration"},
};

// Stored settings as a run line holds them: an object of 32-bit integers and texts. The
// reading side is strict: any other value is an error naming its key, and nothing is returned.
nlohmann::json SettingsToJson(const std::map<std::string, eng::Settings::Value, std::less<>>& values);
std::optional<RecordedSettings> SettingsFromJson(const nlohmann::json& object, std::string& error);
// Puts recorded settings in place of every stored one.
void RestoreSettings(eng::Settings& settings, const RecordedSettings& recorded);

// The line writer: each line's text, without its line break.
std::string RunLine(const std::vector<std::string>& args, const std::string& clock,
                    const std::map<std::string, eng::Settings::Value, std::less<>>& settings);
std::string InputLine(uint64_t frame, const eng::InputEvent& e);
std::string HostLine(const eng::HostMessage& m, uint64_t frame);
std::string HttpLine(const HttpExchange& x);
std::string FrameLine(uint64_t frame, uint64_t hash);
std::string EndLine(uint64_t frames);

// The line reader. On failure `error` holds "FILE:LINE: what is wrong": a line that is not
// JSON, a field missing, of the wrong type or out of range (frames and request numbers 0 to
// 1000000000, ids and host integers 32-bit, statuses 0 to 999, finite numbers), inputs out of
// frame order, a line after the end line, a line longer than 16 MB.
std::optional<Recording> LoadRecording(const std::string& path, std::string& error);
// The same from a stream; `name` stands for the file in messages.
std::optional<Recording> ReadRecording(std::istream& in, const std::string& name, std::string& error);

}  // namespace app
