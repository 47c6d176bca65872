#pragma once
// The character kit's shooter input: the seam the match's fire widgets call into.
#include "engine/object.h"

namespace kit {

class KitShooterInput : public eng::Component {
 public:
  // Fires the current weapon once, now. The weapon handling overrides this.
  virtual void Shoot();
};

}  // namespace kit
