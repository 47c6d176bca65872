#pragma once
// The match's touch look area: dragging a finger inside it publishes the finger's movement
// since the previous frame, in pixels times the sensitivities, as two plain look values
// the on-foot camera and the car's chase camera read. In keyboard mode the values mirror
// the engine's mouse axes. A marker image follows the finger while it presses inside.
#include <cstdint>
#include <optional>

#include "KitSeams.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui.h"

class MoveCamera : public eng::Component, public kit::AxisSource {
 public:
  float _sensitivityX = 1;
  float _sensitivityY = 1;
  eng::Ref<eng::RectTransform> touchPointer;
  float m_CameraX_VirtualAxis = 0;
  float m_CameraY_VirtualAxis = 0;
  eng::Vec2 touchDirection{0};
  eng::Vec2 previoustouchPosition{0};
  int32_t currentPointerID = 0;  // the finger id of the press
  bool isPressed = false;
  eng::Ref<eng::RectTransform> touchArea;
  float Sensitivity_Y = 1;
  float Sensitivity_X = 1;
  bool forceEndDrag = false;
  eng::Vec2 touchPos{0};
  std::optional<eng::PointerEventData> pointerEventData;  // kept for the synthetic release

  float GetHorizontal() const override { return m_CameraX_VirtualAxis; }
  float GetVertical() const override { return m_CameraY_VirtualAxis; }
  void UpdateVirtualAxes(eng::Vec2 value);
  // Follows the pressing finger by its id; without that finger there is no movement.
  void HandleTouchDirection();

  void OnStart() override;
  void OnUpdate() override;
  void OnPointerDown(eng::PointerEventData& e) override;
  void OnDrag(eng::PointerEventData& e) override;
  void OnPointerUp(eng::PointerEventData& e) override;

 private:
  void PublishDirection();
  void PlaceMarker(eng::Vec2 position, bool show);
  // A press or drag outside the area blocks it until the finger lifts.
  void Block();
  // A press or drag inside the area: marker shown, pressed, pointer taken. Outside it the
  // area blocks; while blocked nothing counts. False when the event does not count.
  bool Follow(const eng::PointerEventData& e);
};
