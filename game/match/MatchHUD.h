#pragma once
// The player's heads-up display in the match: the kit's display plus the participant
// counters, the altitude gauge of the descent, and the death notice that ends the match;
// besides, health as a figure by its bar, and the damage image kept as a vignette whose
// strength follows the health lost.
#include "KitHUD.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui.h"

class MatchHUD : public kit::KitHUD {
 public:
  eng::ObjectRef still_obejct;
  eng::ObjectRef kill_obejct;
  eng::Ref<eng::Text> stillCount_text;
  eng::Ref<eng::Text> killedCount_text;
  float stillCount = 0;
  float killedCount = 0;
  eng::ObjectRef height_object;
  eng::ObjectRef height_cursor;

  // Whole points of health, and a heart; shown with the health bar. Either may be unset.
  eng::Ref<eng::Text> healthValue_text;
  eng::ObjectRef health_icon;

  void UpdateText();
  // The health figure and the vignette's strength.
  void UpdateHealth(kit::KitMotor& motor);
  // The vignette's strength (0..1) at a share of health left (0..1): none at full health,
  // deepening as it falls.
  static float VignetteStrength(float healthShare);
  void UpdateHeightCursor(kit::KitMotor& motor);
  // The gauge marker's height for a ground distance.
  static float CursorY(float groundDistance);

 protected:
  void UpdateExtra(kit::KitMotor& motor) override;
  void OnDead() override;
};
