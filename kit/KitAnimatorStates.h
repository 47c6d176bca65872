#pragma once
// The character's animation states, from a data asset:
//   {"states": [{"name": "Locomotion", "length": 1, "loop": true},
//               {"name": "OpenParachute", "length": 0.6, "next": "Parachute", "nextFade": 0.1}, ...]}
// A missing or malformed asset is a logged error naming it, and the kit's own states.
#include <string>
#include <vector>

#include "engine/modules/animator.h"

namespace kit {

std::vector<eng::AnimatorState> DefaultCharacterStates();
// Adds the asset's states (or the defaults) to the animator.
void LoadAnimatorStates(eng::Animator& animator, const std::string& assetName);

}  // namespace kit
