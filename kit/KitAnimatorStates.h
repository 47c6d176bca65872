#pragma once
// The character's animation states, from a data asset:
//   {"states": [{"name": "Locomotion", "length": 1, "loop": true},
//               {"name": "OpenParachute", "length": 0.6, "next": "Parachute", "nextFade": 0.1}, ...]}
// The states are read once per engine. A figure of the wrong type or out of range is an
// error naming the asset, the state, the field and the value, and keeps its default (length
// 0.001 to 3600 s, nextFade 0 to 60 s); a state without a name is skipped. A missing or
// malformed asset is a logged error naming it, and the shipped asset's states, built into
// the kit.
#include <memory>
#include <string>
#include <vector>

#include "engine/modules/animator.h"
#include "engine/resources.h"

namespace kit {

// The states of the asset, read once and shared.
std::shared_ptr<const std::vector<eng::AnimatorState>> LoadCharacterStates(const eng::Resources& resources,
                                                                           const std::string& assetName);
// Adds the asset's states (or the defaults) to the animator.
void LoadAnimatorStates(eng::Animator& animator, const std::string& assetName);

}  // namespace kit
