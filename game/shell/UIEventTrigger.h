#pragma once
// Forwards pointer clicks on its object to one handler.
#include <functional>

#include "engine/object.h"
#include "engine/ui.h"

class UIEventTrigger : public eng::Component {
 public:
  std::function<void(eng::SceneObject&, eng::PointerEventData&)> onClick;

  // The object's trigger, added when it has none.
  static UIEventTrigger* Get(eng::SceneObject& object);

  void OnPointerClick(eng::PointerEventData& e) override;
};
