#pragma once
// The transport plane's drone, beside the plane's object: its pitch follows how fast the
// propellers turn (their mean speed over `cruise`), so engines spinning up or down are heard.
// Doppler and distance come from the player as the plane flies past.
#include <vector>

#include "engine/handle.h"
#include "engine/modules/audio.h"
#include "engine/modules/skeleton.h"
#include "engine/object.h"

class PlaneSounds : public eng::Component {
 public:
  eng::Ref<eng::AudioSource> drone;  // its clip loops while the plane is active
  std::vector<eng::Ref<eng::Spin>> propellers;
  float cruise = 1500;  // degrees a second at which the drone plays at its own pitch

  // The drone's pitch for the propellers as they turn now (1 without propellers).
  float Pitch() const;

  void OnUpdate() override;
};
