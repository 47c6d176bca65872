#pragma once
// Scenario scripts: the language QA and the channel integrators write against. One command a
// line; the whole script is read and checked before the first frame runs.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/number_text.h"
#include "stub_host.h"

namespace app {

struct Command {
  int line = 0;
  std::string name;               // "frames", "host answer", "expect log", "touch down", ...
  std::vector<std::string> args;  // the arguments after the name, unquoted
};

struct Scenario {
  std::string file;
  std::vector<Command> commands;
};

// The one number grammar of every scenario argument (README, "Numbers"), shared with the
// game's QA operations: engine/number_text.h.
using eng::ParseInteger;
using eng::ParseNumber;
using eng::ParseUnsigned;

// Bounds a run can reach: longer times or larger counts are rejected before anything runs.
inline constexpr double kMaxSeconds = 86400;        // wait, until-log: one day of frames
inline constexpr int64_t kMaxFrames = 10'000'000;   // frames, host delay
inline constexpr double kMaxCoordinate = 1e6;       // touch X Y, axis VALUE

// Splits one line into words; double quotes group, with \" \\ and \n. nullopt on an
// unterminated quote or a bad escape.
std::optional<std::vector<std::string>> SplitWords(const std::string& line);

// Reads and checks a whole script; on failure `error` holds "FILE:LINE: what is wrong".
std::optional<Scenario> ParseScenario(const std::string& text, const std::string& file, std::string& error);
std::optional<Scenario> LoadScenario(const std::string& path, std::string& error);

class ScenarioRunner {
 public:
  // `host` may be null (--host none): host commands then fail as checks.
  // The runner lets go of the log lines and host requests before each `mark`: no check reads them.
  ScenarioRunner(eng::Engine& engine, host::StubHost* host, eng::CaptureSink& capture, std::ostream& out,
                 bool quiet);
  // 0 when every check passed (or `quit`), 1 at the first failed check, 2 when a
  // screenshot cannot be written.
  int Run(const Scenario& scenario);
  // Writes the last drawn frame as a PNG (the window sets it; headless runs have none).
  std::function<bool(const std::string& path, std::string& error)> screenshot;
  int ChecksPassed() const { return checks_; }

 private:
  friend struct Commands;  // the command table's handlers (scenario_commands.cpp)
  bool Execute(const Command& c);  // false: a failed check, already reported
  bool Fail(const Command& c, const std::string& what);
  // Counts a passed check, or reports a failed one.
  bool Check(const Command& c, bool ok, const std::string& what);
  // True when the run has the stub host; else reports that the command needs it.
  bool NeedHost(const Command& c);
  // The ids the host received since the last `mark`, in order.
  std::vector<int> SentSinceMark() const;
  void Say(const std::string& text);
  eng::SceneObject* FindActive(const std::string& path) const;
  // A published value of the active object at the path; nullopt with the reason otherwise.
  std::optional<double> Value(const std::string& path, const std::string& name, std::string& why) const;
  std::optional<eng::Vec2> Point(const std::vector<std::string>& args, size_t at, const Command& c);

  eng::Engine& engine_;
  host::StubHost* host_;
  eng::CaptureSink& capture_;
  std::ostream& out_;
  bool quiet_;
  std::string file_;
  size_t logMark_ = 0;
  size_t requestMark_ = 0;
  int checks_ = 0;
  bool quit_ = false;
  int failCode_ = 1;
};

}  // namespace app
