#pragma once
// A button of the kit by its three names: a keyboard key, a gamepad button and an on-screen
// (mobile) button. The keyboard name reads the engine's key of that name; this build has no
// gamepad, and on-screen buttons reach the kit through its button source instead, so the
// joystick and mobile names read nothing.
#include <string>

namespace kit {

class KitInputBinding {
 public:
  KitInputBinding() = default;
  KitInputBinding(std::string keyboard, std::string joystick, std::string mobile)
      : keyboard(std::move(keyboard)), joystick(std::move(joystick)), mobile(std::move(mobile)) {}

  std::string keyboard, joystick, mobile;

  // Went down in this frame.
  bool GetButtonDown() const;
  // Held in this frame.
  bool GetButton() const;
};

}  // namespace kit
