/*
 * Shows a character's health, stamina, hits and death. Damage and death events start timers, and
 * UpdateHUD counts these down and draws them, so the flash and the text stand still unless it is
 * called each frame.
 */
#include "KitHUD.h"

#include <algorithm>

#include "KitMotor.h"
#include "engine/engine.h"

namespace kit {

void KitHUD::Bind(KitCharacter& character) {
  if (bound_.Get() == &character) return;
  // The old character is let go first, or its hits would keep flashing this display.
  if (auto* old = bound_.Get()) {
    old->onReceiveDamage.UnsubscribeOwner(this);
    old->onDead.UnsubscribeOwner(this);
  }
  bound_ = &character;
  eng::Ref<KitHUD> self(this);
  character.onReceiveDamage.Subscribe({this, "OnDamage"}, [self](const KitDamage& d) {
    if (auto* hud = self.Get()) hud->OnDamage(d);
  });
  character.onDead.Subscribe({this, "OnDead"}, [self] {
    if (auto* hud = self.Get()) hud->OnDead();
  });
}

void KitHUD::OnDestroy() {
  if (auto* c = bound_.Get()) {
    c->onReceiveDamage.UnsubscribeOwner(this);
    c->onDead.UnsubscribeOwner(this);
  }
}

void KitHUD::OnDead() { ShowText("You are Dead!", 3); }

// The zone's damage flashes too, so a player outside it notices.
void KitHUD::OnDamage(const KitDamage& damage) {
  if (damage.damageValue > 0) flashLeft_ = damageFlashSeconds;
}

void KitHUD::ShowText(const std::string& text, float seconds) {
  auto* t = fadeText.Get();
  if (!t) {
    eng::Log::Warning("KitHUD: no fading text to show \"" + text + "\"");
    return;
  }
  t->text = text;
  t->color.a = 1;
  t->Object().SetActive(true);
  // The floor of 0.01 keeps textLength_ fit to divide by in UpdateHUD, even for 0 seconds.
  textLeft_ = textLength_ = std::max(seconds, 0.01f);
}

void KitHUD::UpdateHUD(KitMotor& motor) {
  float dt = GetEngine().DeltaTime();
  if (auto* s = healthSlider.Get()) {
    s->maxValue = motor.maxHealth;
    s->SetValueWithoutNotify(motor.currentHealth);
  }
  if (auto* s = staminaSlider.Get()) {
    s->maxValue = motor.maxStamina;
    s->SetValueWithoutNotify(motor.currentStamina);
  }
  UpdateExtra(motor);
  if (auto* img = damageImage.Get()) {
    flashLeft_ = std::max(0.0f, flashLeft_ - dt);
    img->color = flashColor;
    float flash = damageFlashSeconds > 0 ? flashLeft_ / damageFlashSeconds : 0;
    // The stronger of flash and floor wins: 0.25 s left of 0.5 gives 0.5, which times an alpha of
    // 0.5 is 0.25. UpdateExtra ran earlier, so a floor set there counts this frame.
    img->color.a = flashColor.a * std::max(flash, std::clamp(flashFloor, 0.0f, 1.0f));
  }
  if (textLeft_ > 0) {
    textLeft_ = std::max(0.0f, textLeft_ - dt);
    if (auto* t = fadeText.Get()) {
      t->color.a = textLeft_ / textLength_;
      if (textLeft_ <= 0) t->Object().SetActive(false);
    }
  }
}

}  // namespace kit
