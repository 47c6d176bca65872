#pragma once
// The kit's heads-up display: health and stamina sliders, a damage flash, a fading text.
// The character's kit input drives it once a frame (UpdateHUD) with the character's motor.
// Games extend it: UpdateExtra runs between the sliders and the flash, OnDead when the
// character dies (the base shows "You are Dead!").
#include <string>

#include "engine/handle.h"
#include "engine/ui.h"

namespace kit {

class KitCharacter;
class KitMotor;
struct KitDamage;

class KitHUD : public eng::Component {
 public:
  eng::Ref<eng::Slider> healthSlider;
  eng::Ref<eng::Slider> staminaSlider;
  eng::Ref<eng::Image> damageImage;  // flashed on a hit, transparent otherwise
  eng::Ref<eng::Text> fadeText;      // hidden until ShowText
  float damageFlashSeconds = 0.5f;
  eng::Color flashColor{0.8f, 0, 0, 0.5f};
  // The least strength (0..1 of flashColor's alpha) the damage image keeps between flashes:
  // games set it in UpdateExtra to keep a hurt character's view tinted.
  float flashFloor = 0;

  // Follows this character's damage and death; once per character.
  void Bind(KitCharacter& character);
  void UpdateHUD(KitMotor& motor);
  // Shows the text at full strength, fading out over `seconds`.
  void ShowText(const std::string& text, float seconds = 2);
  bool TextShowing() const { return textLeft_ > 0; }

  void OnDestroy() override;

 protected:
  virtual void UpdateExtra(KitMotor& motor) {}
  virtual void OnDead();
  virtual void OnDamage(const KitDamage& damage);

 private:
  eng::Ref<KitCharacter> bound_;
  float flashLeft_ = 0;
  float textLeft_ = 0, textLength_ = 0;
};

}  // namespace kit
