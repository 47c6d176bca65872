/*
 * Turns mouse, pinned-mouse and device-finger events into touches on input_, each under the lowest
 * id not in use. An id stays taken from TouchDown to TouchUp, and -1 marks a mouse or pinned touch
 * that is not down. Moves and ups with no matching down send no touch.
 */
#include "render/pointer_input.h"

namespace render {

bool PointerInput::Used(int id) const {
  if (id == mouseFinger_ || id == pinnedFinger_) return true;
  for (auto& [device, finger] : fingers_)
    if (finger.first == id) return true;
  return false;
}

// With the mouse on 0 and a device finger on 1 this gives 2; once the mouse lifts, 0 is free
// again.
int PointerInput::FreeId() const {
  int id = 0;
  while (Used(id)) ++id;
  return id;
}

void PointerInput::MouseDown(eng::Vec2 p, bool pin) {
  input_.SetMousePosition(p);
  mouseAt_ = p;
  if (mouseFinger_ >= 0) return;
  if (pin) {
    draggingPin_ = true;
    pinnedAt_ = p;
    if (pinnedFinger_ >= 0) {
      input_.TouchMove(pinnedFinger_, p);
    } else {
      pinnedFinger_ = FreeId();
      input_.TouchDown(pinnedFinger_, p);
    }
    return;
  }
  mouseFinger_ = FreeId();
  input_.TouchDown(mouseFinger_, p);
}

void PointerInput::MouseMove(eng::Vec2 p) {
  input_.SetMousePosition(p);
  mouseAt_ = p;
  if (draggingPin_) {
    pinnedAt_ = p;
    input_.TouchMove(pinnedFinger_, p);
  } else if (mouseFinger_ >= 0) {
    input_.TouchMove(mouseFinger_, p);
  }
}

void PointerInput::MouseUp(eng::Vec2 p) {
  input_.SetMousePosition(p);
  mouseAt_ = p;
  if (draggingPin_) {
    draggingPin_ = false;  // the pinned finger stays down where it is
    pinnedAt_ = p;
    input_.TouchMove(pinnedFinger_, p);
    return;
  }
  if (mouseFinger_ < 0) return;
  input_.TouchUp(mouseFinger_, p);
  mouseFinger_ = -1;
}

void PointerInput::PinReleased() {
  // Ignored in mid-drag, since MouseMove and MouseUp still send moves for pinnedFinger_.
  if (pinnedFinger_ < 0 || draggingPin_) return;
  input_.TouchUp(pinnedFinger_, pinnedAt_);
  pinnedFinger_ = -1;
}

void PointerInput::FingerDown(int64_t finger, eng::Vec2 p) {
  // A repeated down counts as a move: a new id would overwrite the old one, whose touch could then
  // never be lifted.
  if (fingers_.count(finger)) return FingerMove(finger, p);
  int id = FreeId();
  fingers_[finger] = {id, p};
  input_.TouchDown(id, p);
}

void PointerInput::FingerMove(int64_t finger, eng::Vec2 p) {
  auto it = fingers_.find(finger);
  if (it == fingers_.end()) return;
  // Kept for LiftAll, which has no event position to lift at.
  it->second.second = p;
  input_.TouchMove(it->second.first, p);
}

void PointerInput::FingerUp(int64_t finger, eng::Vec2 p) {
  auto it = fingers_.find(finger);
  if (it == fingers_.end()) return;
  input_.TouchUp(it->second.first, p);
  fingers_.erase(it);
}

void PointerInput::LiftAll() {
  if (mouseFinger_ >= 0) input_.TouchUp(mouseFinger_, mouseAt_);
  if (pinnedFinger_ >= 0) input_.TouchUp(pinnedFinger_, pinnedAt_);
  for (auto& [device, finger] : fingers_) input_.TouchUp(finger.first, finger.second);
  // Forgotten once lifted, so a late MouseUp or FingerUp sends no second TouchUp.
  mouseFinger_ = pinnedFinger_ = -1;
  draggingPin_ = false;
  fingers_.clear();
}

}  // namespace render
