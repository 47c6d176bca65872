#pragma once
// The scenario language's commands: one table, a row a command, each with its name, the
// shape of its arguments (checked when the script is read) and the function that runs it.
// Adding a command is one row and one function.
#include <optional>
#include <string>
#include <vector>

#include "scenario.h"

namespace app {

// How each argument is checked before anything runs.
enum class Arg { Int, Count, Number, Seconds, Text, Policy, Clock, Compare, Tolerance };

struct Shape {
  Shape(std::vector<Arg> r = {}, std::vector<Arg> o = {}, bool repeat = false)
      : required(std::move(r)), optional(std::move(o)), repeatLast(repeat) {}
  std::vector<Arg> required;
  std::vector<Arg> optional;
  bool repeatLast;  // "expect sent ID...": the last required kind repeats
};

// Runs a parsed command; false after a failed check, already reported.
using CommandHandler = bool (*)(ScenarioRunner& runner, const Command& command);

struct CommandRow {
  const char* name;
  Shape shape;
  CommandHandler run;  // never null: the table is checked when it is first used
};

// The row of a command name ("frames", "expect log", ...); null for an unknown one.
const CommandRow* FindCommand(const std::string& name);

// Integer arguments are always 32-bit; coordinates and values have their own bound.
inline std::optional<int64_t> ToInt(const std::string& s) { return ParseInteger(s); }
inline std::optional<double> ToNumber(const std::string& s) { return ParseNumber(s, -kMaxCoordinate, kMaxCoordinate); }

const char* ArgName(Arg a);
bool ArgOk(Arg a, const std::string& text);

}  // namespace app
