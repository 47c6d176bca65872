/*
 * Checks one JSON field at a time and writes the caller's variable only once the value has passed.
 * That variable's value before the call is therefore the default, and it is also what the error
 * message quotes as kept.
 */
#include "KitAssetEntry.h"

#include <cmath>

#include "engine/json.h"
#include "engine/log.h"
#include "engine/number_text.h"

namespace kit {

// Keeps a reference to the JSON, not a copy: the object must outlive this entry.
KitAssetEntry::KitAssetEntry(std::string asset, std::string entry, const nlohmann::json& object)
    : asset_(std::move(asset)), entry_(std::move(entry)), object_(object) {}

bool KitAssetEntry::Has(const char* key) const { return object_.is_object() && object_.contains(key); }

void KitAssetEntry::Error(const std::string& what) const {
  eng::Log::Error("data asset " + asset_ + ", " + entry_ + ": " + what);
}

// Logs and returns false, so a reader can return its result directly. The wanted and kept texts go
// unused when the field is missing.
bool KitAssetEntry::Refuse(const char* key, const std::string& wanted, const std::string& kept, bool required) const {
  if (!Has(key)) Error(std::string("no ") + key + "; skipped");
  else Error(std::string(key) + " " + eng::JsonSnippet(object_[key]) + " is not " + wanted +
             (required ? "; skipped" : "; it keeps " + kept));
  return false;
}

bool KitAssetEntry::Float(const char* key, float& into, double min, double max) const {
  // Missing is no refusal: the result is true and the default stays.
  if (!Has(key)) return true;
  const nlohmann::json& v = object_[key];
  // Checked as a double: a float would turn 1e39 into infinity before the range could see it.
  if (v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= min && v.get<double>() <= max) {
    into = static_cast<float>(v.get<double>());
    return true;
  }
  return Refuse(key, "a number from " + eng::NumberText(min) + " to " + eng::NumberText(max), eng::NumberText(into), false);
}

bool KitAssetEntry::Integer(const char* key, int& into, int64_t min, int64_t max, bool required) const {
  // Missing passes when optional; when required it is logged and gives false.
  if (!Has(key)) return !required || Refuse(key, "", "", true);
  if (auto n = eng::JsonInteger(object_[key], min, max)) {
    // Narrowed after the range check, so min and max must themselves fit an int.
    into = static_cast<int>(*n);
    return true;
  }
  return Refuse(key, "a whole number from " + std::to_string(min) + " to " + std::to_string(max),
                std::to_string(into), required);
}

bool KitAssetEntry::Text(const char* key, std::string& into, bool required) const {
  if (!Has(key)) return !required || Refuse(key, "", "", true);
  if (object_[key].is_string()) {
    into = object_[key].get<std::string>();
    return true;
  }
  return Refuse(key, "a text", "\"" + into + "\"", required);
}

bool KitAssetEntry::Bool(const char* key, bool& into) const {
  if (!Has(key)) return true;
  if (object_[key].is_boolean()) {
    into = object_[key].get<bool>();
    return true;
  }
  return Refuse(key, "true or false", into ? "true" : "false", false);
}

}  // namespace kit
