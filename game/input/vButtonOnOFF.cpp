/*
 * Toggles a virtual button: SetDownState presses Name when isInUse is false and releases it when
 * true, flipping the flag, so repeated calls alternate. Both methods are also exposed as named
 * operations.
 */
#include "input/vButtonOnOFF.h"

#include "engine/engine.h"

void vButtonOnOFF::SetDownState() {
  auto& registry = GetEngine().GetVirtualInput();
  if (isInUse) {
    isInUse = false;
    registry.ReleaseButton(Name);
  } else {
    registry.PressButton(Name);
    isInUse = true;
  }
}

void vButtonOnOFF::SetUpState() { GetEngine().GetVirtualInput().ReleaseButton(Name); }

const eng::OperationTable* vButtonOnOFF::Operations() const {
  static const eng::OperationTable table{
      eng::Op("SetDownState", &vButtonOnOFF::SetDownState),
      eng::Op("SetUpState", &vButtonOnOFF::SetUpState),
  };
  return &table;
}
