#pragma once
// SDL's keys by the engine's key names ("A", "Space", "LeftArrow", "Alpha1", "F1", ...).
#include <SDL.h>

#include <string>

namespace render {

// The engine's name of a key, or empty for a key the engine has no name for.
std::string KeyName(SDL_Keycode key);

}  // namespace render
