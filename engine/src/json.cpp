/*
 * Parses JSON text under a nesting limit, and gives range-checked integers and short excerpts of
 * parsed values.
 */
#include "engine/json.h"

namespace eng {

int JsonDepth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the escaped character, so that \" does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      // Stops at the first level past the limit, so the result may be less than the full depth.
      if (deepest > limit) return deepest;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

std::optional<int64_t> JsonInteger(const nlohmann::json& value, int64_t min, int64_t max) {
  if (value.is_number_unsigned()) {
    const uint64_t v = value.get<uint64_t>();
    // Compared as unsigned, because a value above the int64_t range would turn negative in the
    // cast. A negative max is ruled out first, as it would become a huge unsigned number.
    if (max < 0 || v > static_cast<uint64_t>(max)) return std::nullopt;
    return static_cast<int64_t>(v) < min ? std::nullopt : std::optional<int64_t>(static_cast<int64_t>(v));
  }
  if (!value.is_number_integer()) return std::nullopt;
  const int64_t v = value.get<int64_t>();
  if (v < min || v > max) return std::nullopt;
  return v;
}

std::string JsonSnippet(const nlohmann::json& value) {
  std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  // 57 bytes plus three dots make 60.
  return text.size() > 60 ? text.substr(0, 57) + "..." : text;
}

std::optional<nlohmann::json> ReadJson(std::string_view text, std::string_view source, std::string& error) {
  // Checked on the raw text, before the parser builds any nested values.
  if (JsonDepth(text) > kJsonMaxDepth) {
    error = std::string(source) + " nests deeper than " + std::to_string(kJsonMaxDepth) + " levels";
    return std::nullopt;
  }
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    error = std::string(source) + " is not valid JSON (" + e.what() + ")";
    return std::nullopt;
  }
}

}  // namespace eng
