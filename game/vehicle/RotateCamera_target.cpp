/*
 * Turns the target by the first touch's movement and then, touched or not, places the camera from
 * the target's current rotation.
 */
#include "vehicle/RotateCamera_target.h"

#include "engine/engine.h"

void RotateCamera_target::OnUpdate() {
  auto& engine = GetEngine();
  auto& input = engine.GetInput();
  if (input.TouchCount() > 0) {
    pointer_object->SetActive(true);
    const eng::Touch& t = input.GetTouch(0);
    touchPointer->SetPosition({t.position.x, t.position.y, 0});
    if (t.phase == eng::TouchPhase::Moved && touchArea->ScreenRect().Contains(t.position)) {
      float dt = engine.DeltaTime();
      // At speed 10 and a frame of 0.02 s, dragging 10 pixels to the right turns the target by -2
      // degrees.
      target->Rotate({0, 1, 0}, -(t.position.x - previousPosition.x) * speed * dt, eng::Space::World);
      target->Rotate({1, 0, 0}, (t.position.y - previousPosition.y) * speed * dt, eng::Space::World);
    }
    // Stored outside the area too, so a finger sliding in does not cause a jump.
    previousPosition = t.position;
  } else {
    pointer_object->SetActive(false);
  }
  eng::Vec3 center = target->Position();
  cameraObject->SetPosition(center + target->Rotation() * offset);
  cameraObject->LookAt(center);
}
