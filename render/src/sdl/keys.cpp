/*
 * Turns an SDL key code into the engine's key name, trying three contiguous ranges before a table
 * of single keys.
 */
#include "keys.h"

namespace render {

std::string KeyName(SDL_Keycode key) {
  // Works by offset, since SDL numbers a to z in sequence: SDLK_c is 2 past SDLK_a, giving "C".
  if (key >= SDLK_a && key <= SDLK_z) return std::string(1, static_cast<char>('A' + (key - SDLK_a)));
  // Appended rather than "F" + ...: GCC 12 warns falsely (-Wrestrict) on that form.
  if (key >= SDLK_0 && key <= SDLK_9) return std::string("Alpha").append(std::to_string(key - SDLK_0));
  // Counted from one: SDLK_F5 is 4 past SDLK_F1, giving "F5".
  if (key >= SDLK_F1 && key <= SDLK_F12) return std::string("F").append(std::to_string(key - SDLK_F1 + 1));
  switch (key) {
    case SDLK_SPACE: return "Space";
    case SDLK_RETURN: return "Return";
    case SDLK_ESCAPE: return "Escape";
    case SDLK_TAB: return "Tab";
    case SDLK_BACKSPACE: return "Backspace";
    case SDLK_LEFT: return "LeftArrow";
    case SDLK_RIGHT: return "RightArrow";
    case SDLK_UP: return "UpArrow";
    case SDLK_DOWN: return "DownArrow";
    case SDLK_LSHIFT: return "LeftShift";
    case SDLK_RSHIFT: return "RightShift";
    case SDLK_LCTRL: return "LeftControl";
    case SDLK_RCTRL: return "RightControl";
    case SDLK_LALT: return "LeftAlt";
    case SDLK_RALT: return "RightAlt";
    // Window::PollEvents drops keys whose name is empty.
    default: return "";
  }
}

}  // namespace render
