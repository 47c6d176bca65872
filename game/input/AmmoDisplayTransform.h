#pragma once
// Moves the ammunition read-out between its two screen places, two seconds after the
// widget asks.
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui.h"

class AmmoDisplayTransform : public eng::Component {
 public:
  eng::Ref<eng::RectTransform> rectTransform;
  eng::ObjectRef primaryAmmo;
  eng::ObjectRef ammoImage;

  static constexpr float kMoveDelay = 2.0f;

  void SetPositionLeft() { Invoke("SetPositionLeftMove", kMoveDelay); }
  void SetPositionLeftMove();
  void SetPositionRight() { Invoke("SetPositionRightMove", kMoveDelay); }
  // With the primary counter hidden there is nothing to sit beside: the icon goes instead.
  void SetPositionRightMove();

  const eng::OperationTable* Operations() const override;
};
