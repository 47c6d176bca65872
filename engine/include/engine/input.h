#pragma once
// Input: touches with phases and finger ids, the mouse, keys, named axes and the
// accelerometer. Everything is injectable: what is injected during frame N is what the game
// reads from frame N+1 (the engine applies it when the frame begins).
//
// The mouse's left button mirrors the first touch, as on a phone.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace eng {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position{0};
  Vec2 deltaPosition{0};
  TouchPhase phase = TouchPhase::Began;
  int tapCount = 1;
};

// One injection call as data: what an observer sees (a recording of a run) and what Apply
// replays.
struct InputEvent {
  enum class Kind { TouchDown, TouchMove, TouchUp, Key, Axis, ClearAxis, MousePosition, MouseButton, Acceleration };
  Kind kind = Kind::TouchDown;
  int id = 0;        // finger id, or mouse button
  std::string name;  // key or axis name
  Vec3 value{0};     // position (x, y); axis value (x); down (x != 0); acceleration
};

class Input {
 public:
  // --- reading (the current frame) ---
  int TouchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int index) const;  // throws std::out_of_range for a bad index
  const std::vector<Touch>& Touches() const { return touches_; }
  const Touch* FindTouch(int fingerId) const;
  bool GetKey(std::string_view name) const;
  bool GetKeyDown(std::string_view name) const;
  bool GetKeyUp(std::string_view name) const;
  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;
  Vec2 MousePosition() const { return mousePosition_; }
  // "Horizontal" and "Vertical" from A/D, W/S and the arrow keys; "Mouse X" and "Mouse Y"
  // from the mouse's movement; any axis set with SetAxis reads that value instead.
  float GetAxis(std::string_view name) const;
  float GetAxisRaw(std::string_view name) const { return GetAxis(name); }
  Vec3 Acceleration() const { return acceleration_; }

  // --- injection (applies from the next frame) ---
  void TouchDown(int fingerId, Vec2 position);
  void TouchMove(int fingerId, Vec2 position);
  void TouchUp(int fingerId, Vec2 position);
  void SetKey(std::string name, bool down);
  void SetAxis(std::string name, float value);
  void ClearAxis(const std::string& name);
  void SetMousePosition(Vec2 position);
  void SetMouseButton(int button, bool down);
  void SetAcceleration(Vec3 a);
  // The injection call an event stands for.
  void Apply(const InputEvent& event);
  // Told of every injection call, in order (null: nobody).
  void SetObserver(std::function<void(const InputEvent&)> observer) { observer_ = std::move(observer); }

  // The engine calls this when a frame begins.
  void BeginFrame();

 private:
  struct PendingTouch {
    int fingerId;
    TouchPhase phase;
    Vec2 position;
  };
  void Notify(InputEvent::Kind kind, int id, std::string_view name, Vec3 value) {
    if (observer_) observer_({kind, id, std::string(name), value});
  }
  std::function<void(const InputEvent&)> observer_;
  std::vector<Touch> touches_;
  std::vector<PendingTouch> pendingTouches_;
  std::set<std::string, std::less<>> keys_, previousKeys_, pendingKeys_;
  std::map<std::string, float, std::less<>> axes_, pendingAxes_;
  bool buttons_[3] = {}, previousButtons_[3] = {}, pendingButtons_[3] = {};
  bool touchMouse_ = false;  // the left button is currently driven by a touch
  Vec2 mousePosition_{0}, previousMousePosition_{0}, pendingMousePosition_{0};
  Vec3 acceleration_{0}, pendingAcceleration_{0};
};

// The virtual-input registry: named axes and named virtual buttons that on-screen controls
// write and the character kit reads.
class VirtualAxis {
 public:
  explicit VirtualAxis(std::string name) : name_(std::move(name)) {}
  const std::string& Name() const { return name_; }
  void Update(float value) { value_ = value; }
  float GetValue() const { return value_; }

 private:
  std::string name_;
  float value_ = 0;
};

class VirtualAxisRegistry {
 public:
  bool AxisExists(std::string_view name) const;
  // The axis of that name, or null.
  std::shared_ptr<VirtualAxis> GetAxis(std::string_view name) const;
  // Creates and registers an axis, or returns the existing one of that name.
  std::shared_ptr<VirtualAxis> CreateAxis(const std::string& name);
  // Registers an axis made elsewhere; false (and an error logged) if the name is taken.
  bool RegisterAxis(std::shared_ptr<VirtualAxis> axis);
  void UnregisterAxis(std::string_view name);
  float GetAxisValue(std::string_view name) const;  // 0 for an unknown axis

  bool ButtonExists(std::string_view name) const;
  void PressButton(const std::string& name);
  void ReleaseButton(const std::string& name);
  bool GetButton(std::string_view name) const;
  // True in the frame the button went down / up (frames counted by the engine).
  bool GetButtonDown(std::string_view name, uint64_t frame) const;
  bool GetButtonUp(std::string_view name, uint64_t frame) const;
  void SetFrame(uint64_t frame) { frame_ = frame; }
  void Clear();

 private:
  struct Button {
    bool pressed = false;
    uint64_t downFrame = 0, upFrame = 0;
  };
  std::map<std::string, std::shared_ptr<VirtualAxis>, std::less<>> axes_;
  std::map<std::string, Button, std::less<>> buttons_;
  uint64_t frame_ = 0;
};

}  // namespace eng
