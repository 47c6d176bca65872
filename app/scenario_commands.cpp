/*
 * Defines what scenario commands accept and do. The table ties a command name to the shape of its
 * arguments and to a handler in Commands; the parser uses FindCommand, ArgOk and ArgName to check
 * a script, and the runner later finds the same row to run it. Handlers therefore dereference
 * parsed arguments without testing them. They act on the engine, the stub host and the runner's
 * private marks and counters, and a false result, reported beforehand, ends the run.
 */
#include "scenario_commands.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "engine/number_text.h"
#include "screen_actions.h"

namespace app {
namespace {

// "=" holds within this much: published values are floats.
constexpr double kEqualTolerance = 1e-3;
// What the until commands wait when the script gives no time.
constexpr double kDefaultUntilSeconds = 30;

// The tolerance applies to "=" alone: 2.9996 = 3 holds, yet 2.9996 >= 3 does not. The last return
// serves ">=", the one operator left of the five that ArgOk admits.
bool Compare(double value, const std::string& op, double number) {
  if (op == "=") return std::abs(value - number) <= kEqualTolerance;
  if (op == "<") return value < number;
  if (op == ">") return value > number;
  if (op == "<=") return value <= number;
  return value >= number;
}

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

// One function a command; each runs a command whose arguments the parser has checked.
struct Commands {
  using R = ScenarioRunner;
  using C = Command;

  // The until commands: frames until `done`, failing with `what` once `seconds` have passed.
  static bool Until(R& r, const C& c, const std::function<bool()>& done, size_t limitArg, const std::string& what,
                    const std::function<std::string()>& why) {
    // limitArg is the index of the optional time, which follows the required arguments: 1 for
    // until-log, 4 for until value. The failure message repeats the time as the script spelled it.
    double limit = c.args.size() > limitArg ? *ParseNumber(c.args[limitArg], 0, kMaxSeconds) : kDefaultUntilSeconds;
    std::string within = " within " + (c.args.size() > limitArg ? c.args[limitArg] : eng::NumberText(kDefaultUntilSeconds)) + " s";
    // StepUntil tests the condition before its first step, so one that already holds passes
    // without running a frame. Success counts as a check, and why() is called only on a time-out,
    // when it can describe the last state seen.
    switch (StepUntil(r.engine_, done, limit)) {
      case WaitResult::Done: ++r.checks_; return true;
      case WaitResult::Quit: return r.Fail(c, what + within + "; the game quit first");
      case WaitResult::TimedOut: return r.Fail(c, what + within + "; " + why());
    }
    return false;
  }

  static bool Frames(R& r, const C& c) {
    r.Say("frames " + c.args[0]);
    // Frames stop once the game has quit (a closed window, a screenshot taken).
    for (int64_t left = *ToInt(c.args[0]); left > 0 && !r.engine_.QuitRequested(); --left) r.engine_.Step();
    return true;
  }
  // The end time is fixed once, in unscaled time. The 1e-9 slack absorbs rounding in the summed
  // frame times: at 1/60 s a frame, "wait 0.5" means 30 frames, and a sum falling a hair short of
  // 0.5 must not add a 31st.
  static bool Wait(R& r, const C& c) {
    r.Say("wait " + c.args[0] + " s");
    // As the engine's RunSeconds, stopping once the game has quit.
    const double end = r.engine_.UnscaledTime() + *ParseNumber(c.args[0], 0, kMaxSeconds);
    while (r.engine_.UnscaledTime() < end - 1e-9 && !r.engine_.QuitRequested()) r.engine_.Step();
    return true;
  }
  // The search starts at the last mark, not at this command, so a matching line logged between the
  // two satisfies it at once.
  static bool UntilLog(R& r, const C& c) {
    const std::string& text = c.args[0];
    r.Say("until a log line contains " + Quote(text));
    return Until(r, c, [&] { return r.capture_.Find(text, r.logMark_) >= 0; }, 1,
                 "expected a log line containing " + Quote(text), [] { return std::string("found none"); });
  }
  static bool UntilValue(R& r, const C& c) {
    const auto& a = c.args;
    r.Say("until " + a[0] + " " + a[1] + " " + a[2] + " " + a[3]);
    // Rewritten at each unsuccessful poll, either by Value when the object or value is missing or
    // with the last number found. A missing object thus means "not yet" rather than an immediate
    // failure.
    std::string why;
    auto done = [&] {
      auto v = r.Value(a[0], a[1], why);
      if (v && Compare(*v, a[2], *ToNumber(a[3]))) return true;
      if (v) why = "last found " + eng::NumberText(*v);
      return false;
    };
    return Until(r, c, done, 4, "expected " + a[0] + " " + a[1] + " " + a[2] + " " + a[3], [&] { return why; });
  }
  static bool Tap(R& r, const C& c) {
    // TapWidget returns false without a message, so the missing widget is reported here first. A
    // tap presses and releases finger 0, stepping a frame after each, and does not count as a
    // check.
    if (!ActiveWidget(r.engine_, c.args[0])) return r.Fail(c, "expected an active UI object at " + c.args[0] + " to tap; found none");
    r.Say("tap " + c.args[0]);
    return TapWidget(r.engine_, c.args[0], 0);
  }
  static bool Send(R& r, const C& c) {
    const auto& a = c.args;
    r.Say("send " + a[0] + " " + a[1] + (a.size() > 2 ? " " + Quote(a[2]) : ""));
    // A quoted empty third argument still counts as given and is sent as an empty text; only
    // leaving it out gives the default OpArg.
    eng::OpArg arg = a.size() > 2 ? eng::OpArg(a[2]) : eng::OpArg();
    r.engine_.Inbox().Post({a[0], a[1], arg, r.engine_.FrameCount() + 1});
    return true;
  }
  static bool HostAnswer(R& r, const C& c) {
    // The host pointer is null in a run without the stub host, so the host commands test it before
    // they use it. The casts to int lose nothing, because the parser has bounded the numbers to 32
    // bits or less.
    if (!r.NeedHost(c)) return false;
    r.host_->Answer(static_cast<int>(*ToInt(c.args[0])), static_cast<int>(*ToInt(c.args[1])));
    return true;
  }
  static bool HostRaw(R& r, const C& c) {
    if (!r.NeedHost(c)) return false;
    r.host_->SendRaw(c.args[0]);
    return true;
  }
  static bool HostPolicy(R& r, const C& c) {
    if (!r.NeedHost(c)) return false;
    r.host_->SetPolicy(static_cast<int>(*ToInt(c.args[0])), *host::Policy::Parse(c.args[1]));
    return true;
  }
  static bool HostDelay(R& r, const C& c) {
    if (!r.NeedHost(c)) return false;
    r.host_->SetDelay(static_cast<int>(*ToInt(c.args[0])));
    return true;
  }
  static bool Clock(R& r, const C& c) {
    r.engine_.Clock().Set(*eng::DateTime::ParseIso(c.args[0]));
    return true;
  }
  static bool Setting(R& r, const C& c) {
    // The kind of the stored setting follows from the text alone: 5 is stored as an int and Bob as
    // a string. Quotes are gone by now, so "5" becomes an int too, while 3000000000 is beyond 32
    // bits and stays a string.
    if (auto v = ToInt(c.args[1])) r.engine_.GetSettings().SetInt(c.args[0], static_cast<int>(*v));
    else r.engine_.GetSettings().SetString(c.args[0], c.args[1]);
    return true;
  }
  static bool Mark(R& r, const C&) {
    // Each mark is taken before the entries ahead of it are dropped, and later searches start from
    // it. Without a host the request mark is simply 0.
    r.logMark_ = r.capture_.Size();
    r.capture_.Forget(r.logMark_);
    r.requestMark_ = r.host_ ? r.host_->RequestCount() : 0;
    if (r.host_) r.host_->ForgetRequests(r.requestMark_);
    return true;
  }
  // Looks at the log as it stands and runs no frames; until-log is the command that waits.
  static bool ExpectLog(R& r, const C& c) {
    return r.Check(c, r.capture_.Find(c.args[0], r.logMark_) >= 0,
                   "expected a log line containing " + Quote(c.args[0]) + "; found none");
  }
  static bool ExpectNoLog(R& r, const C& c) {
    long at = r.capture_.Find(c.args[0], r.logMark_);
    // The message is built before Check runs, even when the check passes, so the found line may be
    // read only when the index is not negative.
    return r.Check(c, at < 0, "expected no log line containing " + Quote(c.args[0]) + "; found " +
                                  (at >= 0 ? Quote(r.capture_.At(static_cast<size_t>(at)).text) : ""));
  }
  static bool ExpectText(R& r, const C& c) {
    const auto& a = c.args;
    eng::SceneObject* o = r.FindActive(a[0]);
    if (!o) return r.Fail(c, "expected a text at " + a[0] + "; found no active object there");
    auto* t = o->GetComponent<eng::Text>();
    if (!t) return r.Fail(c, "expected a text at " + a[0] + "; the object there has no text widget");
    // The whole text must match, unlike the log checks, which look for a part.
    return r.Check(c, t->text == a[1], "expected the text at " + a[0] + " to be " + Quote(a[1]) + "; found " + Quote(t->text));
  }
  static bool ExpectActive(R& r, const C& c) {
    return r.Check(c, r.FindActive(c.args[0]) != nullptr, "expected an active object at " + c.args[0] + "; found none");
  }
  // Passes whenever the lookup finds nothing, so a mistyped path passes as well.
  static bool ExpectInactive(R& r, const C& c) {
    return r.Check(c, r.FindActive(c.args[0]) == nullptr, "expected no active object at " + c.args[0] + "; found one");
  }
  static bool ExpectScene(R& r, const C& c) {
    return r.Check(c, r.engine_.ActiveSceneIndex() == *ToInt(c.args[0]),
                   "expected scene " + c.args[0] + "; found scene " + std::to_string(r.engine_.ActiveSceneIndex()));
  }
  static bool ExpectSetting(R& r, const C& c) {
    const auto& a = c.args;
    auto v = r.engine_.GetSettings().Get(a[0]);
    // An int setting is compared through its decimal text, so a stored int 5 and a stored string
    // "5" both match 5. The failure message quotes only strings, which tells the two apart.
    std::string text = !v ? "" : std::holds_alternative<int>(*v) ? std::to_string(std::get<int>(*v)) : std::get<std::string>(*v);
    std::string found = !v ? "no setting" : std::holds_alternative<int>(*v) ? text : Quote(text);
    // The test of v matters when the wanted text is empty: a missing setting also leaves text
    // empty and would otherwise match.
    return r.Check(c, v && text == a[1], "expected setting " + a[0] + " to hold " + Quote(a[1]) + "; found " + found);
  }
  static bool ExpectNoSetting(R& r, const C& c) {
    return r.Check(c, !r.engine_.GetSettings().HasKey(c.args[0]), "expected no setting " + c.args[0] + "; found one");
  }
  static bool ExpectSent(R& r, const C& c) {
    if (!r.NeedHost(c)) return false;
    auto ids = r.SentSinceMark();
    size_t at = 0;
    // The wanted ids must appear in this order, but others may lie between them. With 5 7 9
    // received, "expect sent 5 9" skips the 7 and passes; "expect sent 9 5" finds no 5 after the 9
    // and fails.
    for (const auto& want : c.args) {
      int id = static_cast<int>(*ToInt(want));
      while (at < ids.size() && ids[at] != id) ++at;
      if (at == ids.size()) {
        std::string got;
        for (int x : ids) got += (got.empty() ? "" : " ") + std::to_string(x);
        return r.Fail(c, "expected the host to have received " + want + " in order; received [" + got + "]");
      }
      // Moving past the match makes repeated ids need repeated requests: "expect sent 7 7" fails
      // when 7 came once. However many ids are listed, the command counts as one check.
      ++at;
    }
    ++r.checks_;
    return true;
  }
  static bool ExpectNotSent(R& r, const C& c) {
    if (!r.NeedHost(c)) return false;
    auto ids = r.SentSinceMark();
    int id = static_cast<int>(*ToInt(c.args[0]));
    return r.Check(c, std::find(ids.begin(), ids.end(), id) == ids.end(),
                   "expected the host not to have received " + c.args[0] + "; it did");
  }
  static bool Screenshot(R& r, const C& c) {
    // A run without a screenshot function fails with the ordinary code 1; code 2 is set below only
    // when the function was called and reported failure.
    if (!r.screenshot) return r.Fail(c, "'screenshot' needs the window; this run is headless");
    std::string error;
    r.Say("screenshot " + c.args[0]);
    if (r.screenshot(c.args[0], error)) return true;
    r.failCode_ = 2;
    return r.Fail(c, error);
  }
  static bool Quit(R& r, const C&) {
    r.Say("quit");
    // Run reads this flag once the handler returns; the engine itself is not asked to quit.
    r.quit_ = true;
    return true;
  }
  // The input method is a template argument because the table holds plain function pointers, which
  // cannot carry captured state. Each instantiation is its own handler. When Point finds no
  // position it has already reported the failure.
  template <void (eng::Input::*Touch)(int, eng::Vec2)>
  static bool TouchAt(R& r, const C& c) {
    auto p = r.Point(c.args, 1, c);
    if (!p) return false;
    (r.engine_.GetInput().*Touch)(static_cast<int>(*ToInt(c.args[0])), *p);
    return true;
  }
  template <bool Down>
  static bool Key(R& r, const C& c) {
    r.engine_.GetInput().SetKey(c.args[0], Down);
    return true;
  }
  static bool Axis(R& r, const C& c) {
    r.engine_.GetInput().SetAxis(c.args[0], static_cast<float>(*ToNumber(c.args[1])));
    return true;
  }
  static bool ExpectNear(R& r, const C& c) {
    const auto& a = c.args;
    eng::SceneObject* o = r.FindActive(a[0]);
    if (!o) return r.Fail(c, "expected an active object at " + a[0] + "; found none");
    eng::Vec3 want(*ToNumber(a[1]), *ToNumber(a[2]), *ToNumber(a[3]));
    eng::Vec3 at = o->GetTransform().Position();
    float off = glm::length(at - want);
    // The distance is a straight line and the bound is inclusive: an object at (3, 4, 0) is 5 away
    // from the origin, so a tolerance of 5 passes and 4.9 fails.
    return r.Check(c, off <= *ToNumber(a[4]),
                   "expected " + a[0] + " within " + a[4] + " of (" + a[1] + ", " + a[2] + ", " + a[3] + "); found (" +
                       eng::NumberText(at.x) + ", " + eng::NumberText(at.y) + ", " + eng::NumberText(at.z) + "), " + eng::NumberText(off) + " away");
  }
  static bool ExpectValue(R& r, const C& c) {
    const auto& a = c.args;
    std::string why;
    auto v = r.Value(a[0], a[1], why);
    std::string wanted = "expected " + a[0] + " " + a[1] + " " + a[2] + " " + a[3];
    if (!v) return r.Fail(c, wanted + "; " + why);
    return r.Check(c, Compare(*v, a[2], *ToNumber(a[3])), wanted + "; found " + eng::NumberText(*v));
  }
};

namespace {

const std::vector<CommandRow>& Table() {
  using A = Arg;
  using Cm = Commands;
  // In a row's shape the first braces hold the required kinds, the second the optional ones, and a
  // final true repeats the last required kind. Two-word names need exactly one space, as the
  // parser joins the words that way. The static vector keeps row addresses valid for FindCommand.
  static const std::vector<CommandRow> rows = {
      {"frames", {{A::Count}}, Cm::Frames},
      {"wait", {{A::Seconds}}, Cm::Wait},
      {"until-log", {{A::Text}, {A::Seconds}}, Cm::UntilLog},
      {"tap", {{A::Text}}, Cm::Tap},
      {"send", {{A::Text, A::Text}, {A::Text}}, Cm::Send},
      {"host answer", {{A::Int, A::Int}}, Cm::HostAnswer},
      {"host raw", {{A::Text}}, Cm::HostRaw},
      {"host policy", {{A::Int, A::Policy}}, Cm::HostPolicy},
      {"host delay", {{A::Count}}, Cm::HostDelay},
      {"clock", {{A::Clock}}, Cm::Clock},
      {"setting", {{A::Text, A::Text}}, Cm::Setting},
      {"mark", {}, Cm::Mark},
      {"expect log", {{A::Text}}, Cm::ExpectLog},
      {"expect nolog", {{A::Text}}, Cm::ExpectNoLog},
      {"expect text", {{A::Text, A::Text}}, Cm::ExpectText},
      {"expect active", {{A::Text}}, Cm::ExpectActive},
      {"expect inactive", {{A::Text}}, Cm::ExpectInactive},
      {"expect scene", {{A::Int}}, Cm::ExpectScene},
      {"expect setting", {{A::Text, A::Text}}, Cm::ExpectSetting},
      {"expect nosetting", {{A::Text}}, Cm::ExpectNoSetting},
      {"expect sent", {{A::Int}, {}, true}, Cm::ExpectSent},
      {"expect notsent", {{A::Int}}, Cm::ExpectNotSent},
      {"quit", {}, Cm::Quit},
      {"screenshot", {{A::Text}}, Cm::Screenshot},
      {"touch down", {{A::Int, A::Text}, {A::Number}}, Cm::TouchAt<&eng::Input::TouchDown>},
      {"touch move", {{A::Int, A::Text}, {A::Number}}, Cm::TouchAt<&eng::Input::TouchMove>},
      {"touch up", {{A::Int, A::Text}, {A::Number}}, Cm::TouchAt<&eng::Input::TouchUp>},
      {"key down", {{A::Text}}, Cm::Key<true>},
      {"key up", {{A::Text}}, Cm::Key<false>},
      {"axis", {{A::Text, A::Number}}, Cm::Axis},
      {"expect near", {{A::Text, A::Number, A::Number, A::Number, A::Tolerance}}, Cm::ExpectNear},
      {"expect value", {{A::Text, A::Text, A::Compare, A::Number}}, Cm::ExpectValue},
      {"until value", {{A::Text, A::Text, A::Compare, A::Number}, {A::Seconds}}, Cm::UntilValue},
  };
  return rows;
}

}  // namespace

const CommandRow* FindCommand(const std::string& name) {
  // Built once, on the first lookup, and pointing into the static table. A row without a handler
  // throws here instead of crashing when its command runs; of two rows with the same name, emplace
  // would keep the first.
  static const std::map<std::string, const CommandRow*> byName = [] {
    std::map<std::string, const CommandRow*> m;
    for (const CommandRow& row : Table()) {
      if (!row.run) throw std::logic_error(std::string("scenario command '") + row.name + "' has no handler");
      m.emplace(row.name, &row);
    }
    return m;
  }();
  auto it = byName.find(name);
  return it == byName.end() ? nullptr : it->second;
}

// The limits are written out in these texts, so they must change together with kMaxFrames,
// kMaxSeconds and kMaxCoordinate.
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

// The handlers rely on these tests using the same parsers as they do, with bounds no wider than
// theirs. Accepting more here than a handler can parse would make it dereference an empty
// optional.
bool ArgOk(Arg a, const std::string& s) {
  switch (a) {
    case Arg::Int: return ToInt(s).has_value();
    case Arg::Count: return ParseInteger(s, 0, kMaxFrames).has_value();
    case Arg::Number: return ToNumber(s).has_value();
    case Arg::Seconds: return ParseNumber(s, 0, kMaxSeconds).has_value();
    case Arg::Tolerance: return ParseNumber(s, 0, kMaxCoordinate).has_value();
    // Text admits anything, including an empty word. The X of a touch is declared as text because
    // a path may stand there, which is why the parser tests the three-argument form separately.
    case Arg::Text: return true;
    case Arg::Policy: return host::Policy::Parse(s).has_value();
    case Arg::Clock: return eng::DateTime::ParseIso(s).has_value();
    case Arg::Compare: return s == "=" || s == "<" || s == ">" || s == "<=" || s == ">=";
  }
  return false;
}

}  // namespace app
