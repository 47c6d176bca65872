#pragma once
// A car's sounds, beside its VehicleController: the engine loops while somebody drives, its
// pitch rising with the speed and its level with the motor torque; the tyres skid in hard
// turns at speed; the door shuts when the driver gets in or out. Nothing while no player mixes.
#include "engine/handle.h"
#include "engine/modules/audio.h"
#include "engine/object.h"

class VehicleSounds : public eng::Component {
 public:
  eng::Ref<eng::AudioSource> engine;  // its clip loops
  eng::Ref<eng::AudioSource> skid;    // its clip loops
  eng::Ref<eng::AudioSource> body;    // one-shots: the door
  eng::ClipRef doorSound;

  void OnStart() override;
  void OnUpdate() override;

 private:
  bool wasDriven_ = false;
};
