#pragma once
// Mirrors one image's picture into another whenever it changes.
#include "engine/object.h"
#include "engine/ui.h"

class CopyImage : public eng::Component {
 public:
  eng::Ref<eng::Image> slot_target;
  eng::Ref<eng::Image> slot_current;
  void OnUpdate() override;
};
