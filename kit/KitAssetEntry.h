#pragma once
// Reading one entry of a kit data asset (the weapon list, the camera states, the animator
// states). A field of the wrong type or out of its stated range is an error naming the asset,
// the entry, the field and the value, and the field keeps its default; a missing field keeps
// its default without a word. Numbers are checked before they are narrowed: 1e39 is not a
// float (it would read as infinity) and 4294967297 is not a 32-bit integer (it would read as 1).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/json.h"
#include "engine/log.h"
#include "engine/resources.h"

namespace kit {

class KitAssetEntry {
 public:
  // `entry` names the entry in messages ("entry 2").
  KitAssetEntry(std::string asset, std::string entry, const nlohmann::json& object);

  // True when the entry is a JSON object; otherwise each field below keeps its default.
  bool IsObject() const { return object_.is_object(); }
  bool Has(const char* key) const;
  // Each returns false, with the error, when the field is there but refused. A `required`
  // field that is missing or refused is an error that says the entry is skipped.
  bool Float(const char* key, float& into, double min, double max) const;
  bool Integer(const char* key, int& into, int64_t min, int64_t max, bool required = false) const;
  bool Text(const char* key, std::string& into, bool required = false) const;
  bool Bool(const char* key, bool& into) const;
  // An error about the entry as a whole, such as a rule between two fields.
  void Error(const std::string& what) const;

 private:
  // The error for a refused field: what it is not, and what happens instead.
  bool Refuse(const char* key, const std::string& wanted, const std::string& kept, bool required) const;
  std::string asset_, entry_;
  const nlohmann::json& object_;
};

// A kit asset's list of states, read once: `read(source, json)` gives the states, or nullopt
// when nothing in it is usable; then an error names the asset (`kind` says what it holds),
// and the shipped copy's text built into the kit (`shipped`) serves, else `last`.
template <class State, class Read>
std::shared_ptr<const std::vector<State>> LoadStatesOnce(const eng::Resources& resources, const std::string& asset,
                                                         const std::string& kind, const char* shipped, State last,
                                                         Read read) {
  return resources.Decoded<std::vector<State>>(asset, [&](const nlohmann::json* data) {
    std::optional<std::vector<State>> states;
    if (data) states = read(asset, *data);
    if (!states) {
      eng::Log::Error(kind + " asset " + asset + " is missing or malformed; using the kit's default states");
      const std::string source = "the kit's built-in " + asset;
      std::string error;
      if (auto built = eng::ReadJson(shipped, source, error)) states = read(source, *built);
    }
    if (!states) states.emplace(1, std::move(last));
    return std::make_shared<const std::vector<State>>(std::move(*states));
  });
}

}  // namespace kit
