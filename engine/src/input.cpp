/*
 * Collects input as it is reported and turns it once per frame into a snapshot that the getters
 * read. The setters call Notify and then write pending state only; BeginFrame copies that into the
 * current state and keeps the former values, so the Down and Up queries compare two frames. Apply
 * feeds an InputEvent through the same setters. VirtualAxisRegistry works apart from this: its
 * named axes and buttons change at once, and button edges are told by frame number instead of by a
 * second copy.
 */
#include "engine/input.h"

#include <algorithm>
#include <stdexcept>

#include "engine/log.h"

namespace eng {

// Throws for an index outside 0 to TouchCount() - 1. The reference points into touches_, so don't
// keep it past BeginFrame, which erases and appends there.
const Touch& Input::GetTouch(int index) const {
  if (index < 0 || index >= TouchCount()) throw std::out_of_range("touch index " + std::to_string(index));
  return touches_[static_cast<size_t>(index)];
}

const Touch* Input::FindTouch(int fingerId) const {
  for (auto& t : touches_)
    if (t.fingerId == fingerId) return &t;
  return nullptr;
}

bool Input::GetKey(std::string_view name) const { return keys_.count(name) > 0; }
// A key pressed and released again between two BeginFrame calls has left pendingKeys_ by then, so
// it shows up neither here nor in GetKeyUp.
bool Input::GetKeyDown(std::string_view name) const { return keys_.count(name) && !previousKeys_.count(name); }
bool Input::GetKeyUp(std::string_view name) const { return !keys_.count(name) && previousKeys_.count(name); }

// The range test comes first, so a button outside 0 to 2 reads as false instead of indexing past
// the array.
bool Input::GetMouseButton(int b) const { return b >= 0 && b < 3 && buttons_[b]; }
bool Input::GetMouseButtonDown(int b) const { return b >= 0 && b < 3 && buttons_[b] && !previousButtons_[b]; }
bool Input::GetMouseButtonUp(int b) const { return b >= 0 && b < 3 && !buttons_[b] && previousButtons_[b]; }

// A value set through SetAxis wins over keys and mouse, even when it is 0. Otherwise opposite keys
// cancel out: D with LeftArrow gives 1 - 1 = 0. Unknown names read as 0.
float Input::GetAxis(std::string_view name) const {
  if (auto it = axes_.find(name); it != axes_.end()) return it->second;
  auto key = [this](const char* a, const char* b) { return GetKey(a) || GetKey(b); };
  if (name == "Horizontal") return (key("D", "RightArrow") ? 1.0f : 0.0f) - (key("A", "LeftArrow") ? 1.0f : 0.0f);
  if (name == "Vertical") return (key("W", "UpArrow") ? 1.0f : 0.0f) - (key("S", "DownArrow") ? 1.0f : 0.0f);
  // Mouse axes follow the engine's usual sensitivity of 0.1 per pixel.
  if (name == "Mouse X") return (mousePosition_.x - previousMousePosition_.x) * 0.1f;
  // Moving from y = 200 to y = 230 within a frame reads as 30 * 0.1 = 3.
  if (name == "Mouse Y") return (mousePosition_.y - previousMousePosition_.y) * 0.1f;
  return 0;
}

// Queued rather than applied, so that BeginFrame can replay several events of one finger in the
// order they came.
void Input::TouchDown(int id, Vec2 p) {
  Notify(InputEvent::Kind::TouchDown, id, {}, Vec3(p, 0));
  pendingTouches_.push_back({id, TouchPhase::Began, p});
}
void Input::TouchMove(int id, Vec2 p) {
  Notify(InputEvent::Kind::TouchMove, id, {}, Vec3(p, 0));
  pendingTouches_.push_back({id, TouchPhase::Moved, p});
}
void Input::TouchUp(int id, Vec2 p) {
  Notify(InputEvent::Kind::TouchUp, id, {}, Vec3(p, 0));
  pendingTouches_.push_back({id, TouchPhase::Ended, p});
}

void Input::SetKey(std::string name, bool down) {
  // Must come before the move below, which leaves name unspecified. The state travels as 1 or 0 in
  // x, and Apply turns it back with a test against 0.
  Notify(InputEvent::Kind::Key, 0, name, Vec3(down ? 1.0f : 0.0f, 0, 0));
  if (down) pendingKeys_.insert(std::move(name));
  else pendingKeys_.erase(name);
}
void Input::SetAxis(std::string name, float value) {
  Notify(InputEvent::Kind::Axis, 0, name, Vec3(value, 0, 0));
  // Stays in force over later frames until ClearAxis, because BeginFrame copies the pending map
  // without emptying it.
  pendingAxes_[std::move(name)] = value;
}
void Input::ClearAxis(const std::string& name) {
  Notify(InputEvent::Kind::ClearAxis, 0, name, Vec3(0));
  pendingAxes_.erase(name);
}
void Input::SetMousePosition(Vec2 p) {
  Notify(InputEvent::Kind::MousePosition, 0, {}, Vec3(p, 0));
  pendingMousePosition_ = p;
}
void Input::SetMouseButton(int b, bool down) {
  Notify(InputEvent::Kind::MouseButton, b, {}, Vec3(down ? 1.0f : 0.0f, 0, 0));
  // Other indexes still reach Notify above but change no state here.
  if (b >= 0 && b < 3) pendingButtons_[b] = down;
}
void Input::SetAcceleration(Vec3 a) {
  Notify(InputEvent::Kind::Acceleration, 0, {}, a);
  pendingAcceleration_ = a;
}

// Unpacks value the way the setters packed it: a point in x and y, or a key state, button state or
// axis value in x alone. Since it calls the setters, Notify runs for applied events too, and they
// take effect at the next BeginFrame.
void Input::Apply(const InputEvent& e) {
  Vec2 p(e.value.x, e.value.y);
  switch (e.kind) {
    case InputEvent::Kind::TouchDown: TouchDown(e.id, p); break;
    case InputEvent::Kind::TouchMove: TouchMove(e.id, p); break;
    case InputEvent::Kind::TouchUp: TouchUp(e.id, p); break;
    case InputEvent::Kind::Key: SetKey(e.name, e.value.x != 0); break;
    case InputEvent::Kind::Axis: SetAxis(e.name, e.value.x); break;
    case InputEvent::Kind::ClearAxis: ClearAxis(e.name); break;
    case InputEvent::Kind::MousePosition: SetMousePosition(p); break;
    case InputEvent::Kind::MouseButton: SetMouseButton(e.id, e.value.x != 0); break;
    case InputEvent::Kind::Acceleration: SetAcceleration(e.value); break;
  }
}

void Input::BeginFrame() {
  // Touches that ended last frame are gone; the others stand still unless moved below.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (auto& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = Vec2(0);
  }
  std::vector<PendingTouch> later;  // a lift in the frame of its press waits one frame
  for (auto& p : pendingTouches_) {
    // Looked up anew for each event, because the push_back below can add the finger or move the
    // storage.
    auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == p.fingerId; });
    // Holding the lift back lets a quick tap be seen. Finger 5 going down and up before one frame
    // reads Began in that frame, Ended in the next, and is erased in the one after.
    if (p.phase == TouchPhase::Ended && it != touches_.end() && it->phase == TouchPhase::Began) {
      later.push_back(p);
      continue;
    }
    if (p.phase == TouchPhase::Began) {
      if (it != touches_.end()) {
        Log::Warning("touch " + std::to_string(p.fingerId) + " pressed while already down; moved instead");
        // Rewritten so that it falls through to the shared position update below.
        p.phase = TouchPhase::Moved;
      } else {
        touches_.push_back({p.fingerId, p.position, Vec2(0), TouchPhase::Began, 1});
        continue;
      }
    }
    if (it == touches_.end()) {
      Log::Warning("touch " + std::to_string(p.fingerId) + " is not down; ignored");
      continue;
    }
    // Adds up, since a finger can move several times in a frame: from x = 10 to 14 and then 20
    // gives 4 + 6 = 10. It has to run before position is overwritten.
    it->deltaPosition += p.position - it->position;
    it->position = p.position;
    // A move leaves Began and Ended alone, so a finger that lands and slides in the same frame
    // still reads as new.
    if (p.phase == TouchPhase::Ended) it->phase = TouchPhase::Ended;
    else if (it->phase != TouchPhase::Began && it->phase != TouchPhase::Ended) it->phase = TouchPhase::Moved;
  }
  // Held lifts stay at the head of the queue, ahead of events reported after this call.
  pendingTouches_ = std::move(later);

  // The old state is saved before it is overwritten; the other way round, no key would ever show a
  // Down or Up edge. Buttons and mouse position below follow the same order.
  previousKeys_ = keys_;
  keys_ = pendingKeys_;
  axes_ = pendingAxes_;
  acceleration_ = pendingAcceleration_;
  for (int b = 0; b < 3; ++b) previousButtons_[b] = buttons_[b];
  previousMousePosition_ = mousePosition_;

  // The first touch drives the mouse's left button and position, as a phone does.
  if (!touches_.empty()) {
    const Touch& first = touches_.front();
    mousePosition_ = first.position;
    buttons_[0] = first.phase != TouchPhase::Ended && first.phase != TouchPhase::Canceled;
    touchMouse_ = true;
    // Without this, a new press would read as a mouse move from the old position to the finger.
    if (first.phase == TouchPhase::Began) previousMousePosition_ = mousePosition_;
    // Keeps the mouse where the finger was once the touches are gone, instead of jumping back to
    // an older pending position.
    pendingMousePosition_ = mousePosition_;
  } else {
    if (touchMouse_) {
      touchMouse_ = false;
      // Drops a left button state left over from SetMouseButton, so the button does not go down
      // again when the last touch disappears.
      pendingButtons_[0] = false;
    }
    mousePosition_ = pendingMousePosition_;
    for (int b = 0; b < 3; ++b) buttons_[b] = pendingButtons_[b];
  }
}

bool VirtualAxisRegistry::AxisExists(std::string_view name) const { return axes_.count(name) > 0; }

std::shared_ptr<VirtualAxis> VirtualAxisRegistry::GetAxis(std::string_view name) const {
  auto it = axes_.find(name);
  return it == axes_.end() ? nullptr : it->second;
}

// Returns the axis already stored under the name, if there is one, so callers share it;
// RegisterAxis refuses a taken name instead.
std::shared_ptr<VirtualAxis> VirtualAxisRegistry::CreateAxis(const std::string& name) {
  auto& slot = axes_[name];
  if (!slot) slot = std::make_shared<VirtualAxis>(name);
  return slot;
}

bool VirtualAxisRegistry::RegisterAxis(std::shared_ptr<VirtualAxis> axis) {
  if (!axis) return false;
  if (axes_.count(axis->Name())) {
    Log::Error("There is already a virtual axis named " + axis->Name() + " registered.");
    return false;
  }
  // std::move is only a cast here, so axis->Name() still reads a live pointer; the slot takes it
  // over in the assignment.
  axes_[axis->Name()] = std::move(axis);
  return true;
}

// Drops the registry's own reference; an axis that someone else still holds lives on.
void VirtualAxisRegistry::UnregisterAxis(std::string_view name) {
  if (auto it = axes_.find(name); it != axes_.end()) axes_.erase(it);
}

float VirtualAxisRegistry::GetAxisValue(std::string_view name) const {
  auto it = axes_.find(name);
  return it == axes_.end() ? 0.0f : it->second->GetValue();
}

bool VirtualAxisRegistry::ButtonExists(std::string_view name) const { return buttons_.count(name) > 0; }

void VirtualAxisRegistry::PressButton(const std::string& name) {
  auto& b = buttons_[name];
  // Pressing a held button again keeps its first frame. Pressed in frame 12, it is down for
  // GetButtonDown(name, 12) but not for 13, while GetButton stays true.
  if (!b.pressed) b.downFrame = frame_;
  b.pressed = true;
}

void VirtualAxisRegistry::ReleaseButton(const std::string& name) {
  // Creates the entry if needed, so ButtonExists is true after a release as well.
  auto& b = buttons_[name];
  if (b.pressed) b.upFrame = frame_;
  b.pressed = false;
}

bool VirtualAxisRegistry::GetButton(std::string_view name) const {
  auto it = buttons_.find(name);
  return it != buttons_.end() && it->second.pressed;
}

// Needs the button to be still held, so a press and release within one frame gives the up edge but
// not the down edge.
bool VirtualAxisRegistry::GetButtonDown(std::string_view name, uint64_t frame) const {
  auto it = buttons_.find(name);
  return it != buttons_.end() && it->second.pressed && it->second.downFrame == frame;
}

bool VirtualAxisRegistry::GetButtonUp(std::string_view name, uint64_t frame) const {
  auto it = buttons_.find(name);
  return it != buttons_.end() && !it->second.pressed && it->second.upFrame == frame;
}

void VirtualAxisRegistry::Clear() {
  axes_.clear();
  buttons_.clear();
}

}  // namespace eng
