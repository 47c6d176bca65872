#include "scenario.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>

#include "engine/published.h"

namespace app {
namespace {

// Digits from `at`; returns where they end.
size_t Digits(std::string_view s, size_t at) {
  while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at;
  return at;
}

// Integer arguments are always 32-bit; counts and times have their own bounds.
std::optional<int64_t> ToInt(const std::string& s) { return ParseInteger(s); }
std::optional<double> ToNumber(const std::string& s) { return ParseNumber(s, -kMaxCoordinate, kMaxCoordinate); }

// How each command's arguments are checked before anything runs.
enum class Arg { Int, Count, Number, Seconds, Text, Policy, Clock, Compare, Tolerance };

struct Shape {
  Shape(std::vector<Arg> r = {}, std::vector<Arg> o = {}, bool repeat = false)
      : required(std::move(r)), optional(std::move(o)), repeatLast(repeat) {}
  std::vector<Arg> required;
  std::vector<Arg> optional;
  bool repeatLast;  // "expect sent ID...": the last required kind repeats
};

const std::map<std::string, Shape>& Shapes() {
  static const std::map<std::string, Shape> shapes = {
      {"frames", {{Arg::Count}}},
      {"wait", {{Arg::Seconds}}},
      {"until-log", {{Arg::Text}, {Arg::Seconds}}},
      {"tap", {{Arg::Text}}},
      {"send", {{Arg::Text, Arg::Text}, {Arg::Text}}},
      {"host answer", {{Arg::Int, Arg::Int}}},
      {"host raw", {{Arg::Text}}},
      {"host policy", {{Arg::Int, Arg::Policy}}},
      {"host delay", {{Arg::Count}}},
      {"clock", {{Arg::Clock}}},
      {"setting", {{Arg::Text, Arg::Text}}},
      {"mark", {}},
      {"expect log", {{Arg::Text}}},
      {"expect nolog", {{Arg::Text}}},
      {"expect text", {{Arg::Text, Arg::Text}}},
      {"expect active", {{Arg::Text}}},
      {"expect inactive", {{Arg::Text}}},
      {"expect scene", {{Arg::Int}}},
      {"expect setting", {{Arg::Text, Arg::Text}}},
      {"expect nosetting", {{Arg::Text}}},
      {"expect sent", {{Arg::Int}, {}, true}},
      {"expect notsent", {{Arg::Int}}},
      {"quit", {}},
      {"screenshot", {{Arg::Text}}},
      {"touch down", {{Arg::Int, Arg::Text}, {Arg::Number}}},
      {"touch move", {{Arg::Int, Arg::Text}, {Arg::Number}}},
      {"touch up", {{Arg::Int, Arg::Text}, {Arg::Number}}},
      {"key down", {{Arg::Text}}},
      {"key up", {{Arg::Text}}},
      {"axis", {{Arg::Text, Arg::Number}}},
      {"expect near", {{Arg::Text, Arg::Number, Arg::Number, Arg::Number, Arg::Tolerance}}},
      {"expect value", {{Arg::Text, Arg::Text, Arg::Compare, Arg::Number}}},
      {"until value", {{Arg::Text, Arg::Text, Arg::Compare, Arg::Number}, {Arg::Seconds}}},
  };
  return shapes;
}

const char* ArgName(Arg a) {
  switch (a) {
    case Arg::Int: return "an integer from -2147483648 to 2147483647";
    case Arg::Count: return "a whole number from 0 to 10000000";
    case Arg::Number: return "a number from -1000000 to 1000000";
    case Arg::Seconds: return "a number of seconds from 0 to 86400";
    case Arg::Text: return "a text";
    case Arg::Policy: return "ok, fail, code=N, never or twice";
    case Arg::Clock: return "a date-time \"YYYY-MM-DD HH:MM:SS\"";
    case Arg::Compare: return "one of = < > <= >=";
    case Arg::Tolerance: return "a number from 0 to 1000000";
  }
  return "an argument";
}

bool ArgOk(Arg a, const std::string& s) {
  switch (a) {
    case Arg::Int: return ToInt(s).has_value();
    case Arg::Count: return ParseInteger(s, 0, kMaxFrames).has_value();
    case Arg::Number: return ToNumber(s).has_value();
    case Arg::Seconds: return ParseNumber(s, 0, kMaxSeconds).has_value();
    case Arg::Tolerance: return ParseNumber(s, 0, kMaxCoordinate).has_value();
    case Arg::Text: return true;
    case Arg::Policy: return host::Policy::Parse(s).has_value();
    case Arg::Clock: return eng::DateTime::ParseIso(s).has_value();
    case Arg::Compare: return s == "=" || s == "<" || s == ">" || s == "<=" || s == ">=";
  }
  return false;
}

// "=" holds within this much: published values are floats.
constexpr double kEqualTolerance = 1e-3;

bool Compare(double value, const std::string& op, double number) {
  if (op == "=") return std::abs(value - number) <= kEqualTolerance;
  if (op == "<") return value < number;
  if (op == ">") return value > number;
  if (op == "<=") return value <= number;
  return value >= number;
}

std::string Num(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

std::optional<int64_t> ParseInteger(std::string_view text, int64_t min, int64_t max) {
  size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
  if (Digits(text, start) != text.size() || text.size() == start) return std::nullopt;
  int64_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size() || v < min || v > max) return std::nullopt;
  return v;
}

std::optional<double> ParseNumber(std::string_view text, double min, double max) {
  size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
  size_t end = Digits(text, at);
  if (end == at) return std::nullopt;
  if (end < text.size() && text[end] == '.') {
    size_t fraction = Digits(text, end + 1);
    if (fraction == end + 1) return std::nullopt;
    end = fraction;
  }
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    size_t exponent = end + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    end = Digits(text, exponent);
    if (end == exponent) return std::nullopt;
  }
  if (end != text.size()) return std::nullopt;
  double v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Out of range for a double (1e999) is an error too, like any value beyond [min, max].
  if (ec != std::errc() || p != text.data() + text.size() || !std::isfinite(v) || v < min || v > max)
    return std::nullopt;
  return v;
}

std::optional<std::vector<std::string>> SplitWords(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0, n = line.size();
  while (i < n) {
    while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= n) break;
    std::string word;
    if (line[i] == '"') {
      ++i;
      bool closed = false;
      while (i < n) {
        char c = line[i++];
        if (c == '"') {
          closed = true;
          break;
        }
        if (c == '\\') {
          if (i >= n) return std::nullopt;
          char e = line[i++];
          if (e == '"' || e == '\\') word += e;
          else if (e == 'n') word += '\n';
          else return std::nullopt;
        } else {
          word += c;
        }
      }
      if (!closed) return std::nullopt;
      if (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') return std::nullopt;
    } else {
      while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
    }
    words.push_back(std::move(word));
  }
  return words;
}

std::optional<Scenario> ParseScenario(const std::string& text, const std::string& file, std::string& error) {
  Scenario scenario{file, {}};
  std::istringstream in(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& what) {
    error = file + ":" + std::to_string(number) + ": " + what;
    return std::nullopt;
  };
  while (std::getline(in, line)) {
    ++number;
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;
    auto words = SplitWords(line);
    if (!words) return fail("unterminated quote or bad escape (use \\\" \\\\ or \\n)");
    if (words->empty()) continue;
    Command c;
    c.line = number;
    const auto& shapes = Shapes();
    std::string head = (*words)[0];
    size_t argStart = 1;
    if (words->size() > 1 && shapes.count(head + " " + (*words)[1])) {
      head += " " + (*words)[1];
      argStart = 2;
    } else if (!shapes.count(head)) {
      if (head == "host" || head == "expect" || head == "touch" || head == "key")
        return fail("unknown command '" + head + (words->size() > 1 ? " " + (*words)[1] : "") + "'");
      return fail("unknown command '" + head + "'");
    }
    c.name = head;
    c.args.assign(words->begin() + static_cast<long>(argStart), words->end());
    const Shape& shape = shapes.at(head);
    size_t minArgs = shape.required.size(), maxArgs = minArgs + shape.optional.size();
    if (c.args.size() < minArgs || (!shape.repeatLast && c.args.size() > maxArgs))
      return fail("'" + head + "' takes " + std::to_string(minArgs) +
                  (maxArgs != minArgs ? " to " + std::to_string(maxArgs) : "") + " argument(s), got " +
                  std::to_string(c.args.size()));
    for (size_t i = 0; i < c.args.size(); ++i) {
      Arg a = i < minArgs ? shape.required[i]
                          : (shape.repeatLast ? shape.required.back() : shape.optional[i - minArgs]);
      if (!ArgOk(a, c.args[i])) return fail("'" + head + "' argument " + std::to_string(i + 1) + " must be " +
                                            ArgName(a) + ", got " + Quote(c.args[i]));
    }
    // touch ID X Y: two numbers, or one path.
    if (head.starts_with("touch ") && c.args.size() == 3 && (!ToNumber(c.args[1]) || !ToNumber(c.args[2])))
      return fail("'" + head + "' takes ID X Y (numbers) or ID PATH");
    scenario.commands.push_back(std::move(c));
  }
  return scenario;
}

std::optional<Scenario> LoadScenario(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot read the scenario";
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  return ParseScenario(text.str(), path, error);
}

ScenarioRunner::ScenarioRunner(eng::Engine& engine, host::StubHost* host, eng::CaptureSink& capture,
                               std::ostream& out, bool quiet)
    : engine_(engine), host_(host), capture_(capture), out_(out), quiet_(quiet) {}

void ScenarioRunner::Say(const std::string& text) {
  if (!quiet_) out_ << text << std::endl;
}

bool ScenarioRunner::Fail(const Command& c, const std::string& what) {
  out_ << file_ << ":" << c.line << ": " << what << std::endl;
  return false;
}

eng::SceneObject* ScenarioRunner::FindActive(const std::string& path) const { return engine_.Find(path); }

std::optional<eng::Vec2> ScenarioRunner::Point(const std::vector<std::string>& args, size_t at, const Command& c) {
  if (args.size() > at + 1) return eng::Vec2(*ToNumber(args[at]), *ToNumber(args[at + 1]));
  eng::SceneObject* o = FindActive(args[at]);
  auto* rt = o ? dynamic_cast<eng::RectTransform*>(&o->GetTransform()) : nullptr;
  if (!rt) {
    Fail(c, "expected an active UI object at " + args[at] + "; found none");
    return std::nullopt;
  }
  return rt->ScreenCenter();
}

std::optional<double> ScenarioRunner::Value(const std::string& path, const std::string& name, std::string& why) const {
  eng::SceneObject* o = FindActive(path);
  if (!o) {
    why = "found no active object at " + path;
    return std::nullopt;
  }
  eng::PublishedValues all = eng::CollectPublished(*o);
  if (const eng::PublishedValue* v = all.Find(name)) return v->value;
  std::string names;
  for (const auto& v : all.Values()) names += (names.empty() ? "" : ", ") + v.name;
  why = "the object at " + path + " publishes no value " + name + " (it publishes: " + (names.empty() ? "none" : names) + ")";
  return std::nullopt;
}

int ScenarioRunner::Run(const Scenario& scenario) {
  file_ = scenario.file;
  for (const Command& c : scenario.commands) {
    if (!Execute(c)) return failCode_;
    if (quit_) break;
    if (engine_.QuitRequested()) {
      Say("the game quit at line " + std::to_string(c.line));
      break;
    }
  }
  Say("scenario " + file_ + ": " + std::to_string(checks_) + " checks passed");
  return 0;
}

bool ScenarioRunner::Execute(const Command& c) {
  const auto& a = c.args;
  const std::string& n = c.name;
  auto check = [&](bool ok, const std::string& what) {
    if (!ok) return Fail(c, what);
    ++checks_;
    return true;
  };
  auto needHost = [&]() {
    if (host_) return true;
    return Fail(c, "'" + n + "' needs the stub host, and the run has --host none");
  };
  auto sentSinceMark = [&]() {
    std::vector<int> ids;
    if (!host_) return ids;
    const auto& reqs = host_->Requests();
    const size_t first = host_->RequestCount() - reqs.size();  // the count of the oldest one kept
    for (size_t i = std::max(requestMark_, first); i < host_->RequestCount(); ++i) ids.push_back(reqs[i - first].id);
    return ids;
  };

  if (n == "frames") {
    Say("frames " + a[0]);
    engine_.RunFrames(static_cast<int>(*ToInt(a[0])));
  } else if (n == "wait") {
    Say("wait " + a[0] + " s");
    engine_.RunSeconds(*ParseNumber(a[0], 0, kMaxSeconds));
  } else if (n == "until-log") {
    double limit = a.size() > 1 ? *ParseNumber(a[1], 0, kMaxSeconds) : 30.0;
    double start = engine_.UnscaledTime();
    Say("until a log line contains " + Quote(a[0]));
    while (capture_.Find(a[0], logMark_) < 0) {
      if (engine_.UnscaledTime() - start >= limit - 1e-9)
        return Fail(c, "expected a log line containing " + Quote(a[0]) + " within " + (a.size() > 1 ? a[1] : "30") +
                           " s; found none");
      engine_.Step();
    }
    ++checks_;
  } else if (n == "tap") {
    eng::SceneObject* o = FindActive(a[0]);
    auto* rt = o ? dynamic_cast<eng::RectTransform*>(&o->GetTransform()) : nullptr;
    if (!rt) return Fail(c, "expected an active UI object at " + a[0] + " to tap; found none");
    Say("tap " + a[0]);
    eng::Vec2 p = rt->ScreenCenter();
    engine_.GetInput().TouchDown(0, p);
    engine_.Step();
    engine_.GetInput().TouchUp(0, p);
    engine_.Step();
  } else if (n == "send") {
    Say("send " + a[0] + " " + a[1] + (a.size() > 2 ? " " + Quote(a[2]) : ""));
    eng::OpArg arg = a.size() > 2 ? eng::OpArg(a[2]) : eng::OpArg();
    engine_.Inbox().Post({a[0], a[1], arg, engine_.FrameCount() + 1});
  } else if (n == "host answer") {
    if (!needHost()) return false;
    host_->Answer(static_cast<int>(*ToInt(a[0])), static_cast<int>(*ToInt(a[1])));
  } else if (n == "host raw") {
    if (!needHost()) return false;
    host_->SendRaw(a[0]);
  } else if (n == "host policy") {
    if (!needHost()) return false;
    host_->SetPolicy(static_cast<int>(*ToInt(a[0])), *host::Policy::Parse(a[1]));
  } else if (n == "host delay") {
    if (!needHost()) return false;
    host_->SetDelay(static_cast<int>(*ToInt(a[0])));
  } else if (n == "clock") {
    engine_.Clock().Set(*eng::DateTime::ParseIso(a[0]));
  } else if (n == "setting") {
    if (auto v = ToInt(a[1])) engine_.GetSettings().SetInt(a[0], static_cast<int>(*v));
    else engine_.GetSettings().SetString(a[0], a[1]);
  } else if (n == "mark") {
    logMark_ = capture_.Size();
    capture_.Forget(logMark_);
    requestMark_ = host_ ? host_->RequestCount() : 0;
    if (host_) host_->ForgetRequests(requestMark_);
  } else if (n == "expect log") {
    return check(capture_.Find(a[0], logMark_) >= 0, "expected a log line containing " + Quote(a[0]) + "; found none");
  } else if (n == "expect nolog") {
    long at = capture_.Find(a[0], logMark_);
    return check(at < 0, "expected no log line containing " + Quote(a[0]) + "; found " +
                             (at >= 0 ? Quote(capture_.At(static_cast<size_t>(at)).text) : ""));
  } else if (n == "expect text") {
    eng::SceneObject* o = FindActive(a[0]);
    if (!o) return Fail(c, "expected a text at " + a[0] + "; found no active object there");
    auto* t = o->GetComponent<eng::Text>();
    if (!t) return Fail(c, "expected a text at " + a[0] + "; the object there has no text widget");
    return check(t->text == a[1], "expected the text at " + a[0] + " to be " + Quote(a[1]) + "; found " + Quote(t->text));
  } else if (n == "expect active") {
    return check(FindActive(a[0]) != nullptr, "expected an active object at " + a[0] + "; found none");
  } else if (n == "expect inactive") {
    return check(FindActive(a[0]) == nullptr, "expected no active object at " + a[0] + "; found one");
  } else if (n == "expect scene") {
    return check(engine_.ActiveSceneIndex() == *ToInt(a[0]), "expected scene " + a[0] + "; found scene " +
                                                                   std::to_string(engine_.ActiveSceneIndex()));
  } else if (n == "expect setting") {
    auto v = engine_.GetSettings().Get(a[0]);
    std::string found = !v ? "no setting" : std::holds_alternative<int>(*v) ? std::to_string(std::get<int>(*v))
                                                                             : Quote(std::get<std::string>(*v));
    std::string text = !v ? "" : std::holds_alternative<int>(*v) ? std::to_string(std::get<int>(*v)) : std::get<std::string>(*v);
    return check(v && text == a[1], "expected setting " + a[0] + " to hold " + Quote(a[1]) + "; found " + found);
  } else if (n == "expect nosetting") {
    return check(!engine_.GetSettings().HasKey(a[0]), "expected no setting " + a[0] + "; found one");
  } else if (n == "expect sent") {
    if (!needHost()) return false;
    auto ids = sentSinceMark();
    size_t at = 0;
    for (const auto& want : a) {
      int id = static_cast<int>(*ToInt(want));
      while (at < ids.size() && ids[at] != id) ++at;
      if (at == ids.size()) {
        std::string got;
        for (int x : ids) got += (got.empty() ? "" : " ") + std::to_string(x);
        return Fail(c, "expected the host to have received " + want + " in order; received [" + got + "]");
      }
      ++at;
    }
    ++checks_;
  } else if (n == "expect notsent") {
    if (!needHost()) return false;
    auto ids = sentSinceMark();
    int id = static_cast<int>(*ToInt(a[0]));
    return check(std::find(ids.begin(), ids.end(), id) == ids.end(), "expected the host not to have received " + a[0] + "; it did");
  } else if (n == "screenshot") {
    if (!screenshot) return Fail(c, "'screenshot' needs the window; this run is headless");
    std::string error;
    Say("screenshot " + a[0]);
    if (!screenshot(a[0], error)) {
      failCode_ = 2;
      return Fail(c, error);
    }
  } else if (n == "quit") {
    Say("quit");
    quit_ = true;
  } else if (n.starts_with("touch ")) {
    auto p = Point(a, 1, c);
    if (!p) return false;
    int id = static_cast<int>(*ToInt(a[0]));
    eng::Input& in = engine_.GetInput();
    if (n == "touch down") in.TouchDown(id, *p);
    else if (n == "touch move") in.TouchMove(id, *p);
    else in.TouchUp(id, *p);
  } else if (n == "key down" || n == "key up") {
    engine_.GetInput().SetKey(a[0], n == "key down");
  } else if (n == "axis") {
    engine_.GetInput().SetAxis(a[0], static_cast<float>(*ToNumber(a[1])));
  } else if (n == "expect near") {
    eng::SceneObject* o = FindActive(a[0]);
    if (!o) return Fail(c, "expected an active object at " + a[0] + "; found none");
    eng::Vec3 want(*ToNumber(a[1]), *ToNumber(a[2]), *ToNumber(a[3]));
    eng::Vec3 at = o->GetTransform().Position();
    float off = glm::length(at - want);
    return check(off <= *ToNumber(a[4]), "expected " + a[0] + " within " + a[4] + " of (" + a[1] + ", " + a[2] + ", " +
                                             a[3] + "); found (" + Num(at.x) + ", " + Num(at.y) + ", " + Num(at.z) +
                                             "), " + Num(off) + " away");
  } else if (n == "expect value") {
    std::string why;
    auto v = Value(a[0], a[1], why);
    std::string wanted = "expected " + a[0] + " " + a[1] + " " + a[2] + " " + a[3];
    if (!v) return Fail(c, wanted + "; " + why);
    return check(Compare(*v, a[2], *ToNumber(a[3])), wanted + "; found " + Num(*v));
  } else if (n == "until value") {
    double limit = a.size() > 4 ? *ToNumber(a[4]) : 30.0;
    double start = engine_.UnscaledTime();
    Say("until " + a[0] + " " + a[1] + " " + a[2] + " " + a[3]);
    std::string why;
    for (;;) {
      auto v = Value(a[0], a[1], why);
      if (v && Compare(*v, a[2], *ToNumber(a[3]))) break;
      if (v) why = "last found " + Num(*v);
      if (engine_.UnscaledTime() - start >= limit - 1e-9)
        return Fail(c, "expected " + a[0] + " " + a[1] + " " + a[2] + " " + a[3] + " within " +
                           (a.size() > 4 ? a[4] : "30") + " s; " + why);
      engine_.Step();
    }
    ++checks_;
  }
  return true;
}

}  // namespace app
