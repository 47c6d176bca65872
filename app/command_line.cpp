/*
 * Registers numeric options on a CLI11 parser, with this program's own parsing and one wording for
 * errors. Each typed adder supplies a callback that parses the text, stores the value and reports
 * success; the shared helper turns a failure into a validation error. The callbacks run when CLI11
 * parses the command line, not at registration, so every target must still be alive then.
 */
#include "command_line.h"

#include <optional>

#include "engine/number_text.h"
#include "scenario.h"

namespace app {
namespace {

// A string-valued option that parses its text itself, so that CLI11's own number reading
// (base 0, no overflow check) never sees it.
template <class Parse>
CLI::Option* AddParsed(CLI::App& cli, const std::string& name, const std::string& wanted, const std::string& help,
                       Parse parse) {
  // Name, wording and parser are captured by value because the callback outlives this call.
  return cli
      .add_option_function<std::string>(
          name,
          [name, wanted, parse](const std::string& text) {
            if (!parse(text)) throw CLI::ValidationError(name, "wants " + wanted + ", got \"" + Excerpt(text) + "\"");
          },
          help)
      ->type_name("NUMBER");
}

template <class Int>
CLI::Option* AddIntegerOf(CLI::App& cli, const std::string& name, Int& target, int64_t min, int64_t max,
                          const std::string& help) {
  std::string wanted = "an integer from " + std::to_string(min) + " to " + std::to_string(max);
  return AddParsed(cli, name, wanted, help, [&target, min, max](const std::string& text) {
    std::optional<int64_t> v = ParseInteger(text, min, max);
    // The target is written only on success, so refused text leaves its earlier value, such as a
    // default, in place.
    if (v) target = static_cast<Int>(*v);
    return v.has_value();
  });
}

}  // namespace

CLI::Option* AddInteger(CLI::App& cli, const std::string& name, int& target, int64_t min, int64_t max,
                        const std::string& help) {
  // Narrowing the bounds first keeps the later cast to int lossless and the error message
  // accurate: a max of 3000000000 becomes 2147483647 in both.
  return AddIntegerOf(cli, name, target, std::max<int64_t>(min, INT32_MIN), std::min<int64_t>(max, INT32_MAX), help);
}

CLI::Option* AddInteger(CLI::App& cli, const std::string& name, int64_t& target, int64_t min, int64_t max,
                        const std::string& help) {
  return AddIntegerOf(cli, name, target, min, max, help);
}

CLI::Option* AddUnsigned(CLI::App& cli, const std::string& name, uint64_t& target, const std::string& help) {
  return AddParsed(cli, name, "an integer from 0 to 18446744073709551615", help, [&target](const std::string& text) {
    std::optional<uint64_t> v = ParseUnsigned(text);
    if (v) target = *v;
    return v.has_value();
  });
}

CLI::Option* AddNumber(CLI::App& cli, const std::string& name, double& target, double min, double max,
                       const std::string& help) {
  std::string wanted = "a number from " + eng::NumberText(min) + " to " + eng::NumberText(max);
  return AddParsed(cli, name, wanted, help, [&target, min, max](const std::string& text) {
    std::optional<double> v = ParseNumber(text, min, max);
    if (v) target = *v;
    return v.has_value();
  });
}

// The limit counts bytes and excludes the dots: with limit 5, "1234567" gives "12345...", while
// "12345" comes back whole.
std::string Excerpt(std::string_view text, size_t limit) {
  if (text.size() <= limit) return std::string(text);
  return std::string(text.substr(0, limit)) + "...";
}

}  // namespace app
