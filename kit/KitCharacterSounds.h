#pragma once
// The sounds of a character's body, on its character's object (the player's KitMotor or an
// AI's KitAIMotor): footsteps paced by its walking cycle while it moves on the ground, the
// jump, the landing (louder from a harder fall), the wind of the free fall rising with the
// fall speed, the canopy's opening snap and its flapping while it is open, and being hit.
// Each clip is optional; a missing source plays nothing. While no player mixes the engine's
// sound (headless runs) it does nothing at all.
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
  float stepVolume = 1;      // over the steps' own level, which follows the speed

  // Metres between two footfalls at a speed: half the walking cycle the body's look poses
  // (two steps a cycle), so each step is heard as a foot comes down.
  static float Stride(float speed);

  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  // What the body does this frame, from whichever motor it has.
  struct Motion {
    bool dead = true, grounded = true, jumping = false, freefall = false, parachute = false;
    float speed = 0, fall = 0;
  };
  Motion Read() const;

  float walked_ = 0;
  float airTime_ = 0;
  float fallSpeed_ = 0;
  bool wasGrounded_ = true, wasJumping_ = false, wasCanopy_ = false;
};

}  // namespace kit
