#pragma once
// The sounds of a character's body, on its KitMotor's object: footsteps paced by the stride
// while it moves on the ground, the jump, the landing (louder from a harder fall), the wind
// of the free fall rising with the fall speed, the canopy's opening snap and its flapping
// while it is open, and being hit. Each clip is optional; a missing source plays nothing.
#include <functional>

#include "engine/handle.h"
#include "engine/math.h"
#include "engine/modules/audio.h"
#include "engine/object.h"

namespace kit {

class KitCharacterSounds : public eng::Component {
 public:
  eng::Ref<eng::AudioSource> body;  // one-shots: steps, jump, landing, canopy snap, hits
  eng::Ref<eng::AudioSource> wind;  // its clip loops while falling or under the canopy
  eng::Ref<eng::AudioSource> flap;  // its clip loops while the canopy is open
  // The step's clip for the ground under the foot.
  std::function<eng::ClipRef(eng::Vec3 foot)> stepSound;
  eng::ClipRef jumpSound, landSound, canopyOpenSound, hitSound;
  float windFullSpeed = 50;  // fall speed of the loudest wind

  // Metres a step at a speed: longer strides when running.
  static float Stride(float speed) { return 0.6f + 0.12f * speed; }

  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  float walked_ = 0;
  float airTime_ = 0;
  float fallSpeed_ = 0;
  bool wasGrounded_ = true, wasJumping_ = false, wasCanopy_ = false;
};

}  // namespace kit
