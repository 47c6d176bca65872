#include "KitShooterInput.h"

namespace kit {

// No weapon is wired to the plain input, so a shot has nothing to fire.
void KitShooterInput::Shoot() {}

}  // namespace kit
