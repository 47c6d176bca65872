#pragma once
// The treasure box: taps on "open" fill a bar that drains by itself; a tap once the bar
// has passed 70 % of its track plays a rewarded video worth one power.
#include "engine/modules/audio.h"
#include "engine/object.h"
#include "engine/ui.h"

class Treasure : public eng::Component {
 public:
  eng::Ref<eng::Image> hander;
  eng::Ref<eng::Button> open;
  float maxWidth = 0;
  eng::ClipRef openSound;  // the box opening, on the object's AudioSource

  void OnStart() override;
  void OnUpdate() override;
  void OnTap();

 private:
  float HanderWidth() const;
  void SetHanderWidth(float width);
};
