#pragma once
// The window's pointers as the engine's touches, as on a phone: the mouse's left button is one
// finger; pressed with the pin modifier held, it is a second finger that stays down where it
// was let go until the modifier is released, so a stick and the look area can be held at
// once. Real touch screens' fingers come in as further touches. Finger ids are the smallest
// free ones, from 0. Positions are engine screen pixels (origin at the bottom left).
#include <cstdint>
#include <map>

#include "engine/input.h"

namespace render {

class PointerInput {
 public:
  explicit PointerInput(eng::Input& input) : input_(input) {}

  void MouseDown(eng::Vec2 position, bool pinModifier);
  void MouseMove(eng::Vec2 position);
  void MouseUp(eng::Vec2 position);
  // The pin modifier was released: the pinned finger lifts (unless the mouse still drags it).
  void PinReleased();

  // A touch screen's finger (its device's own id).
  void FingerDown(int64_t finger, eng::Vec2 position);
  void FingerMove(int64_t finger, eng::Vec2 position);
  void FingerUp(int64_t finger, eng::Vec2 position);

  // Lifts every finger (the window lost focus).
  void LiftAll();

  bool MouseFingerDown() const { return mouseFinger_ >= 0; }
  bool PinnedFingerDown() const { return pinnedFinger_ >= 0; }

 private:
  int FreeId() const;
  bool Used(int id) const;
  eng::Input& input_;
  int mouseFinger_ = -1;    // the finger the left button drives, while it is down
  int pinnedFinger_ = -1;   // the pinned finger
  bool draggingPin_ = false;  // the left button drives the pinned finger
  eng::Vec2 pinnedAt_{0}, mouseAt_{0};
  std::map<int64_t, std::pair<int, eng::Vec2>> fingers_;  // device finger -> id, position
};

}  // namespace render
