#pragma once
// An on-screen stick that publishes into the engine's virtual-input registry under
// configurable axis names, so any reader can look the axis up by name. It sits on the
// handle image; the handle's parent is the base.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/input.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "engine/ui.h"

class StriderJoystick : public eng::Component {
 public:
  enum class AxisOption : int32_t { Both = 0, OnlyHorizontal = 1, OnlyVertical = 2 };

  int32_t MovementRange = 100;
  AxisOption axesToUse = AxisOption::Both;
  std::string horizontalAxisName = "Horizontal";
  std::string verticalAxisName = "Vertical";
  eng::Vec3 m_StartPos{0};
  bool m_UseX = false;
  bool m_UseY = false;
  std::shared_ptr<eng::VirtualAxis> m_HorizontalVirtualAxis;
  std::shared_ptr<eng::VirtualAxis> m_VerticalVirtualAxis;
  eng::Vec3 m_Delta{0};
  eng::Vec3 m_NewPos{0};

  // Null until the axes are attached at the end of the first active frame.
  std::shared_ptr<eng::VirtualAxis> GetHorizontal() const { return m_HorizontalVirtualAxis; }
  std::shared_ptr<eng::VirtualAxis> GetVertical() const { return m_VerticalVirtualAxis; }
  // `value` is a handle position in the base's space.
  void UpdateVirtualAxes(eng::Vec3 value);
  // Takes the registry's axis of each driven name, or registers a new one.
  void CreateVirtualAxes();

  void OnStart() override;
  void OnUpdate() override;
  // Taking the press makes this widget the one its release goes to.
  void OnPointerDown(eng::PointerEventData& e) override {}
  void OnDrag(eng::PointerEventData& e) override;
  void OnEndDrag(eng::PointerEventData& e) override { Release(); }
  void OnPointerUp(eng::PointerEventData& e) override { Release(); }

 private:
  eng::Routine Setup();
  void Release();
  bool RangeUsable();
  std::shared_ptr<eng::VirtualAxis> AttachAxis(const std::string& name);
  bool rangeErrorLogged_ = false;
};
