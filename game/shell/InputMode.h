#pragma once
#include <cstdint>

// The control scheme: on-screen controls (Joystick) or the engine's own axes (Keyboard).
enum class InputMode : int32_t { Keyboard = 0, Joystick = 1 };
