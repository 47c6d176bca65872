#include "replay.h"

#include <unistd.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "engine/published.h"

namespace app {
namespace {

using nlohmann::json;

// FNV-1a over the bytes of what the frame left behind.
class Hasher {
 public:
  void Bytes(const void* data, size_t size) {
    auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ p[i]) * 0x100000001b3ULL;
  }
  template <class T>
  void Value(const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    Bytes(&v, sizeof v);
  }
  void Text(const std::string& s) {
    Value(s.size());
    Bytes(s.data(), s.size());
  }
  uint64_t Result() const { return hash_; }

 private:
  uint64_t hash_ = 0xcbf29ce484222325ULL;
};

struct EventName {
  eng::InputEvent::Kind kind;
  const char* name;
};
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

const char* EventNameOf(eng::InputEvent::Kind kind) {
  for (const auto& e : kEventNames)
    if (e.kind == kind) return e.name;
  return "";
}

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

json HostLine(const eng::HostMessage& m, uint64_t frame) {
  json j = {{"kind", "host"}, {"frame", frame}, {"object", m.object}, {"operation", m.operation}};
  if (auto* s = std::get_if<std::string>(&m.arg)) j["arg"] = *s, j["argType"] = "text";
  else if (auto* i = std::get_if<int>(&m.arg)) j["arg"] = *i, j["argType"] = "int";
  else if (auto* f = std::get_if<float>(&m.arg)) j["arg"] = *f, j["argType"] = "float";
  else j["argType"] = "none";
  return j;
}

std::string HashText(uint64_t hash) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// Reads one input line's event; throws json errors for missing or mistyped fields.
eng::InputEvent ReadEvent(const json& j) {
  std::string name = j.at("event").get<std::string>();
  const EventName* found = nullptr;
  for (const auto& e : kEventNames)
    if (name == e.name) found = &e;
  if (!found) throw std::invalid_argument("unknown input event \"" + name + "\"");
  eng::InputEvent e;
  e.kind = found->kind;
  using K = eng::InputEvent::Kind;
  auto number = [&](const char* key) { return j.at(key).get<float>(); };
  auto down = [&] { return j.at("down").get<bool>() ? 1.0f : 0.0f; };
  switch (e.kind) {
    case K::TouchDown:
    case K::TouchMove:
    case K::TouchUp: e.id = j.at("id").get<int>(), e.value = {number("x"), number("y"), 0}; break;
    case K::Key: e.name = j.at("name").get<std::string>(), e.value.x = down(); break;
    case K::Axis: e.name = j.at("name").get<std::string>(), e.value.x = number("value"); break;
    case K::ClearAxis: e.name = j.at("name").get<std::string>(); break;
    case K::MousePosition: e.value = {number("x"), number("y"), 0}; break;
    case K::MouseButton: e.id = j.at("id").get<int>(), e.value.x = down(); break;
    case K::Acceleration: e.value = {number("x"), number("y"), number("z")}; break;
  }
  return e;
}

eng::OpArg ReadArg(const json& j) {
  std::string type = j.at("argType").get<std::string>();
  if (type == "none") return {};
  if (type == "text") return j.at("arg").get<std::string>();
  if (type == "int") return j.at("arg").get<int>();
  if (type == "float") return j.at("arg").get<float>();
  throw std::invalid_argument("unknown argType \"" + type + "\"");
}

}  // namespace

uint64_t SceneHash(eng::Engine& engine) {
  Hasher h;
  h.Value(engine.FrameCount());
  h.Value(engine.Time());
  h.Value(engine.TimeScale());
  h.Value(engine.ActiveSceneIndex());
  eng::Random random = engine.GetRandom();  // a copy: the next draw tells the state, untouched
  h.Value(random.Next());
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
    h.Value(o.Components().size());
    for (const auto& c : o.Components()) {
      h.Value(c->Enabled());
      if (auto* text = dynamic_cast<const eng::Text*>(c.get())) h.Text(text->text);
      eng::PublishedValues published;
      c->Publish(published);
      for (const auto& v : published.Values()) {
        h.Text(v.name);
        h.Value(v.value);
      }
    }
  });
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

std::vector<std::string> RecordedArgs(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    bool dropped = false;
    for (const char* name : {"--record", "--replay", "--log", "--data-dir"}) {
      if (a == name) {
        ++i;  // and its value
        dropped = true;
      } else if (a.starts_with(std::string(name) + "=")) {
        dropped = true;
      }
    }
    if (!dropped) args.push_back(std::move(a));
  }
  return args;
}

bool Recorder::Open(const std::string& path) {
  out_.open(path, std::ios::binary | std::ios::trunc);
  return out_.is_open();
}

void Recorder::Line(const std::string& text) { out_ << text << '\n'; }

void Recorder::Begin(eng::Engine& engine, const std::vector<std::string>& args) {
  engine_ = &engine;
  if (!engine.Clock().IsSet()) engine.Clock().Set(engine.Clock().Now());
  json settings = json::object();
  for (const auto& [key, value] : engine.GetSettings().Values()) {
    if (auto* i = std::get_if<int>(&value)) settings[key] = *i;
    else settings[key] = std::get<std::string>(value);
  }
  Line(Dump({{"kind", "run"},
             {"version", 1},
             {"args", args},
             {"clock", engine.Clock().Now().ToIso()},
             {"settings", settings}}));
  engine.GetInput().SetObserver(
      [this](const eng::InputEvent& e) { Line(Dump(InputLine(engine_->FrameCount(), e))); });
  engine.Inbox().SetDeliveryObserver(
      [this](const eng::HostMessage& m, uint64_t frame) { Line(Dump(HostLine(m, frame))); });
  engine.AddModule<FrameHashModule>(engine, [this](uint64_t frame, uint64_t hash) {
    Line(Dump({{"kind", "frame"}, {"frame", frame}, {"hash", HashText(hash)}}));
  });
}

void Recorder::End() {
  if (!engine_ || ended_) return;
  ended_ = true;
  engine_->GetInput().SetObserver(nullptr);
  engine_->Inbox().SetDeliveryObserver(nullptr);
  Line(Dump({{"kind", "end"}, {"frames", engine_->FrameCount()}}));
  out_.flush();
}

std::optional<Recording> LoadRecording(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read the recording";
    return std::nullopt;
  }
  Recording r;
  r.file = path;
  std::string line;
  int number = 0;
  bool haveRun = false;
  auto fail = [&](const std::string& what) {
    error = path + ":" + std::to_string(number) + ": " + what;
    return std::nullopt;
  };
  while (std::getline(in, line)) {
    ++number;
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    try {
      json j = json::parse(line);
      std::string kind = j.at("kind").get<std::string>();
      if (!haveRun && kind != "run") return fail("the first line must be the run line");
      if (kind == "run") {
        if (haveRun) return fail("a second run line");
        if (j.at("version").get<int>() != 1) return fail("unknown version " + j.at("version").dump());
        r.args = j.at("args").get<std::vector<std::string>>();
        r.clock = j.at("clock").get<std::string>();
        if (!eng::DateTime::ParseIso(r.clock)) return fail("the clock must be \"YYYY-MM-DD HH:MM:SS\"");
        for (const auto& [key, value] : j.at("settings").items()) {
          if (value.is_number_integer()) r.settings.emplace_back(key, value.get<int>());
          else r.settings.emplace_back(key, value.get<std::string>());
        }
        haveRun = true;
      } else if (kind == "input") {
        r.inputs.push_back({j.at("frame").get<uint64_t>(), ReadEvent(j)});
      } else if (kind == "host") {
        r.messages.push_back({j.at("object").get<std::string>(), j.at("operation").get<std::string>(), ReadArg(j),
                              j.at("frame").get<uint64_t>()});
      } else if (kind == "frame") {
        uint64_t frame = j.at("frame").get<uint64_t>();
        if (frame != r.hashes.size() + 1)
          return fail("frame " + std::to_string(frame) + " where frame " + std::to_string(r.hashes.size() + 1) +
                      " was due");
        std::string hash = j.at("hash").get<std::string>();
        char* end = nullptr;
        uint64_t value = std::strtoull(hash.c_str(), &end, 16);
        if (hash.size() != 16 || end != hash.c_str() + hash.size()) return fail("a hash is 16 hex digits");
        r.hashes.push_back(value);
      } else if (kind != "end") {
        return fail("unknown kind \"" + kind + "\"");
      }
    } catch (const std::exception& e) {
      return fail(std::string("not a recording line: ") + e.what());
    }
  }
  if (!haveRun) return fail("no run line");
  return r;
}

Replayer::~Replayer() {
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

const std::filesystem::path& Replayer::DataFolder() {
  if (folder_.empty()) {
    auto base = std::filesystem::temp_directory_path();
    for (int n = 0; folder_.empty(); ++n) {
      auto candidate = base / ("lastcircle-replay-" + std::to_string(::getpid()) + "-" + std::to_string(n));
      std::error_code ec;
      if (std::filesystem::create_directory(candidate, ec)) folder_ = candidate;
      else if (n > 1000) break;
    }
  }
  return folder_;
}

void Replayer::Begin(eng::Engine& engine, host::StubHost* host) {
  engine_ = &engine;
  engine.Clock().Set(*eng::DateTime::ParseIso(recording_.clock));
  eng::Settings& settings = engine.GetSettings();
  settings.DeleteAll();
  for (const auto& [key, value] : recording_.settings) {
    if (auto* i = std::get_if<int>(&value)) settings.SetInt(key, *i);
    else settings.SetString(key, std::get<std::string>(value));
  }
  // The stub host still records requests and answers "getInfo", but answers nothing else.
  if (host)
    for (int event = 0; event < 100; ++event) host->SetPolicy(event, {host::PolicyKind::Never, 0});
  for (const auto& m : recording_.messages) engine.Inbox().Post(m);
  engine.AddModule<FrameHashModule>(engine, [this](uint64_t, uint64_t h) { hash_ = h; });
}

int Replayer::Run(std::ostream& out) {
  eng::Engine& engine = *engine_;
  const auto& inputs = recording_.inputs;
  size_t next = 0;
  auto injectAfter = [&](uint64_t frame) {
    for (; next < inputs.size() && inputs[next].frame <= frame; ++next) engine.GetInput().Apply(inputs[next].event);
  };
  injectAfter(0);
  for (size_t i = 0; i < recording_.hashes.size(); ++i) {
    engine.Step();
    uint64_t frame = engine.FrameCount();
    if (hash_ != recording_.hashes[i]) {
      std::ostringstream time;
      time << engine.UnscaledTime();
      out << recording_.file << ": frame " << frame << " (" << time.str() << " s) differs: recorded "
          << HashText(recording_.hashes[i]) << ", replayed " << HashText(hash_) << std::endl;
      return 1;
    }
    injectAfter(frame);
  }
  out << recording_.file << ": " << recording_.hashes.size() << " frames replayed, no difference" << std::endl;
  return 0;
}

}  // namespace app
