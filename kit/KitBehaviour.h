#pragma once
// The base of the game's behaviours that run inside a character's kit input.
#include "engine/object.h"

namespace kit {

class KitBehaviour : public eng::Component {};

}  // namespace kit
