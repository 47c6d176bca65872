#pragma once
// A self-contained orbit view: dragging inside the touch area turns the target, and the
// camera object stays at a fixed offset from it, looking at it.
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui.h"

class RotateCamera_target : public eng::Component {
 public:
  eng::Ref<eng::Transform> target;
  eng::Ref<eng::Transform> cameraObject;
  float speed = 10;  // degrees per pixel per second of drag
  eng::Ref<eng::RectTransform> touchArea;
  eng::Ref<eng::RectTransform> touchPointer;
  eng::ObjectRef pointer_object;
  eng::Vec3 offset{0, 2, -5};  // in the target's frame
  eng::Vec2 previousPosition{0};

  void OnUpdate() override;
};
