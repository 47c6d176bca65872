#pragma once
// A fire area: every drag of a finger over the widget fires one shot; a still finger
// fires none.
#include "KitShooterInput.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui.h"

class ButtonDownEvent : public eng::Component {
 public:
  eng::Ref<kit::KitShooterInput> input;

  void OnDrag(eng::PointerEventData& e) override { input->Shoot(); }
};
