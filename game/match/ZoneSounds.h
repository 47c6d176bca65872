#pragma once
// The zone's sounds, beside the CircleManager: a tick each second of the countdown's last
// ten, and a warning when the shrink starts. Flat (the interface's volume), on the object's
// AudioSource. Nothing while no player mixes.
#include <string>

#include "engine/modules/audio.h"
#include "engine/object.h"

class ZoneSounds : public eng::Component {
 public:
  eng::ClipRef tickSound, warningSound;
  int tickFrom = 10;  // seconds left at the first tick

  void OnUpdate() override;

 private:
  std::string lastText_;
  bool wasMoving_ = false;
};
