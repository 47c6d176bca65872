// The stored settings as a recording's run line holds them, both ways, and back into the store.
#include "recording.h"

#include <nlohmann/json.hpp>

#include "engine/json.h"

namespace app {

// Takes each value by the type it holds, int or text, so SettingsFromJson gets the same type back.
// With no settings the result is an empty object, not null, which the reading side would refuse.
nlohmann::json SettingsToJson(const std::map<std::string, eng::Settings::Value, std::less<>>& values) {
  nlohmann::json settings = nlohmann::json::object();
  for (const auto& [key, value] : values) {
    if (auto* i = std::get_if<int>(&value)) settings[key] = *i;
    else settings[key] = std::get<std::string>(value);
  }
  return settings;
}

std::optional<RecordedSettings> SettingsFromJson(const nlohmann::json& object, std::string& error) {
  if (!object.is_object()) {
    error = "field \"settings\" must be an object, found " + eng::JsonSnippet(object);
    return std::nullopt;
  }
  RecordedSettings settings;
  for (const auto& [key, value] : object.items()) {
    // An integer must fit 32 bits to stay an int: 3000000000 is past INT32_MAX and is no text
    // either, so it ends in the error below and the pairs read so far are dropped.
    if (auto i = eng::JsonInteger(value, INT32_MIN, INT32_MAX)) {
      settings.emplace_back(key, static_cast<int>(*i));
    } else if (value.is_string()) {
      settings.emplace_back(key, value.get<std::string>());
    } else {
      std::string shown = key.size() > 40 ? key.substr(0, 40) + "..." : key;
      error = "setting \"" + shown + "\" must be a 32-bit integer or a text, found " + eng::JsonSnippet(value);
      return std::nullopt;
    }
  }
  return settings;
}

void RestoreSettings(eng::Settings& settings, const RecordedSettings& recorded) {
  // Cleared first, so a setting the recording does not name cannot linger from before.
  settings.DeleteAll();
  for (const auto& [key, value] : recorded) {
    if (auto* i = std::get_if<int>(&value)) settings.SetInt(key, *i);
    else settings.SetString(key, std::get<std::string>(value));
  }
}

}  // namespace app
