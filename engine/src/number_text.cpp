/*
 * Converts between numbers and text. The parsers check the shape of the whole string with Digits
 * before from_chars converts it, so stray characters, a leading plus sign or words such as inf are
 * refused. Failure of shape or range gives nullopt, never a partial result.
 */
#include "engine/number_text.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace eng {
namespace {

// Digits from `at`; returns where they end.
size_t Digits(std::string_view s, size_t at) {
  while (at < s.size() && s[at] >= '0' && s[at] <= '9') ++at;
  return at;
}

}  // namespace

std::string NumberText(double value) {
  std::ostringstream out;
  // Default stream format keeps six significant digits: 1234567 becomes 1.23457e+06, so the text
  // may not read back as the same value.
  out << value;
  return out.str();
}

std::optional<int64_t> ParseInteger(std::string_view text, int64_t min, int64_t max) {
  size_t start = !text.empty() && text[0] == '-' ? 1 : 0;
  // The second test refuses an empty text and a lone minus sign.
  if (Digits(text, start) != text.size() || text.size() == start) return std::nullopt;
  int64_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // Overflow of int64_t arrives through ec, before min and max are compared.
  if (ec != std::errc() || p != text.data() + text.size() || v < min || v > max) return std::nullopt;
  return v;
}

std::optional<uint64_t> ParseUnsigned(std::string_view text) {
  if (text.empty() || Digits(text, 0) != text.size()) return std::nullopt;
  uint64_t v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
  return v;
}

std::optional<double> ParseNumber(std::string_view text, double min, double max) {
  size_t at = !text.empty() && text[0] == '-' ? 1 : 0;
  size_t end = Digits(text, at);
  if (end == at) return std::nullopt;
  if (end < text.size() && text[end] == '.') {
    size_t fraction = Digits(text, end + 1);
    // Digits are needed on both sides of the point, so "5." fails here and ".5" failed above.
    if (fraction == end + 1) return std::nullopt;
    end = fraction;
  }
  if (end < text.size() && (text[end] == 'e' || text[end] == 'E')) {
    size_t exponent = end + 1;
    if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    end = Digits(text, exponent);
    // "1e-3" passes, while "1e" and "1e+" have no exponent digits.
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

std::optional<std::vector<double>> ParseNumbers(std::string_view text, double min, double max) {
  std::vector<double> out;
  size_t at = 0;
  while (true) {
    size_t space = text.find(' ', at);
    // Splits at single spaces. A double, leading or trailing space yields an empty piece, which
    // ParseNumber refuses, and so does an empty text; one bad piece fails the whole list.
    std::optional<double> v = ParseNumber(text.substr(at, space == std::string_view::npos ? space : space - at), min, max);
    if (!v) return std::nullopt;
    out.push_back(*v);
    if (space == std::string_view::npos) return out;
    at = space + 1;
  }
}

}  // namespace eng
