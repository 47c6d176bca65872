#pragma once
// The top-down map camera: follows the target over the ground, keeping its own height, and
// turns `targetObject_map` (the map's heading marker) with the target's heading.
#include "engine/object.h"

class MapCamera : public eng::Component {
 public:
  // The followed object, shared by every map camera; set at the match start and by driving.
  static eng::Ref<eng::Transform> targetObject;
  eng::Ref<eng::Transform> targetObject_map;

  static void SetTargetObject(eng::Transform* target) { targetObject = target; }
  static void ResetStatics() { targetObject.Reset(); }
  void OnUpdate() override;
};
