#pragma once
// Numbers on the command line. Every numeric option follows the scenario language's grammar
// (decimal only: no hex, octal, sign "+", inf or nan) and has a stated bound; a value that
// breaks either is a CLI::ValidationError of one short line ("--at: wants an integer from 1
// to 10000000, got \"0x10\""), which the executable prints and exits 2 on.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <string>
#include <string_view>

namespace app {

CLI::Option* AddInteger(CLI::App& cli, const std::string& name, int& target, int64_t min, int64_t max,
                        const std::string& help);
CLI::Option* AddInteger(CLI::App& cli, const std::string& name, int64_t& target, int64_t min, int64_t max,
                        const std::string& help);
// Any 64-bit unsigned integer (a seed).
CLI::Option* AddUnsigned(CLI::App& cli, const std::string& name, uint64_t& target, const std::string& help);
CLI::Option* AddNumber(CLI::App& cli, const std::string& name, double& target, double min, double max,
                       const std::string& help);

// Outside text quoted in a message: at most `limit` bytes of it, "..." when cut.
std::string Excerpt(std::string_view text, size_t limit = 40);

}  // namespace app
