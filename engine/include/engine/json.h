#pragma once
// Reading JSON from outside the program (host messages, data assets, network bodies, stored
// texts). Every such text goes through ReadJson: it is parsed only when it nests no deeper than
// kJsonMaxDepth, so copying, printing or destroying the result never recurses without bound.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace eng {

inline constexpr int kJsonMaxDepth = 64;

// The parsed value, or nullopt with `error` set to "<source> is not valid JSON (...)" or
// "<source> nests deeper than 64 levels". The caller logs it as it logs any malformed input.
std::optional<nlohmann::json> ReadJson(std::string_view text, std::string_view source, std::string& error);

// The integer `value` holds when it is a JSON integer (not a fraction, a text or anything else)
// within [min, max]; nullopt otherwise. Never narrows: 4294969396 is out of a 32-bit range.
std::optional<int64_t> JsonInteger(const nlohmann::json& value, int64_t min, int64_t max);

// A short text of a value for messages: its JSON, cut at 60 characters.
std::string JsonSnippet(const nlohmann::json& value);

// How deeply arrays and objects nest in a JSON text (strings are skipped, so brackets inside
// them do not count). Stops counting once past `limit`.
int JsonDepth(std::string_view text, int limit = kJsonMaxDepth);

}  // namespace eng
