/*
 * Both polls return false while no engine is current or the keyboard name is empty; otherwise they
 * ask the engine's input.
 */
#include "KitInputBinding.h"

#include "engine/engine.h"

namespace kit {

bool KitInputBinding::GetButtonDown() const {
  eng::Engine* engine = eng::Engine::Current();
  return engine && !keyboard.empty() && engine->GetInput().GetKeyDown(keyboard);
}

bool KitInputBinding::GetButton() const {
  eng::Engine* engine = eng::Engine::Current();
  return engine && !keyboard.empty() && engine->GetInput().GetKey(keyboard);
}

}  // namespace kit
