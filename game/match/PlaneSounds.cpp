#include "match/PlaneSounds.h"

#include <algorithm>
#include <cmath>

float PlaneSounds::Pitch() const {
  float sum = 0;
  int n = 0;
  for (const auto& p : propellers)
    if (const eng::Spin* spin = p.Get(); spin && std::isfinite(spin->degreesPerSecond)) {
      sum += std::abs(spin->degreesPerSecond);
      ++n;
    }
  if (n == 0 || !(cruise > 0)) return 1;
  // The player's range of pitch; a stopped propeller leaves a low rumble.
  return std::clamp(sum / n / cruise, 0.25f, 4.0f);
}

void PlaneSounds::OnUpdate() {
  if (!drone || !eng::AudioSystem::Of(GetEngine()).heard) return;
  drone->pitch = Pitch();
}
