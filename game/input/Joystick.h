#pragma once
// The match's movement stick, on the handle image of a stick widget whose parent is the
// base. It publishes plain horizontal and vertical values that the character's movement
// and the car read each frame; in keyboard mode it mirrors the engine's own axes.
#include <cstdint>

#include "KitSeams.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui.h"

class Joystick : public eng::Component, public kit::AxisSource {
 public:
  int32_t MovementRange = 100;
  float sensitivityX = 0.1f;
  float sensitivityY = 0.1f;
  eng::Vec3 m_StartPos{0};
  eng::Vec3 position_temp{0};
  int32_t deltaX = 0;
  int32_t deltaY = 0;
  float m_HorizontalVirtualAxis = 0;
  float m_VerticalVirtualAxis = 0;
  eng::Vec3 m_Delta{0};
  eng::Vec3 m_NewPos{0};

  float GetHorizontal() const override { return m_HorizontalVirtualAxis; }
  float GetVertical() const override { return m_VerticalVirtualAxis; }
  // `value` is a handle position in the base's space; the published values are the
  // sensitivities times its offset from the start, over the range.
  void UpdateVirtualAxes(eng::Vec3 value);

  void OnStart() override;
  void OnUpdate() override;
  // Taking the press makes this widget the one its release goes to.
  void OnPointerDown(eng::PointerEventData& e) override {}
  void OnDrag(eng::PointerEventData& e) override;
  void OnEndDrag(eng::PointerEventData& e) override { Release(); }
  void OnPointerUp(eng::PointerEventData& e) override { Release(); }

 private:
  void Release();
  bool RangeUsable();
  bool rangeErrorLogged_ = false;
};
