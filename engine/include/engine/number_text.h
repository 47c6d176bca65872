#pragma once
// Numbers as text: how messages quote them, and the one grammar every number a scenario or
// a QA operation reads follows (README, "Numbers"):
//   integer  -?[0-9]+                              e.g. 0, 42, -7
//   number   -?[0-9]+(\.[0-9]+)?([eE][+-]?[0-9]+)?  e.g. 3, 0.5, -2.25, 1e3
// Decimal only: no sign "+", no spaces, no hex, no inf or nan.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

// The stream's default form, at most six significant digits and no trailing zeros ("0.5",
// "86400", "1e+07").
std::string NumberText(double value);

// Each returns nullopt when the text does not follow the grammar or the value lies outside
// [min, max].
std::optional<int64_t> ParseInteger(std::string_view text, int64_t min = INT32_MIN, int64_t max = INT32_MAX);
std::optional<double> ParseNumber(std::string_view text, double min, double max);
// An integer of the same grammar without the sign, up to the largest 64-bit unsigned number.
std::optional<uint64_t> ParseUnsigned(std::string_view text);
// Numbers separated by single spaces ("12 -3.5 90"), each by ParseNumber; nullopt when any
// of them fails, and for an empty text.
std::optional<std::vector<double>> ParseNumbers(std::string_view text, double min, double max);

}  // namespace eng
