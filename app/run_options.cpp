// The options that change a run, as a recording keeps them.
#include "run_options.h"

namespace app {

namespace {
// The options that change a run, the only ones a recording keeps and a replay takes. The rest
// (--record, --replay, --log, --data-dir, --screenshot, --at, --audio-out, --help, ...) write
// files or name where, which a replay must never do on a recording's word.
struct ReplayOption {
  const char* name;
  bool value;  // false: a flag
};
constexpr ReplayOption kReplayOptions[] = {
    {"--headless", false}, {"--script", true},      {"--seconds", true},       {"--assets", true},
    {"--host", true},      {"--channel", true},     {"--server", true},        {"--company", true},
    {"--qq", true},        {"--switch-host", true}, {"--iplookup-host", true}, {"--clock", true},
    {"--culture", true},   {"--frame-rate", true},  {"--quiet", false},        {"--test-panel", false},
    {"--scene", true},     {"--seed", true},        {"--input", true},         {"--autoplay", false},
    {"--matches", true},   {"--match-limit", true}, {"--memory", false},       {"--width", true},
    {"--height", true},    {"--font", true},        {"--font-index", true},    {"--overlay", false},
    {"--mute", false},     {"--participants", true},
};
const ReplayOption* FindReplayOption(const std::string& name) {
  for (const auto& o : kReplayOptions)
    if (name == o.name) return &o;
  return nullptr;
}
}  // namespace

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

std::string RefusedReplayOption(const CLI::App& cli) {
  for (const CLI::Option* option : cli.get_options())
    if (option->count() > 0 && !FindReplayOption(option->get_name())) return option->get_name();
  return "";
}

}  // namespace app
