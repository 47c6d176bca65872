/*
 * Spins, turns and rights the model on display and switches attachment parts on it. OnUpdate picks
 * its action each frame from the touch state and starts ResetRotation when a finger lifts. That
 * routine runs across frames and holds rotateEnd false until it is done, which keeps finger
 * turning off meanwhile. ShowBujian works on the same model but changes only which of its parts
 * are active.
 */
#include "armory/RotateObjectDisplay.h"

#include <string>

#include "engine/engine.h"

namespace {
void HideChildren(eng::Transform& group) {
  for (eng::Transform* child : group.Children()) child->Object().SetActive(false);
}
}  // namespace

void RotateObjectDisplay::ShowBujian(int id) {
  eng::SceneObject* model = weaponObject.Get();
  if (!model) return;
  const char* primary = nullptr;
  const char* secondary = nullptr;
  // An id outside 101..111 leaves both names null, so the model keeps its parts as they are.
  if (id >= 101 && id <= 105) {
    primary = "01miaozhun";
  } else if (id == 106 || id == 107) {
    primary = "02xiaoying";
    secondary = "03buchang";
  } else if (id >= 108 && id <= 110) {
    primary = "03buchang";
    secondary = "02xiaoying";
  } else if (id == 111) {
    primary = "04Grip1";
  }
  eng::Transform& root = model->GetTransform();
  if (eng::Transform* group = primary ? root.Find(primary) : nullptr) {
    // Clearing the group first leaves one part showing. Id 105 gives 5 % 6 - 1 = 4; ids 106 to 111
    // need the fixed 0, since the formula would give -1 for 106 and 1 for 108.
    HideChildren(*group);
    // Sights 101..105 map to children 0..4; every other kind has one child.
    int index = (id >= 106 && id <= 111) ? 0 : (id % 100 % 6) - 1;
    eng::Log::Info(std::to_string(index));
    if (eng::Transform* child = group->GetChild(index)) child->Object().SetActive(true);
  }
  // A suppressor and a compensator never show together.
  if (eng::Transform* group = secondary ? root.Find(secondary) : nullptr) HideChildren(*group);
}

void RotateObjectDisplay::OnUpdate() {
  eng::SceneObject* model = weaponObject.Get();
  if (!model) return;
  eng::Engine& e = GetEngine();
  const eng::Input& input = e.GetInput();
  eng::Transform& t = model->GetTransform();
  if (input.TouchCount() == 0) {
    t.Rotate({0, 1, 0}, kIdleDegreesPerSecond * e.DeltaTime(), eng::Space::World);
    return;
  }
  const eng::Touch& touch = input.GetTouch(0);
  if (touch.phase == eng::TouchPhase::Moved && rotateEnd) {
    // World axes keep the drag directions the same however the model is turned; at a speed of 0.2,
    // a 10 pixel drag turns it 2 degrees.
    t.Rotate({1, 0, 0}, touch.deltaPosition.y * rotationSpeed, eng::Space::World);
    t.Rotate({0, 1, 0}, -touch.deltaPosition.x * rotationSpeed, eng::Space::World);
  } else if (touch.phase == eng::TouchPhase::Ended || touch.phase == eng::TouchPhase::Canceled) {
    StartRoutine(ResetRotation());
  }
}

eng::Routine RotateObjectDisplay::ResetRotation() {
  rotateEnd = false;
  // Resets the model it began on, even if another is put on display meanwhile.
  eng::ObjectRef model = weaponObject;
  const eng::Quat start = model->GetTransform().Rotation();
  const eng::Quat goal = eng::math::Identity();
  float elapsed = 0;
  while (elapsed < kResetSeconds) {
    if (!model) co_return;
    model->GetTransform().SetRotation(eng::math::Slerp(start, goal, elapsed / kResetSeconds));
    elapsed += GetEngine().DeltaTime();
    co_await eng::NextFrame();
  }
  // The loop stops before the blend reaches 1, so the exact goal is set here, after checking that
  // the model outlived the last wait.
  if (!model) co_return;
  model->GetTransform().SetRotation(goal);
  rotateEnd = true;
}
