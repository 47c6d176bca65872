#include "engine/json.h"

namespace eng {

int JsonDepth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
      if (deepest > limit) return deepest;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return deepest;
}

std::optional<nlohmann::json> ReadJson(std::string_view text, std::string_view source, std::string& error) {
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
