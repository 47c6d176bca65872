#pragma once
// The player's heads-up display in the match: the kit's display plus the participant
// counters, the altitude gauge of the descent, and the death notice that ends the match.
#include "KitHUD.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui.h"

class MatchHUD : public kit::KitHUD {
 public:
  static constexpr int kParticipants = 15;

  eng::ObjectRef still_obejct;
  eng::ObjectRef kill_obejct;
  eng::Ref<eng::Text> stillCount_text;
  eng::Ref<eng::Text> killedCount_text;
  float stillCount = 0;
  float killedCount = 0;
  eng::ObjectRef height_object;
  eng::ObjectRef height_cursor;

  void UpdateText();
  void UpdateHeightCursor(kit::KitMotor& motor);
  // The gauge marker's height for a ground distance.
  static float CursorY(float groundDistance);

 protected:
  void UpdateExtra(kit::KitMotor& motor) override;
  void OnDead() override;
};
