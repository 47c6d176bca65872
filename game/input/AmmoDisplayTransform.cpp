/*
 * Places the ammunition read-out at its left or right position, or hides the icon. The delayed
 * calls in the header name their target as text, and the table here ties those names to methods.
 */
#include "input/AmmoDisplayTransform.h"

void AmmoDisplayTransform::SetPositionLeftMove() { rectTransform->SetAnchoredPosition({-486.0f, 62.5f}); }

void AmmoDisplayTransform::SetPositionRightMove() {
  if (primaryAmmo->ActiveSelf())
    rectTransform->SetAnchoredPosition({-380.0f, 62.5f});
  else
    ammoImage->SetActive(false);
}

const eng::OperationTable* AmmoDisplayTransform::Operations() const {
  // The names must match the strings passed to Invoke.
  static const eng::OperationTable table{
      eng::Op("SetPositionLeft", &AmmoDisplayTransform::SetPositionLeft),
      eng::Op("SetPositionLeftMove", &AmmoDisplayTransform::SetPositionLeftMove),
      eng::Op("SetPositionRight", &AmmoDisplayTransform::SetPositionRight),
      eng::Op("SetPositionRightMove", &AmmoDisplayTransform::SetPositionRightMove),
  };
  return &table;
}
