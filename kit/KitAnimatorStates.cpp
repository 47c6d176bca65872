/*
 * Turns a JSON list of animation states into engine states. Read does the parsing and is handed to
 * LoadStatesOnce, which calls it on the asset and, when that gives nothing usable, on the text
 * built into the kit.
 */
#include "KitAnimatorStates.h"

#include "KitAssetEntry.h"
#include "KitShippedStates.h"
#include "engine/engine.h"
#include "engine/json.h"

namespace kit {

namespace {

// The stated bounds of a state's figures, in seconds.
constexpr double kMinLength = 0.001, kMaxLength = 3600, kMaxFade = 60;

// The states of an asset; a refused figure keeps its default, a state without a name is
// skipped; nothing usable: nullopt.
std::optional<std::vector<eng::AnimatorState>> Read(const std::string& asset, const nlohmann::json& data) {
  if (!data.is_object() || !data.contains("states") || !data["states"].is_array()) return std::nullopt;
  std::vector<eng::AnimatorState> states;
  const nlohmann::json& list = data["states"];
  for (size_t i = 0; i < list.size(); ++i) {
    KitAssetEntry entry(asset, "state " + std::to_string(i), list[i]);
    eng::AnimatorState state;
    if (!entry.IsObject()) {
      entry.Error(eng::JsonSnippet(list[i]) + " is not an object; skipped");
      continue;
    }
    // The name is the one required field: without it the entry has logged its error and the state
    // is dropped, while the fields below merely keep their defaults.
    if (!entry.Text("name", state.name, true)) continue;
    entry.Float("length", state.length, kMinLength, kMaxLength);
    entry.Bool("loop", state.loop);
    entry.Text("next", state.next);
    entry.Float("nextFade", state.nextFade, 0, kMaxFade);
    states.push_back(std::move(state));
  }
  // An empty list counts as unusable, so the caller falls back instead of sharing no states.
  if (states.empty()) return std::nullopt;
  return states;
}

}  // namespace

std::shared_ptr<const std::vector<eng::AnimatorState>> LoadCharacterStates(const eng::Resources& resources,
                                                                           const std::string& assetName) {
  // The single Locomotion state serves only when neither the asset nor the built-in text yields a
  // state.
  return LoadStatesOnce(resources, assetName, "animator", kKitCharacterAnimatorShipped,
                        eng::AnimatorState{"Locomotion", 1, true, {}, 0}, Read);
}

void LoadAnimatorStates(eng::Animator& animator, const std::string& assetName) {
  for (const auto& s : *LoadCharacterStates(animator.GetEngine().GetResources(), assetName)) animator.AddState(s);
}

}  // namespace kit
