// The line writer: the text of each kind of recording line (see recording.h).
#include <nlohmann/json.hpp>

#include "recording.h"
#include "scene_hash.h"

namespace app {
namespace {

using nlohmann::json;

// A kind without a row in kInputEventNames gives an empty name, which ReadEvent refuses, so a new
// kind needs a row there.
const char* EventNameOf(eng::InputEvent::Kind kind) {
  for (const auto& e : kInputEventNames)
    if (e.kind == kind) return e.name;
  return "";
}

// An indent of -1 keeps the object on one line, and line breaks inside texts are escaped. Bytes
// that are not UTF-8 are replaced instead of making dump throw.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// Uses dump's default handling, which throws type_error on invalid UTF-8. HttpLine must ask this
// first, because Dump would silently change such a body.
bool IsUtf8(const std::string& text) {
  try {
    (void)json(text).dump();
    return true;
  } catch (const json::type_error&) {
    return false;
  }
}

std::string Hex(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // `c` is unsigned so that bytes from 0x80 up do not give a negative index. 0x3f becomes "3f".
  for (unsigned char c : bytes) out += {kDigits[c >> 4], kDigits[c & 15]};
  return out;
}

}  // namespace

std::string RunLine(const std::vector<std::string>& args, const std::string& clock,
                    const std::map<std::string, eng::Settings::Value, std::less<>>& settings) {
  return Dump({{"kind", "run"},
               {"version", kRecordingVersion},
               {"args", args},
               {"clock", clock},
               {"settings", SettingsToJson(settings)}});
}

std::string InputLine(uint64_t frame, const eng::InputEvent& e) {
  json j = {{"kind", "input"}, {"frame", frame}, {"event", EventNameOf(e.kind)}};
  using K = eng::InputEvent::Kind;
  switch (e.kind) {
    case K::TouchDown:
    case K::TouchMove:
    case K::TouchUp:
      j["id"] = e.id;
      j["x"] = e.value.x;
      j["y"] = e.value.y;
      break;
    // A flag is kept in value.x; any value but 0 is written as true and reads back as 1.
    case K::Key: j["name"] = e.name, j["down"] = e.value.x != 0; break;
    case K::Axis: j["name"] = e.name, j["value"] = e.value.x; break;
    case K::ClearAxis: j["name"] = e.name; break;
    case K::MousePosition: j["x"] = e.value.x, j["y"] = e.value.y; break;
    case K::MouseButton: j["id"] = e.id, j["down"] = e.value.x != 0; break;
    case K::Acceleration: j["x"] = e.value.x, j["y"] = e.value.y, j["z"] = e.value.z; break;
  }
  return Dump(j);
}

std::string HostLine(const eng::HostMessage& m, uint64_t frame) {
  json j = {{"kind", "host"}, {"frame", frame}, {"object", m.object}, {"operation", m.operation}};
  // argType records which type the argument held, so ReadArg can restore it; without an argument
  // no "arg" is written.
  if (auto* s = std::get_if<std::string>(&m.arg)) j["arg"] = *s, j["argType"] = "text";
  else if (auto* i = std::get_if<int>(&m.arg)) j["arg"] = *i, j["argType"] = "int";
  else if (auto* f = std::get_if<float>(&m.arg)) j["arg"] = *f, j["argType"] = "float";
  else j["argType"] = "none";
  return Dump(j);
}

std::string HttpLine(const HttpExchange& x) {
  json j = {{"kind", "http"}, {"frame", x.frame}, {"request", x.request}, {"url", x.url}, {"asked", x.asked}};
  // No result means cancelled or still open, and the result fields are left out; ReadExchange
  // stops at "unanswered" in the same way.
  if (!x.result) {
    j["unanswered"] = x.cancelled ? "cancelled" : "open";
    return Dump(j);
  }
  j["networkError"] = x.result->networkError;
  j["status"] = x.result->status;
  j["error"] = x.result->error;
  if (IsUtf8(x.result->body)) j["body"] = x.result->body;
  else j["bodyHex"] = Hex(x.result->body);
  return Dump(j);
}

std::string FrameLine(uint64_t frame, uint64_t hash) {
  return Dump({{"kind", "frame"}, {"frame", frame}, {"hash", HashText(hash)}});
}

std::string EndLine(uint64_t frames) { return Dump({{"kind", "end"}, {"frames", frames}}); }

}  // namespace app
