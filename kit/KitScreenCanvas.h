#pragma once
// Keeps a screen canvas that rides under a character (its controls and HUD go inactive with
// it) on the screen: a UI object's world position is its screen position, so the canvas is
// put back over the screen, upright, whenever the character may have moved it — when it
// starts and after all updates, before pointer events and drawing read the widgets.
#include "engine/object.h"

namespace kit {

class KitScreenCanvas : public eng::Component {
 public:
  void OnStart() override { Pin(); }
  void OnLateUpdate() override { Pin(); }
  void Pin();
};

}  // namespace kit
