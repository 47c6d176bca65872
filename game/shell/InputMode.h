#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

// The control scheme: on-screen controls (Joystick) or the engine's own axes (Keyboard).
enum class InputMode : int32_t { Keyboard = 0, Joystick = 1 };

// The names players and the stored setting use: "touch" (Joystick) and "keyboard".
inline std::optional<InputMode> ParseInputMode(std::string_view name) {
  if (name == "touch") return InputMode::Joystick;
  if (name == "keyboard") return InputMode::Keyboard;
  return std::nullopt;
}
