/*
 * Turns scenario text into checked commands, then runs them against the engine. LoadScenario reads
 * a file and hands its text to ParseScenario, which matches lines to rows of the command table and
 * checks their arguments, so a bad script is refused before a frame runs. ScenarioRunner::Run then
 * executes the commands in order through the table's handlers, which call back into the runner for
 * lookups, messages and checks. The marks, the check count and the exit code live in the runner
 * and are shared by those handlers.
 */
#include "scenario.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>

#include "engine/published.h"
#include "scenario_commands.h"
#include "screen_actions.h"

namespace app {
namespace {

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

}  // namespace

std::optional<std::vector<std::string>> SplitWords(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0, n = line.size();
  while (i < n) {
    while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= n) break;
    std::string word;
    // Only a quote at the start of a word groups; later in an unquoted word it is an ordinary
    // character. An empty pair still yields a word, so an argument can be empty.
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
      // A closing quote must end the word: "a b"c is refused rather than split or joined.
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
    // A UTF-8 byte order mark would otherwise become part of the first command's name.
    if (number == 1 && line.starts_with("\xEF\xBB\xBF")) line.erase(0, 3);
    size_t first = line.find_first_not_of(" \t\r");
    // A # starts a comment only at the head of a line: in "frames 5 # five" the tail counts as
    // arguments and the line is refused.
    if (first == std::string::npos || line[first] == '#') continue;
    auto words = SplitWords(line);
    if (!words) return fail("unterminated quote or bad escape (use \\\" \\\\ or \\n)");
    if (words->empty()) continue;
    Command c;
    c.line = number;
    std::string head = (*words)[0];
    size_t argStart = 1;
    // The two-word name is tried first: "expect log hello" matches the row "expect log" and leaves
    // one argument, while "tap menu" matches no pair and falls back to "tap".
    const CommandRow* row = words->size() > 1 ? FindCommand(head + " " + (*words)[1]) : nullptr;
    if (row) {
      head += " " + (*words)[1];
      argStart = 2;
    } else if (!(row = FindCommand(head))) {
      if (head == "host" || head == "expect" || head == "touch" || head == "key")
        return fail("unknown command '" + head + (words->size() > 1 ? " " + (*words)[1] : "") + "'");
      return fail("unknown command '" + head + "'");
    }
    c.name = head;
    c.args.assign(words->begin() + static_cast<long>(argStart), words->end());
    const Shape& shape = row->shape;
    size_t minArgs = shape.required.size(), maxArgs = minArgs + shape.optional.size();
    if (c.args.size() < minArgs || (!shape.repeatLast && c.args.size() > maxArgs))
      return fail("'" + head + "' takes " + std::to_string(minArgs) +
                  (maxArgs != minArgs ? " to " + std::to_string(maxArgs) : "") + " argument(s), got " +
                  std::to_string(c.args.size()));
    for (size_t i = 0; i < c.args.size(); ++i) {
      // In "expect sent 10 20 30" one kind is required and repeats, so 20 and 30 are checked as
      // integers too. Without repetition, later arguments take the optional kinds in order.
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
  std::error_code ec;
  // Opening a folder as a stream can succeed on some platforms, so it is ruled out first. The
  // error_code overload does not throw when the lookup fails; the open below then decides.
  if (std::filesystem::is_directory(path, ec)) {
    error = path + ": cannot read the scenario (it is a folder)";
    return std::nullopt;
  }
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

// With at = 1, "touch down 0 100 200" has three arguments and gives (100, 200); "touch down 0
// menu" has two and gives the centre of that widget. The numbers are dereferenced untested because
// the parser has checked them.
std::optional<eng::Vec2> ScenarioRunner::Point(const std::vector<std::string>& args, size_t at, const Command& c) {
  if (args.size() > at + 1) return eng::Vec2(*ToNumber(args[at]), *ToNumber(args[at + 1]));
  eng::RectTransform* rt = ActiveWidget(engine_, args[at]);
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
    // failCode_ is read after the handler has run, since a failed screenshot changes it from 1 to
    // 2. Either kind of quit below ends the run with 0 and leaves the remaining commands
    // unexecuted.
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

bool ScenarioRunner::Check(const Command& c, bool ok, const std::string& what) {
  if (!ok) return Fail(c, what);
  ++checks_;
  return true;
}

bool ScenarioRunner::NeedHost(const Command& c) {
  if (host_) return true;
  return Fail(c, "'" + c.name + "' needs the stub host, and the run has --host none");
}

std::vector<int> ScenarioRunner::SentSinceMark() const {
  std::vector<int> ids;
  if (!host_) return ids;
  const auto& reqs = host_->Requests();
  const size_t first = host_->RequestCount() - reqs.size();  // the count of the oldest one kept
  // Positions count forgotten requests too, hence the subtraction: with 10 counted, 4 kept and the
  // mark at 8, first is 6 and the loop reads reqs[2] and reqs[3].
  for (size_t i = std::max(requestMark_, first); i < host_->RequestCount(); ++i) ids.push_back(reqs[i - first].id);
  return ids;
}

bool ScenarioRunner::Execute(const Command& c) { return FindCommand(c.name)->run(*this, c); }

}  // namespace app
