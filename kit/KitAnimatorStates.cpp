#include "KitAnimatorStates.h"

#include "engine/engine.h"

namespace kit {

std::vector<eng::AnimatorState> DefaultCharacterStates() {
  return {
      {"Locomotion", 1, true, "", 0},      {"Jump", 0.8f, false, "Locomotion", 0.1f},
      {"Freefall", 1, true, "", 0},        {"OpenParachute", 0.6f, false, "Parachute", 0.1f},
      {"Parachute", 1, true, "", 0},       {"ExitParachute", 0.5f, false, "Locomotion", 0.2f},
      {"Dead", 2, false, "", 0},
  };
}

namespace {

std::optional<std::vector<eng::AnimatorState>> Read(const nlohmann::json& data) {
  if (!data.is_object() || !data.contains("states") || !data["states"].is_array() || data["states"].empty())
    return std::nullopt;
  std::vector<eng::AnimatorState> states;
  for (const auto& s : data["states"]) {
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) return std::nullopt;
    eng::AnimatorState state;
    state.name = s["name"].get<std::string>();
    if (s.contains("length") && s["length"].is_number()) state.length = s["length"].get<float>();
    if (s.contains("loop") && s["loop"].is_boolean()) state.loop = s["loop"].get<bool>();
    if (s.contains("next") && s["next"].is_string()) state.next = s["next"].get<std::string>();
    if (s.contains("nextFade") && s["nextFade"].is_number()) state.nextFade = s["nextFade"].get<float>();
    if (!(state.length > 0)) return std::nullopt;
    states.push_back(std::move(state));
  }
  return states;
}

}  // namespace

void LoadAnimatorStates(eng::Animator& animator, const std::string& assetName) {
  std::optional<std::vector<eng::AnimatorState>> states;
  if (auto data = animator.GetEngine().GetResources().LoadData(assetName)) states = Read(*data);
  if (!states) {
    eng::Log::Error("animator asset " + assetName + " is missing or malformed; using the kit's default states");
    states = DefaultCharacterStates();
  }
  for (auto& s : *states) animator.AddState(std::move(s));
}

}  // namespace kit
