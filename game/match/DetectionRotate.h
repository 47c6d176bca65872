#pragma once
// The compass: slides its tape sideways by 3 screen units per degree of the reference's
// heading. The reference is the main camera from the match start unless driving set another.
#include "engine/object.h"

class DetectionRotate : public eng::Component {
 public:
  static eng::ObjectRef player;
  eng::ObjectRef detection_object;

  static void SetDetectionObject(eng::SceneObject* target) { player = target; }
  static void ResetStatics() { player.Reset(); }
  void OnUpdate() override;
};
