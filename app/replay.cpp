/*
 * Records a run of the engine to a file and plays a recording back, comparing the two frame by
 * frame. Recorder hooks the engine's input, inbox and HTTP transport and writes a line for each
 * event; a module adds a hash after each frame. ReadRecording turns the lines back into a
 * Recording, and Replayer feeds that into a fresh engine. Both sides build the frame's hash with
 * SceneHash and FrameHash and share their HTTP state with the transport the engine owns. Begin
 * must come before Run or any recorded frame.
 */
#include "replay.h"


#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "engine/json.h"
#include "engine/published.h"

namespace app {
namespace {

using nlohmann::json;

// Recorder::Begin writes this number on the run line and ReadRecording accepts no other, so
// raising it shuts out the recordings made before.
constexpr int kVersion = 2;  // 2: HTTP results recorded
// Frames and request numbers a recording may name: over 190 days at 60 frames a second.
constexpr int64_t kMaxRecordedFrame = 1'000'000'000;

// FNV-1a over the bytes of what the frame left behind.
class Hasher {
 public:
  // Each byte is XORed in before the multiplication, so the order of the bytes counts as well as
  // their values.
  void Bytes(const void* data, size_t size) {
    auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ p[i]) * 0x100000001b3ULL;
  }
  // Hashes the value as it lies in memory, so its type is part of the result: the number 1 as an
  // int adds four bytes, as a uint64_t eight. The assertion keeps out types such as std::string,
  // whose bytes hold pointers that change from run to run.
  template <class T>
  void Value(const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    Bytes(&v, sizeof v);
  }
  // The length goes in first, so that neighbouring texts cannot run together: "ab" then "c" hashes
  // differently from "a" then "bc".
  void Text(const std::string& s) {
    Value(s.size());
    Bytes(s.data(), s.size());
  }
  uint64_t Result() const { return hash_; }

 private:
  // The 64-bit FNV starting value; a hasher that was fed nothing returns it as it is.
  uint64_t hash_ = 0xcbf29ce484222325ULL;
};

struct EventName {
  eng::InputEvent::Kind kind;
  const char* name;
};
// Used in both directions, by EventNameOf when writing and by ReadEvent when reading. Changing a
// name here makes existing recordings with that event unreadable.
constexpr EventName kEventNames[] = {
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

// Gives an empty name for a kind the table lacks; ReadEvent would refuse such a line.
const char* EventNameOf(eng::InputEvent::Kind kind) {
  for (const auto& e : kEventNames)
    if (e.kind == kind) return e.name;
  return "";
}

// Writes just the fields the kind uses, the same ones ReadEvent asks for, so the two switches must
// change together. Key and button states are held in value.x and written as true for anything but
// 0.
json InputLine(uint64_t frame, const eng::InputEvent& e) {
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
    case K::Key: j["name"] = e.name, j["down"] = e.value.x != 0; break;
    case K::Axis: j["name"] = e.name, j["value"] = e.value.x; break;
    case K::ClearAxis: j["name"] = e.name; break;
    case K::MousePosition: j["x"] = e.value.x, j["y"] = e.value.y; break;
    case K::MouseButton: j["id"] = e.id, j["down"] = e.value.x != 0; break;
    case K::Acceleration: j["x"] = e.value.x, j["y"] = e.value.y, j["z"] = e.value.z; break;
  }
  return j;
}

// argType tells ReadArg which type to restore, since a JSON number alone does not say whether it
// was an int or a float. A message without an argument gets no "arg" field.
json HostLine(const eng::HostMessage& m, uint64_t frame) {
  json j = {{"kind", "host"}, {"frame", frame}, {"object", m.object}, {"operation", m.operation}};
  if (auto* s = std::get_if<std::string>(&m.arg)) j["arg"] = *s, j["argType"] = "text";
  else if (auto* i = std::get_if<int>(&m.arg)) j["arg"] = *i, j["argType"] = "int";
  else if (auto* f = std::get_if<float>(&m.arg)) j["arg"] = *f, j["argType"] = "float";
  else j["argType"] = "none";
  return j;
}

// Sixteen digits with leading zeros, plus the closing null, fill the 17 characters: 255 gives
// "00000000000000ff". ReadRecording insists on that length.
std::string HashText(uint64_t hash) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// Keeps the object on one line, as the format needs, and replaces bytes that are not UTF-8 instead
// of throwing, so an odd name or message cannot stop a recording.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// A field of a recording line that is missing, of the wrong type or out of range.
struct FieldError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The reference points into `j` and lasts no longer than the parsed line.
const json& Field(const json& j, const char* name) {
  auto it = j.find(name);
  if (it == j.end()) throw FieldError(std::string("no field \"") + name + "\"");
  return *it;
}

// Being noreturn, it lets the field readers use a value straight after their check.
[[noreturn]] void Wrong(const char* name, const std::string& wanted, const json& value) {
  throw FieldError(std::string("field \"") + name + "\" must be " + wanted + ", found " + eng::JsonSnippet(value));
}

// The bounds are inclusive and are repeated in the message, so a caller passes the real limits of
// the field and not just those of its type.
int64_t IntegerField(const json& j, const char* name, int64_t min, int64_t max) {
  const json& v = Field(j, name);
  std::optional<int64_t> n = eng::JsonInteger(v, min, max);
  if (!n) Wrong(name, "an integer from " + std::to_string(min) + " to " + std::to_string(max), v);
  return *n;
}

// Since the minimum is 0, the cast to unsigned leaves the number as it was.
uint64_t FrameField(const json& j, const char* name) {
  return static_cast<uint64_t>(IntegerField(j, name, 0, kMaxRecordedFrame));
}

// The range is tested on the double because the narrowing to float comes last: 1e39 is finite as a
// double but beyond FLT_MAX, and is refused.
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

// Numbers do not pass as flags, so 1 in place of true is an error.
bool FlagField(const json& j, const char* name) {
  const json& v = Field(j, name);
  if (!v.is_boolean()) Wrong(name, "true or false", v);
  return v.get<bool>();
}

// Reads one input line's event; throws FieldError for missing, mistyped or out-of-range fields.
eng::InputEvent ReadEvent(const json& j) {
  // The event's name settles the kind first; the switch below then demands the fields of that kind
  // and ignores others.
  std::string name = TextField(j, "event");
  const EventName* found = nullptr;
  for (const auto& e : kEventNames)
    if (name == e.name) found = &e;
  if (!found) throw FieldError("unknown input event " + eng::JsonSnippet(name));
  eng::InputEvent e;
  e.kind = found->kind;
  using K = eng::InputEvent::Kind;
  auto number = [&](const char* key) { return FloatField(j, key); };
  // Turns the flag back into the 1 or 0 that value.x holds for keys and buttons.
  auto down = [&] { return FlagField(j, "down") ? 1.0f : 0.0f; };
  auto id = [&] { return static_cast<int>(IntegerField(j, "id", INT32_MIN, INT32_MAX)); };
  switch (e.kind) {
    case K::TouchDown:
    case K::TouchMove:
    // Read in the order id, x, y, so the error names the first one that is wrong.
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

// "none" returns a default argument, which HostLine writes as "none" again. An unknown type
// throws, so a misspelt argType does not pass as a message without an argument.
eng::OpArg ReadArg(const json& j) {
  std::string type = TextField(j, "argType");
  if (type == "none") return {};
  if (type == "text") return TextField(j, "arg");
  if (type == "int") return static_cast<int>(IntegerField(j, "arg", INT32_MIN, INT32_MAX));
  if (type == "float") return FloatField(j, "arg");
  throw FieldError("unknown argType " + eng::JsonSnippet(type));
}

// Makes the result for a request that never reaches a network: networkError is set, `text` is the
// error, and the rest keeps its defaults.
eng::HttpResult NetworkFailure(std::string text) {
  eng::HttpResult result;
  result.networkError = true;
  result.error = std::move(text);
  return result;
}

// Relies on dump's default error handling, which throws type_error on invalid UTF-8, unlike Dump
// above. HttpLine needs the answer to choose between "body" and "bodyHex".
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
  // The unsigned type keeps bytes from 0x80 up from giving a negative index; 0xa5 gives 'a' and
  // then '5'.
  for (unsigned char c : bytes) out += {kDigits[c >> 4], kDigits[c & 15]};
  return out;
}

// Undoes Hex. Digits must come in pairs, so an odd length gives nothing, while an empty text gives
// an empty body.
std::optional<std::string> FromHex(const std::string& hex) {
  if (hex.size() % 2) return std::nullopt;
  std::string out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    unsigned byte = 0;
    const char* first = hex.data() + i;
    auto [end, ec] = std::from_chars(first, first + 2, byte, 16);
    // With "4g" from_chars reads the 4, reports no error and stops at first + 1; comparing `end`
    // catches that.
    if (ec != std::errc() || end != first + 2) return std::nullopt;
    out += static_cast<char>(byte);
  }
  return out;
}

// A request without a result gets "unanswered" in place of the result fields. A body goes out as
// text when it is UTF-8 and as hex otherwise, so that its bytes come back unchanged and the
// replayed hash can match.
json HttpLine(const HttpExchange& x) {
  json j = {{"kind", "http"}, {"frame", x.frame}, {"request", x.request}, {"url", x.url}, {"asked", x.asked}};
  if (!x.result) {
    j["unanswered"] = x.cancelled ? "cancelled" : "open";
    return j;
  }
  j["networkError"] = x.result->networkError;
  j["status"] = x.result->status;
  j["error"] = x.result->error;
  if (IsUtf8(x.result->body)) j["body"] = x.result->body;
  else j["bodyHex"] = Hex(x.result->body);
  return j;
}

// Reads one http line; throws json errors for missing or mistyped fields.
HttpExchange ReadExchange(const json& j) {
  HttpExchange x;
  x.request = static_cast<uint64_t>(IntegerField(j, "request", 1, kMaxRecordedFrame));
  x.url = TextField(j, "url");
  x.asked = FrameField(j, "asked");
  x.frame = FrameField(j, "frame");
  // The result's frame may equal the asking frame, because a request can be cancelled in the frame
  // that made it; an earlier one is refused.
  if (x.frame < x.asked) Wrong("frame", "at least the frame that asked (" + std::to_string(x.asked) + ")", x.frame);
  if (j.contains("unanswered")) {
    std::string why = TextField(j, "unanswered");
    if (why != "cancelled" && why != "open") Wrong("unanswered", "\"cancelled\" or \"open\"", why);
    x.cancelled = why == "cancelled";
    // Leaves `result` empty, which is how the replay knows that no answer is to be handed over.
    return x;
  }
  eng::HttpResult& r = x.result.emplace();
  r.networkError = FlagField(j, "networkError");
  r.status = static_cast<long>(IntegerField(j, "status", 0, 999));
  r.error = TextField(j, "error");
  // When "bodyHex" is there it is used and "body" is not read.
  if (j.contains("bodyHex")) {
    auto body = FromHex(TextField(j, "bodyHex"));
    if (!body) Wrong("bodyHex", "two hex digits a byte", j.at("bodyHex"));
    r.body = std::move(*body);
  } else {
    r.body = TextField(j, "body");
  }
  return x;
}

// The HTTP results a frame handed over, by request number, for its hash.
using HandedOver = std::vector<std::pair<uint64_t, eng::HttpResult>>;

// The scene's hash, and the HTTP results handed over in the frame when there were any.
uint64_t FrameHash(uint64_t sceneHash, const HandedOver& handed) {
  // A frame without results keeps the scene's hash as it is. With results, the scene's hash and
  // each result in the order handed over are hashed together, so swapping two results in a frame
  // changes the value.
  if (handed.empty()) return sceneHash;
  Hasher h;
  h.Value(sceneHash);
  for (const auto& [request, result] : handed) {
    h.Value(request);
    h.Value(result.networkError);
    h.Value(result.status);
    h.Text(result.error);
    h.Text(result.body);
  }
  return h.Result();
}

}  // namespace

// The requests of a run being recorded. The transport the engine owns and the recorder share
// it; once the recording has ended the transport only carries requests.
class RecordedHttp {
 public:
  // A request still under way, under the number and frame its line will carry.
  struct Open {
    uint64_t request;
    std::string url;
    uint64_t asked;
  };
  std::function<void(const HttpExchange&)> write;  // null once the recording has ended
  std::function<uint64_t()> frame;                 // the engine's frame
  // Also the number last given out, as Start raises it before using it.
  uint64_t made = 0;
  std::map<uint64_t, Open> open;  // by transport id
  HandedOver handed;              // this frame's results

  // Closes the request with its result, or as cancelled when there is none. An id that is not open
  // is ignored, so a request gets one line at most. The entry is removed even when `write` is
  // null, which keeps `open` right for requests made after the recording ended; nothing is added
  // to `handed` then.
  void Finish(uint64_t id, uint64_t frameNow, std::optional<eng::HttpResult> result) {
    auto it = open.find(id);
    if (it == open.end()) return;
    HttpExchange x{it->second.request, it->second.url, it->second.asked, frameNow, std::move(result), false};
    x.cancelled = !x.result;
    open.erase(it);
    if (!write) return;
    // Copied before the line is written; a cancelled request has nothing to add to the frame's
    // hash.
    if (x.result) handed.emplace_back(x.request, *x.result);
    write(x);
  }
};

namespace {

// Carries requests over a real transport and records each one's result.
class RecordingTransport : public eng::HttpTransport {
 public:
  RecordingTransport(std::unique_ptr<eng::HttpTransport> network, std::shared_ptr<RecordedHttp> tape)
      : network_(std::move(network)), tape_(std::move(tape)) {}

  // The request is entered before the network sees it, so it has its number, 1 for the first, by
  // the time any result comes. Without a network it gets a ready failure, which TakeFinished
  // treats like any other result.
  void Start(uint64_t id, const std::string& url, double timeoutSeconds, uint64_t frame) override {
    tape_->open[id] = {++tape_->made, url, frame};
    if (network_) network_->Start(id, url, timeoutSeconds, frame);
    else unavailable_.push_back({id, NetworkFailure("HTTP client is not available")});
  }
  void Cancel(uint64_t id) override {
    if (network_) network_->Cancel(id);
    // A result may already be waiting in either list; it is dropped so that a cancelled request is
    // not handed over later. Finish then writes the request as cancelled.
    std::erase_if(unavailable_, [id](const eng::HttpFinished& f) { return f.id == id; });
    std::erase_if(held_, [id](const eng::HttpFinished& f) { return f.id == id; });
    tape_->Finish(id, tape_->frame ? tape_->frame() : 0, std::nullopt);
  }
  // A result that came in the frame that asked for it waits for the next frame, as the
  // engine's fixed frames hold it anyway: whether a prompt answer beats the end of its own
  // frame depends on the machine, and the recording must not.
  std::vector<eng::HttpFinished> TakeFinished(uint64_t frame) override {
    std::vector<eng::HttpFinished> finished;
    // Held results go out ahead of the new ones, and the swap leaves `held_` empty to be filled
    // again below.
    finished.swap(held_);
    if (network_)
      for (auto& f : network_->TakeFinished(frame)) finished.push_back(std::move(f));
    for (auto& f : unavailable_) finished.push_back(std::move(f));
    unavailable_.clear();
    std::vector<eng::HttpFinished> out;
    for (auto& f : finished) {
      auto it = tape_->open.find(f.id);
      // For a request made in frame 5, a result found in frame 5 is put back, as 5 >= 5; in frame
      // 6 it is recorded and handed over. An id that is no longer open is not held.
      if (it != tape_->open.end() && it->second.asked >= frame) {
        held_.push_back(std::move(f));
        continue;
      }
      // Recorded from a copy, in the order the engine receives the results; `f` itself is moved
      // out afterwards.
      tape_->Finish(f.id, frame, f.result);
      out.push_back(std::move(f));
    }
    return out;
  }
  bool WaitFinished(uint64_t id, double seconds) override {
    // A held result has already arrived, and the network has given it up, so waiting on the
    // network for it would be pointless. Without a network the failure is ready too, hence true.
    if (std::any_of(held_.begin(), held_.end(), [id](const eng::HttpFinished& f) { return f.id == id; })) return true;
    return network_ ? network_->WaitFinished(id, seconds) : true;
  }

 private:
  std::unique_ptr<eng::HttpTransport> network_;
  std::shared_ptr<RecordedHttp> tape_;
  std::vector<eng::HttpFinished> unavailable_;
  std::vector<eng::HttpFinished> held_;  // came in the frame that asked
};

}  // namespace

// The recorded requests of a run being replayed, and how the replay's own compare.
class ReplayedHttp {
 public:
  // Keeps a reference to `exchanges`, which must outlive this object and not change; Replayer
  // passes the list in its own recording. Request numbers must be unique, and ReadRecording sees
  // to that.
  explicit ReplayedHttp(const std::vector<HttpExchange>& exchanges) : exchanges_(exchanges) {
    for (size_t i = 0; i < exchanges.size(); ++i) byRequest_[exchanges[i].request] = i;
  }

  // The recorded exchange of request number `request`; null when there is none.
  const HttpExchange* Recorded(uint64_t request) const {
    auto it = byRequest_.find(request);
    return it == byRequest_.end() ? nullptr : &exchanges_[it->second];
  }

  // Matches by order: the replay's third request is compared with recorded request 3, which must
  // have the same URL and the same asking frame. A match goes into `live_` to wait for its
  // recorded frame.
  void Start(uint64_t id, const std::string& url, uint64_t frame) {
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
    // Only the first difference is kept, as one request too many shifts the number of each later
    // one.
    if (difference.empty()) {
      difference = "HTTP GET " + url + " (request " + std::to_string(request) + ", frame " + std::to_string(frame) +
                   ") " + why;
    }
    // Nothing is waited for that will not come: it fails in the next frame.
    strays_.push_back({frame + 1, {id, NetworkFailure("HTTP request not in the recording: " + url)}});
  }
  // The id is in one of the two lists at most, and removing it from both needs no check. A result
  // due later is then not handed over.
  void Cancel(uint64_t id) {
    live_.erase(id);
    std::erase_if(strays_, [id](const auto& s) { return s.second.id == id; });
  }
  std::vector<eng::HttpFinished> TakeFinished(uint64_t frame) {
    // The recorded results due by now, in the order they were handed over in the recording.
    std::vector<std::pair<size_t, uint64_t>> due;  // exchange index, transport id
    for (const auto& [id, index] : live_)
      if (exchanges_[index].result && exchanges_[index].frame <= frame) due.emplace_back(index, id);
    // Sorting by index restores the order of the recording's lines, whereas `live_` runs by
    // transport id. The order matters because FrameHash takes the results in sequence.
    std::sort(due.begin(), due.end());
    std::vector<eng::HttpFinished> out;
    for (const auto& [index, id] : due) {
      live_.erase(id);
      out.push_back({id, *exchanges_[index].result});
      // Collected for the frame's hash just as the recording side does; the replay's module clears
      // it after each frame.
      handed.emplace_back(exchanges_[index].request, *exchanges_[index].result);
    }
    std::erase_if(strays_, [&](auto& s) {
      // The failures for unmatched requests follow the recorded results and are not added to
      // `handed`; HttpDifference reports those requests.
      if (s.first > frame) return false;
      out.push_back(std::move(s.second));
      return true;
    });
    return out;
  }

  uint64_t made = 0;       // requests the replay has made
  std::string difference;  // the first request that differs from the recording
  HandedOver handed;       // this frame's results

 private:
  // Belongs to the recording, not to this object.
  const std::vector<HttpExchange>& exchanges_;
  std::map<uint64_t, size_t> byRequest_;  // request number -> index into exchanges_
  std::map<uint64_t, size_t> live_;       // transport id -> index into exchanges_
  std::vector<std::pair<uint64_t, eng::HttpFinished>> strays_;  // due frame, failure
};

namespace {

// Answers the replay's requests from the recording; nothing goes on the network.
class ReplayTransport : public eng::HttpTransport {
 public:
  explicit ReplayTransport(std::shared_ptr<ReplayedHttp> tape) : tape_(std::move(tape)) {}
  void Start(uint64_t id, const std::string& url, double, uint64_t frame) override { tape_->Start(id, url, frame); }
  void Cancel(uint64_t id) override { tape_->Cancel(id); }
  std::vector<eng::HttpFinished> TakeFinished(uint64_t frame) override { return tape_->TakeFinished(frame); }
  // Results are due by frame number and not by time, so there is nothing to wait for.
  bool WaitFinished(uint64_t, double) override { return true; }

 private:
  std::shared_ptr<ReplayedHttp> tape_;
};

}  // namespace

// Feeds the state into one hasher in a fixed order. The order, the types and the set of values are
// all part of the hash: changing any of them makes existing recordings differ from their first
// frame.
uint64_t SceneHash(eng::Engine& engine) {
  Hasher h;
  h.Value(engine.FrameCount());
  h.Value(engine.Time());
  h.Value(engine.TimeScale());
  h.Value(engine.ActiveSceneIndex());
  eng::Random random = engine.GetRandom();  // a copy: the next draw tells the state, untouched
  // Drawing from the copy shows a difference in the random state as soon as it arises, before the
  // game has used the number, and leaves the engine's own sequence where it was.
  h.Value(random.Next());
  // Objects are hashed in the order the engine visits them, so the same objects in another order
  // give another hash.
  engine.ForEachObject([&](eng::SceneObject& o) {
    h.Text(o.Name());
    h.Value(o.ActiveSelf());
    h.Value(o.ActiveInHierarchy());
    const eng::Transform& t = o.GetTransform();
    h.Value(t.LocalPosition());
    h.Value(t.LocalRotation());
    h.Value(t.LocalScale());
    if (auto* rt = dynamic_cast<const eng::RectTransform*>(&t)) {
      h.Value(rt->AnchoredPosition());
      h.Value(rt->sizeDelta);
    }
    // The number of components comes first, so an object that gains or loses one differs even when
    // the component has nothing to publish.
    h.Value(o.Components().size());
    for (const auto& c : o.Components()) {
      h.Value(c->Enabled());
      if (auto* text = dynamic_cast<const eng::Text*>(c.get())) h.Text(text->text);
      eng::PublishedValues published;
      c->Publish(published);
      // Published names are hashed with their values, so renaming one changes the hash as well.
      for (const auto& v : published.Values()) {
        h.Text(v.name);
        h.Value(v.value);
      }
    }
  });
  // Settings count as state too, which is why Replayer::Begin must put back exactly the recorded
  // ones before the first frame.
  for (const auto& [key, value] : engine.GetSettings().Values()) {
    h.Text(key);
    if (auto* i = std::get_if<int>(&value)) h.Value(*i);
    else h.Text(std::get<std::string>(value));
  }
  const eng::Input& in = engine.GetInput();
  for (const eng::Touch& touch : in.Touches()) {
    h.Value(touch.fingerId);
    h.Value(touch.phase);
    h.Value(touch.position);
  }
  h.Value(in.MousePosition());
  h.Value(in.Acceleration());
  return h.Result();
}

namespace {
// The options that change a run, the only ones a recording keeps and a replay takes. The rest
// (--record, --replay, --log, --data-dir, --screenshot, --at, --audio-out, --help, ...) write
// files or name where, which a replay must never do on a recording's word.
struct ReplayOption {
  const char* name;
  bool value;  // false: a flag
};
// RecordedArgs writes these options and RefusedReplayOption turns away others. A new option that
// changes a run needs a row here, with `value` matching how it is parsed, or a recording will lack
// it.
constexpr ReplayOption kReplayOptions[] = {
    {"--headless", false}, {"--script", true},      {"--seconds", true},       {"--assets", true},
    {"--host", true},      {"--channel", true},     {"--server", true},        {"--company", true},
    {"--qq", true},        {"--switch-host", true}, {"--iplookup-host", true}, {"--clock", true},
    {"--culture", true},   {"--frame-rate", true},  {"--quiet", false},        {"--test-panel", false},
    {"--scene", true},     {"--seed", true},        {"--input", true},         {"--autoplay", false},
    {"--matches", true},   {"--match-limit", true}, {"--memory", false},       {"--width", true},
    {"--height", true},    {"--font", true},        {"--font-index", true},    {"--overlay", false},
    {"--mute", false},
};
const ReplayOption* FindReplayOption(const std::string& name) {
  for (const auto& o : kReplayOptions)
    if (name == o.name) return &o;
  return nullptr;
}
}  // namespace

// The result follows the table's order and not that of the command line. A flag appears once
// however often it was given; a value option appears once per value, so two values of one option
// give name, value, name, value. Options the parser does not know, or that were not given, are
// passed over.
std::vector<std::string> RecordedArgs(const CLI::App& cli) {
  std::vector<std::string> args;
  for (const ReplayOption& o : kReplayOptions) {
    const CLI::Option* option = cli.get_option_no_throw(o.name);
    if (!option || option->count() == 0) continue;
    if (!o.value) {
      args.push_back(o.name);
      continue;
    }
    for (const std::string& value : option->results()) {
      args.push_back(o.name);
      args.push_back(value);
    }
  }
  return args;
}

// Names the first option given that is not in the table, or gives an empty text when all of them
// may be replayed.
std::string RefusedReplayOption(const CLI::App& cli) {
  for (const CLI::Option* option : cli.get_options())
    if (option->count() > 0 && !FindReplayOption(option->get_name())) return option->get_name();
  return "";
}

bool Recorder::Open(const std::string& path) { return out_.Open(path, eng::OutputFile::Mode::Truncate); }

void Recorder::Line(const std::string& text) { out_.Write(text + '\n'); }

// The order of the steps counts. The clock is fixed before the run line is written, and the run
// line comes before the observers are set, since the reader wants it first. The observers and
// callbacks hold `this`, so the recorder must stay in place until End has detached them, and the
// engine must still exist at that point.
void Recorder::Begin(eng::Engine& engine, const std::vector<std::string>& args,
                     std::unique_ptr<eng::HttpTransport> network) {
  engine_ = &engine;
  if (!engine.Clock().IsSet()) engine.Clock().Set(engine.Clock().Now());
  json settings = json::object();
  for (const auto& [key, value] : engine.GetSettings().Values()) {
    if (auto* i = std::get_if<int>(&value)) settings[key] = *i;
    else settings[key] = std::get<std::string>(value);
  }
  Line(Dump({{"kind", "run"},
             {"version", kVersion},
             {"args", args},
             {"clock", engine.Clock().Now().ToIso()},
             {"settings", settings}}));
  // The line carries the number of frames run so far, which is the point where Replayer::Run
  // applies the input again.
  engine.GetInput().SetObserver(
      [this](const eng::InputEvent& e) { Line(Dump(InputLine(engine_->FrameCount(), e))); });
  engine.Inbox().SetDeliveryObserver(
      [this](const eng::HostMessage& m, uint64_t frame) { Line(Dump(HostLine(m, frame))); });
  http_ = std::make_shared<RecordedHttp>();
  http_->write = [this](const HttpExchange& x) { Line(Dump(HttpLine(x))); };
  http_->frame = [this] { return engine_->FrameCount(); };
  if (!network) network = eng::MakeNetworkTransport();
  engine.SetHttpTransport(std::make_unique<RecordingTransport>(std::move(network), http_));
  // Joins the scene's hash with the results handed over in the frame, then clears them so that
  // they count for this frame alone. The module stays in the engine after End, and the check on
  // `ended_` keeps it from writing then.
  engine.AddModule<FrameHashModule>(engine, [this](uint64_t frame, uint64_t hash) {
    if (ended_) return;
    hash = FrameHash(hash, http_->handed);
    http_->handed.clear();
    Line(Dump({{"kind", "frame"}, {"frame", frame}, {"hash", HashText(hash)}}));
  });
}

bool Recorder::End() {
  // Without a Begin, or on a second call, there is nothing left to write and the file is just
  // closed; the destructor can therefore call End again.
  if (!engine_ || ended_) return out_.Close();
  ended_ = true;
  engine_->GetInput().SetObserver(nullptr);
  engine_->Inbox().SetDeliveryObserver(nullptr);
  // These requests have neither a result nor the cancelled mark, so their lines say "open". They
  // must be written ahead of the end line, because the reader refuses anything after it.
  for (const auto& [id, open] : http_->open)
    Line(Dump(HttpLine({open.request, open.url, open.asked, engine_->FrameCount(), std::nullopt, false})));
  http_->open.clear();
  // The engine still owns the transport and may go on making requests; with `write` null they are
  // carried but no longer recorded.
  http_->write = nullptr;
  http_->frame = nullptr;
  Line(Dump({{"kind", "end"}, {"frames", engine_->FrameCount()}}));
  return out_.Close();
}

Recorder::~Recorder() { End(); }

namespace {

// One line of at most kMaxRecordingLine bytes; false at the end of the input. A longer line is
// not kept whole: `tooLong` says so, and reading stops there.
bool ReadLine(std::streambuf& in, std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  // The int from sbumpc keeps a byte 0xff distinct from the end of the input.
  for (int c = in.sbumpc(); c != std::char_traits<char>::eof(); c = in.sbumpc()) {
    if (c == '\n') return true;
    // The test comes before the append, so a line of exactly the limit is accepted.
    if (line.size() == kMaxRecordingLine) {
      tooLong = true;
      return true;
    }
    line += static_cast<char>(c);
  }
  // Lets a last line without a line break through and ends the loop when nothing is left.
  return !line.empty();
}

std::string Quoted(const std::string& text) {
  return "\"" + (text.size() > 40 ? text.substr(0, 40) + "..." : text) + "\"";
}

}  // namespace

// Reads line by line, with `haveRun` and `ended` keeping the run line first and the end line last.
// Helpers throw FieldError, caught once per line so that the message gets its line number. Any
// failure returns nothing, so a caller never gets half a recording.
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
    // Skipped after being counted, so reported line numbers stay those of the file.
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
        if (eng::JsonInteger(version, 1, 1))
          return fail("a version 1 recording holds no HTTP results and cannot be replayed; record the run again");
        if (!eng::JsonInteger(version, kVersion, kVersion)) return fail("unknown version " + eng::JsonSnippet(version));
        const json& args = Field(j, "args");
        if (!args.is_array()) Wrong("args", "a list of texts", args);
        for (const json& a : args) {
          if (!a.is_string()) Wrong("args", "a list of texts", a);
          r.args.push_back(a.get<std::string>());
        }
        r.clock = TextField(j, "clock");
        // Replayer::Begin dereferences the parsed clock without a test and depends on this check.
        if (!eng::DateTime::ParseIso(r.clock)) return fail("the clock must be \"YYYY-MM-DD HH:MM:SS\"");
        const json& settings = Field(j, "settings");
        if (!settings.is_object()) Wrong("settings", "an object", settings);
        for (const auto& [key, value] : settings.items()) {
          if (auto i = eng::JsonInteger(value, INT32_MIN, INT32_MAX)) r.settings.emplace_back(key, static_cast<int>(*i));
          else if (value.is_string()) r.settings.emplace_back(key, value.get<std::string>());
          else return fail("setting " + Quoted(key) + " must be a 32-bit integer or a text, found " + eng::JsonSnippet(value));
        }
        r.runLine = number;
        haveRun = true;
      } else if (kind == "input") {
        uint64_t frame = FrameField(j, "frame");
        // Equal frames are fine; going back is not, because Run passes through the inputs once.
        if (frame < lastInput)
          return fail("an input of frame " + std::to_string(frame) + " after one of frame " + std::to_string(lastInput));
        lastInput = frame;
        r.inputs.push_back({frame, ReadEvent(j)});
      } else if (kind == "host") {
        std::string object = TextField(j, "object"), operation = TextField(j, "operation");
        r.messages.push_back({std::move(object), std::move(operation), ReadArg(j), FrameField(j, "frame")});
      } else if (kind == "http") {
        HttpExchange x = ReadExchange(j);
        // A second line for the same number would leave the replay with two answers to one
        // request.
        for (const auto& earlier : r.http)
          if (earlier.request == x.request) return fail("HTTP request " + std::to_string(x.request) + " twice");
        r.http.push_back(std::move(x));
      } else if (kind == "frame") {
        uint64_t frame = FrameField(j, "frame");
        // The first frame line must be 1 and each next one higher by one, so a frame's place in
        // `hashes` is its number less one.
        if (frame != r.hashes.size() + 1)
          return fail("frame " + std::to_string(frame) + " where frame " + std::to_string(r.hashes.size() + 1) +
                      " was due");
        std::string hash = TextField(j, "hash");
        uint64_t value = 0;
        auto [end, ec] = std::from_chars(hash.data(), hash.data() + hash.size(), value, 16);
        // All 16 characters must be hex digits: a shorter number would parse, and a bad character
        // would only stop from_chars early.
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
  // An input with nothing but blank lines ends here. A missing end line is accepted.
  if (!haveRun) return fail("no run line");
  return r;
}

std::optional<Recording> LoadRecording(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  std::error_code ec;
  // Some systems let a directory be opened as a stream, so it is ruled out here; with `ec` the
  // test does not throw.
  if (!in || std::filesystem::is_directory(path, ec)) {
    error = path + ": cannot read the recording";
    return std::nullopt;
  }
  return ReadRecording(in, path, error);
}

Replayer::~Replayer() = default;

const std::filesystem::path& Replayer::DataFolder() {
  // Made on the first call and kept, so each later call gives the same path.
  if (!folder_) folder_.emplace("lastcircle-replay");
  return folder_->Path();
}

// Puts the engine into the recorded starting state and must run before Run, which uses `engine_`
// and `http_`. The engine and this replayer must both live through the replay, because the
// module's callback holds `this`.
void Replayer::Begin(eng::Engine& engine, host::StubHost* host) {
  engine_ = &engine;
  engine.Clock().Set(*eng::DateTime::ParseIso(recording_.clock));
  eng::Settings& settings = engine.GetSettings();
  // Settings the recording does not name must go, since SceneHash covers all the stored ones.
  settings.DeleteAll();
  for (const auto& [key, value] : recording_.settings) {
    if (auto* i = std::get_if<int>(&value)) settings.SetInt(key, *i);
    else settings.SetString(key, std::get<std::string>(value));
  }
  // The stub host still records requests and answers "getInfo", but answers nothing else.
  if (host)
    for (int event = 0; event < 100; ++event) host->SetPolicy(event, {host::PolicyKind::Never, 0});
  // All messages are posted at once, each with the frame it was delivered in as its due frame.
  for (const auto& m : recording_.messages) engine.Inbox().Post(m);
  http_ = std::make_shared<ReplayedHttp>(recording_.http);
  engine.SetHttpTransport(std::make_unique<ReplayTransport>(http_));
  engine.AddModule<FrameHashModule>(engine, [this](uint64_t, uint64_t h) {
    // Built the same way as in Recorder::Begin; Run reads `hash_` after each step.
    hash_ = FrameHash(h, http_->handed);
    http_->handed.clear();
  });
}

// Finds both kinds of difference: a request the recording does not match, and a recorded one that
// was left out. If the replay has made 2 requests and recorded request 3 was asked in frame 40,
// nothing is reported up to frame 39, but after frame 40 it is missing.
std::string Replayer::HttpDifference() const {
  if (!http_->difference.empty()) return http_->difference;
  // The recording's next request was made by now in the recorded run.
  const HttpExchange* next = http_->Recorded(http_->made + 1);
  if (next && next->asked <= engine_->FrameCount())
    return "the recorded HTTP GET " + next->url + " (request " + std::to_string(next->request) + ", frame " +
           std::to_string(next->asked) + ") was not made";
  return "";
}

// Returns 0 when all the recorded hashes match and 1 at the first difference, after which no more
// frames are run.
int Replayer::Run(std::ostream& out) {
  eng::Engine& engine = *engine_;
  const auto& inputs = recording_.inputs;
  size_t next = 0;
  auto injectAfter = [&](uint64_t frame) {
    // `next` only moves forward, so each input is applied once, in the recorded order.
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
  // Inputs of frame 0 were made before the first frame, so they go in ahead of the first step.
  injectAfter(0);
  for (size_t i = 0; i < recording_.hashes.size(); ++i) {
    engine.Step();
    // Asked before the hash is compared, as a wrong request is likely to change the hash too and
    // its message says more about the cause.
    if (std::string http = HttpDifference(); !http.empty()) return differs(http);
    // Step has just run frame i + 1, whose hash is hashes[i].
    if (hash_ != recording_.hashes[i])
      return differs("recorded " + HashText(recording_.hashes[i]) + ", replayed " + HashText(hash_));
    // Inputs recorded after this frame go in now, for the next step to read.
    injectAfter(engine.FrameCount());
  }
  out << recording_.file << ": " << recording_.hashes.size() << " frames replayed, no difference" << std::endl;
  return 0;
}

}  // namespace app
