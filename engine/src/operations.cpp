/*
 * Resolves operation names to functions through a chain of tables and converts variant arguments
 * to the type wanted. A table searches its own entries before its base, so it can override them.
 * Converters return nullopt for a value that does not fit, which keeps it apart from a real zero.
 */
#include "engine/operations.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/culture.h"

namespace eng {

OperationTable::OperationTable(std::initializer_list<std::pair<std::string, Fn>> ops, const OperationTable* base)
    : base_(base) {
  for (auto& [name, fn] : ops) ops_.emplace(name, fn);
}

const OperationTable::Fn* OperationTable::Find(std::string_view name) const {
  if (auto it = ops_.find(name); it != ops_.end()) return &it->second;
  // The base is held by raw pointer, so it must outlive this table.
  return base_ ? base_->Find(name) : nullptr;
}

std::string OpArgText(const OpArg& arg) {
  if (auto* s = std::get_if<std::string>(&arg)) return *s;
  if (auto* i = std::get_if<int>(&arg)) return std::to_string(*i);
  if (auto* f = std::get_if<float>(&arg)) return FormatFloat(*f);
  return "";
}

std::optional<int> OpArgInt(const OpArg& arg) {
  if (auto* i = std::get_if<int>(&arg)) return *i;
  if (auto* s = std::get_if<std::string>(&arg)) {
    int v = 0;
    auto [p, ec] = std::from_chars(s->data(), s->data() + s->size(), v);
    // The whole text must parse: "12x" stops at the x and gives nullopt.
    if (ec == std::errc() && p == s->data() + s->size() && !s->empty()) return v;
  }
  return std::nullopt;
}

std::optional<float> OpArgFloat(const OpArg& arg) {
  if (auto* f = std::get_if<float>(&arg)) return *f;
  if (auto* i = std::get_if<int>(&arg)) return static_cast<float>(*i);
  if (auto* s = std::get_if<std::string>(&arg)) {
    if (s->empty()) return std::nullopt;
    char* end = nullptr;
    float v = std::strtof(s->c_str(), &end);
    // Turns away "inf", "nan" and overflow such as "1e99".
    if (end == s->c_str() + s->size() && std::isfinite(v)) return v;
  }
  return std::nullopt;
}

std::optional<std::string> OpArgString(const OpArg& arg) {
  if (std::holds_alternative<std::monostate>(arg)) return std::nullopt;
  return OpArgText(arg);
}

}  // namespace eng
