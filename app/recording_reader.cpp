// The line reader: a recording read back line by line, every field checked for its type and
// bound before anything of it is used.
#include <cfloat>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <istream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/json.h"
#include "recording.h"

namespace app {
namespace {

using nlohmann::json;

// A field of a recording line that is missing, of the wrong type or out of range.
struct FieldError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Gives a reference into `j`, good only while the parsed line lives. ReadRecording has checked by
// then that the line is an object.
const json& Field(const json& j, const char* name) {
  auto it = j.find(name);
  if (it == j.end()) throw FieldError(std::string("no field \"") + name + "\"");
  return *it;
}

// Throws instead of returning, so a caller may use the value right after its check: IntegerField
// dereferences `n` without an else branch.
[[noreturn]] void Wrong(const char* name, const std::string& wanted, const json& value) {
  throw FieldError(std::string("field \"") + name + "\" must be " + wanted + ", found " + eng::JsonSnippet(value));
}

// Both bounds are allowed values and appear in the message: a status of 1000 gives "must be an
// integer from 0 to 999".
int64_t IntegerField(const json& j, const char* name, int64_t min, int64_t max) {
  const json& v = Field(j, name);
  std::optional<int64_t> n = eng::JsonInteger(v, min, max);
  if (!n) Wrong(name, "an integer from " + std::to_string(min) + " to " + std::to_string(max), v);
  return *n;
}

// The lower bound of 0 is what lets the signed value become unsigned without changing.
uint64_t FrameField(const json& j, const char* name) {
  return static_cast<uint64_t>(IntegerField(j, name, 0, kMaxRecordedFrame));
}

// The checks are made on the double, before it is narrowed: 1e39 is a finite double but greater
// than FLT_MAX, so it is refused here instead of being converted to a float that cannot hold it.
float FloatField(const json& j, const char* name) {
  const json& v = Field(j, name);
  if (!v.is_number() || !std::isfinite(v.get<double>()) || std::abs(v.get<double>()) > FLT_MAX)
    Wrong(name, "a finite number", v);
  return v.get<float>();
}

std::string TextField(const json& j, const char* name) {
  const json& v = Field(j, name);
  if (!v.is_string()) Wrong(name, "a text", v);
  return v.get<std::string>();
}

// Takes JSON true and false alone; 0 and 1 are numbers and are refused.
bool FlagField(const json& j, const char* name) {
  const json& v = Field(j, name);
  if (!v.is_boolean()) Wrong(name, "true or false", v);
  return v.get<bool>();
}

// Reads one input line's event; throws FieldError for missing, mistyped or out-of-range fields.
eng::InputEvent ReadEvent(const json& j) {
  // The name picks the kind from kInputEventNames, and the kind decides which other fields must be
  // there. Fields a kind does not use are not looked at.
  std::string name = TextField(j, "event");
  const InputEventName* found = nullptr;
  for (const auto& e : kInputEventNames)
    if (name == e.name) found = &e;
  if (!found) throw FieldError("unknown input event " + eng::JsonSnippet(name));
  eng::InputEvent e;
  e.kind = found->kind;
  using K = eng::InputEvent::Kind;
  auto number = [&](const char* key) { return FloatField(j, key); };
  // Flags travel in value.x as 1 or 0, the counterpart of the writer's `value.x != 0`.
  auto down = [&] { return FlagField(j, "down") ? 1.0f : 0.0f; };
  auto id = [&] { return static_cast<int>(IntegerField(j, "id", INT32_MIN, INT32_MAX)); };
  switch (e.kind) {
    case K::TouchDown:
    case K::TouchMove:
    // The id is read first, then x, then y, so a line lacking several fields is reported by the
    // first of them.
    case K::TouchUp: e.id = id(), e.value = {number("x"), number("y"), 0}; break;
    case K::Key: e.name = TextField(j, "name"), e.value.x = down(); break;
    case K::Axis: e.name = TextField(j, "name"), e.value.x = number("value"); break;
    case K::ClearAxis: e.name = TextField(j, "name"); break;
    case K::MousePosition: e.value = {number("x"), number("y"), 0}; break;
    case K::MouseButton: e.id = id(), e.value.x = down(); break;
    case K::Acceleration: e.value = {number("x"), number("y"), number("z")}; break;
  }
  return e;
}

// The type comes from argType, not from the look of the JSON value, so a float that happens to be
// whole stays a float. "none" gives a default argument and needs no "arg" field.
eng::OpArg ReadArg(const json& j) {
  std::string type = TextField(j, "argType");
  if (type == "none") return {};
  if (type == "text") return TextField(j, "arg");
  if (type == "int") return static_cast<int>(IntegerField(j, "arg", INT32_MIN, INT32_MAX));
  if (type == "float") return FloatField(j, "arg");
  throw FieldError("unknown argType " + eng::JsonSnippet(type));
}

// Turns "3f0a" into the bytes 0x3f and 0x0a. An odd number of digits gives nothing; an empty text
// gives an empty body, which is valid.
std::optional<std::string> FromHex(const std::string& hex) {
  if (hex.size() % 2) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    unsigned byte = 0;
    const char* first = hex.data() + i;
    auto [end, ec] = std::from_chars(first, first + 2, byte, 16);
    // from_chars stops at the first character that is no digit and still reports success if it
    // read one: for "4g" `end` is first + 1, so the position has to be checked as well as the
    // error code.
    if (ec != std::errc() || end != first + 2) return std::nullopt;
    out += static_cast<char>(byte);
  }
  return out;
}

// Reads one http line; throws FieldError for missing or mistyped fields.
HttpExchange ReadExchange(const json& j) {
  HttpExchange x;
  x.request = static_cast<uint64_t>(IntegerField(j, "request", 1, kMaxRecordedFrame));
  x.url = TextField(j, "url");
  x.asked = FrameField(j, "asked");
  x.frame = FrameField(j, "frame");
  // A result cannot come before its request. The same frame is accepted, since a request can be
  // cancelled in the frame that made it.
  if (x.frame < x.asked) Wrong("frame", "at least the frame that asked (" + std::to_string(x.asked) + ")", x.frame);
  if (j.contains("unanswered")) {
    std::string why = TextField(j, "unanswered");
    if (why != "cancelled" && why != "open") Wrong("unanswered", "\"cancelled\" or \"open\"", why);
    x.cancelled = why == "cancelled";
    // An unanswered request ends here with `result` empty; the result fields are not looked for.
    return x;
  }
  eng::HttpResult& r = x.result.emplace();
  r.networkError = FlagField(j, "networkError");
  r.status = static_cast<long>(IntegerField(j, "status", 0, 999));
  r.error = TextField(j, "error");
  if (j.contains("bodyHex")) {
    auto body = FromHex(TextField(j, "bodyHex"));
    if (!body) Wrong("bodyHex", "two hex digits a byte", j.at("bodyHex"));
    r.body = std::move(*body);
  } else {
    r.body = TextField(j, "body");
  }
  return x;
}

// One line of at most kMaxRecordingLine bytes; false at the end of the input. A longer line is
// not kept whole: `tooLong` says so, and reading stops there.
bool ReadLine(std::streambuf& in, std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  // sbumpc returns an int, which keeps the byte 0xff apart from the end of the input.
  for (int c = in.sbumpc(); c != std::char_traits<char>::eof(); c = in.sbumpc()) {
    if (c == '\n') return true;
    // Tested before the byte is added, so a line of exactly kMaxRecordingLine bytes still passes
    // and the next byte is what makes it too long.
    if (line.size() == kMaxRecordingLine) {
      tooLong = true;
      return true;
    }
    line += static_cast<char>(c);
  }
  // A last line without a line break still counts; after a final line break nothing is left and
  // reading ends.
  return !line.empty();
}

// Shortens long text to 40 bytes and "...", so a message cannot grow with its input.
std::string Quoted(const std::string& text) {
  return "\"" + (text.size() > 40 ? text.substr(0, 40) + "..." : text) + "\"";
}

}  // namespace

// Goes through the input once. `haveRun` and `ended` hold the order of lines: the run line first
// and once, nothing but blank lines after the end line. Field helpers report by throwing
// FieldError, which is caught for each line and given its number; other checks return through
// `fail`. Either way the partly filled recording is dropped.
std::optional<Recording> ReadRecording(std::istream& in, const std::string& name, std::string& error) {
  Recording r;
  r.file = name;
  std::string line;
  int number = 0;
  bool haveRun = false, ended = false, tooLong = false;
  uint64_t lastInput = 0;
  auto fail = [&](const std::string& what) {
    error = name + ":" + std::to_string(number) + ": " + what;
    return std::nullopt;
  };
  if (!in.rdbuf()) return fail("cannot read the recording");
  while (ReadLine(*in.rdbuf(), line, tooLong)) {
    ++number;
    if (tooLong)
      return fail("a line longer than " + std::to_string(kMaxRecordingLine >> 20) + " MB, starting " + Quoted(line));
    // Blank lines are skipped but counted, so the numbers in messages match the file. The "\r"
    // covers blank lines with Windows line ends.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    if (ended) return fail("a line after the end line");
    std::string parseError;
    std::optional<json> parsed = eng::ReadJson(line, "the line", parseError);
    if (!parsed) return fail(parseError.size() > 160 ? parseError.substr(0, 160) + "..." : parseError);
    const json& j = *parsed;
    try {
      if (!j.is_object()) return fail("not a recording line: " + eng::JsonSnippet(j));
      std::string kind = TextField(j, "kind");
      if (!haveRun && kind != "run") return fail("the first line must be the run line");
      if (kind == "run") {
        if (haveRun) return fail("a second run line");
        const json& version = Field(j, "version");
        // Checked before the general version test to tell the user what to do about an old
        // recording.
        if (eng::JsonInteger(version, 1, 1))
          return fail("a version 1 recording holds no HTTP results and cannot be replayed; record the run again");
        if (!eng::JsonInteger(version, kRecordingVersion, kRecordingVersion)) return fail("unknown version " + eng::JsonSnippet(version));
        const json& args = Field(j, "args");
        if (!args.is_array()) Wrong("args", "a list of texts", args);
        for (const json& a : args) {
          if (!a.is_string()) Wrong("args", "a list of texts", a);
          r.args.push_back(a.get<std::string>());
        }
        r.clock = TextField(j, "clock");
        if (!eng::DateTime::ParseIso(r.clock)) return fail("the clock must be \"YYYY-MM-DD HH:MM:SS\"");
        std::string settingsError;
        std::optional<RecordedSettings> settings = SettingsFromJson(Field(j, "settings"), settingsError);
        if (!settings) return fail(settingsError);
        r.settings = std::move(*settings);
        r.runLine = number;
        haveRun = true;
      } else if (kind == "input") {
        uint64_t frame = FrameField(j, "frame");
        // Several inputs may share a frame; only a step back is refused. The replay walks the list
        // once, forward, and would apply a late one at the wrong point.
        if (frame < lastInput)
          return fail("an input of frame " + std::to_string(frame) + " after one of frame " + std::to_string(lastInput));
        lastInput = frame;
        r.inputs.push_back({frame, ReadEvent(j)});
      } else if (kind == "host") {
        std::string object = TextField(j, "object"), operation = TextField(j, "operation");
        r.messages.push_back({std::move(object), std::move(operation), ReadArg(j), FrameField(j, "frame")});
      } else if (kind == "http") {
        HttpExchange x = ReadExchange(j);
        // Request numbers must be unique, as a replay finds an exchange by its number.
        for (const auto& earlier : r.http)
          if (earlier.request == x.request) return fail("HTTP request " + std::to_string(x.request) + " twice");
        r.http.push_back(std::move(x));
      } else if (kind == "frame") {
        uint64_t frame = FrameField(j, "frame");
        // Frame lines count up from 1 without gaps, which is what makes hashes[i] the hash of
        // frame i + 1. After two of them the next must say 3.
        if (frame != r.hashes.size() + 1)
          return fail("frame " + std::to_string(frame) + " where frame " + std::to_string(r.hashes.size() + 1) +
                      " was due");
        std::string hash = TextField(j, "hash");
        uint64_t value = 0;
        auto [end, ec] = std::from_chars(hash.data(), hash.data() + hash.size(), value, 16);
        // from_chars would accept fewer digits or stop early at a bad one, so the length and the
        // end position are both checked.
        if (hash.size() != 16 || ec != std::errc() || end != hash.data() + hash.size())
          return fail("a hash is 16 hex digits, found " + Quoted(hash));
        r.hashes.push_back(value);
      } else if (kind == "end") {
        FrameField(j, "frames");
        ended = true;
      } else {
        return fail("unknown kind " + Quoted(kind));
      }
    } catch (const FieldError& e) {
      return fail(e.what());
    }
  }
  // Reached with an empty input or one of blank lines. An end line is not demanded.
  if (!haveRun) return fail("no run line");
  return r;
}

std::optional<Recording> LoadRecording(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  std::error_code ec;
  // Opening a directory as a stream can succeed on some systems, so that is asked separately; the
  // error_code form keeps the question from throwing.
  if (!in || std::filesystem::is_directory(path, ec)) {
    error = path + ": cannot read the recording";
    return std::nullopt;
  }
  return ReadRecording(in, path, error);
}

}  // namespace app
