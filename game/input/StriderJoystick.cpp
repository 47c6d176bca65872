/*
 * Publishes the handle's offset from its start to shared virtual axes. Setup records the start and
 * attaches the axes at the end of the frame; from then on OnDrag places the handle and
 * UpdateVirtualAxes writes its position as a fraction of MovementRange. Release sends the start
 * position through the same path, which writes zero.
 */
#include "input/StriderJoystick.h"

#include "engine/engine.h"
#include "input/StickMath.h"

void StriderJoystick::OnStart() { StartRoutine(Setup()); }

// The axes are attached once the frame in which the stick first became active is over.
eng::Routine StriderJoystick::Setup() {
  m_StartPos = GetTransform().LocalPosition();
  co_await eng::EndOfFrame();
  CreateVirtualAxes();
}

// Until this runs both flags are false by default, so an earlier drag leaves the handle at its
// start and publishes nothing.
void StriderJoystick::CreateVirtualAxes() {
  m_UseX = axesToUse == AxisOption::Both || axesToUse == AxisOption::OnlyHorizontal;
  m_UseY = axesToUse == AxisOption::Both || axesToUse == AxisOption::OnlyVertical;
  if (m_UseX) m_HorizontalVirtualAxis = AttachAxis(horizontalAxisName);
  if (m_UseY) m_VerticalVirtualAxis = AttachAxis(verticalAxisName);
}

std::shared_ptr<eng::VirtualAxis> StriderJoystick::AttachAxis(const std::string& name) {
  auto& registry = GetEngine().GetVirtualInput();
  // An axis already registered under the name is shared, not replaced, so readers that hold it
  // keep receiving updates.
  if (registry.AxisExists(name)) return registry.GetAxis(name);
  auto axis = std::make_shared<eng::VirtualAxis>(name);
  registry.RegisterAxis(axis);
  return axis;
}

void StriderJoystick::OnUpdate() {
  if (GetEngine().GetInput().TouchCount() == 0) Release();
}

void StriderJoystick::OnDrag(eng::PointerEventData& e) {
  m_NewPos = eng::Vec3(0);
  if (m_UseX) m_NewPos.x = static_cast<float>(stick::TruncateOffset(e.position.x - m_StartPos.x));
  if (m_UseY) m_NewPos.y = static_cast<float>(stick::TruncateOffset(e.position.y - m_StartPos.y));
  if (!RangeUsable()) {
    Release();
    return;
  }
  auto& handle = GetTransform();
  eng::Vec3 local = stick::LocalOffset(handle, m_NewPos);
  // An axis the stick does not drive leaves the handle where it started on that axis,
  // wherever the base sits on the screen.
  if (!m_UseX) local.x = 0;
  if (!m_UseY) local.y = 0;
  // The undriven axis is zeroed before the clamp, so it takes none of the range from the driven
  // one.
  handle.SetLocalPosition(stick::ClampToRange(local, MovementRange) + m_StartPos);
  UpdateVirtualAxes(handle.LocalPosition());
}

void StriderJoystick::UpdateVirtualAxes(eng::Vec3 value) {
  float horizontal = 0, vertical = 0;
  if (RangeUsable()) {
    float r = static_cast<float>(MovementRange);
    m_Delta = eng::Vec3((m_StartPos.x - value.x) / r, (value.y - m_StartPos.y) / r, (m_StartPos.z - value.z) / r);
    // A handle 50 right of the start with range 100 gives 0.5; the ends of the range give -1 and
    // 1.
    horizontal = (value.x - m_StartPos.x) / r;
    vertical = m_Delta.y;
  } else {
    m_Delta = eng::Vec3(0);
  }
  if (m_UseX && m_HorizontalVirtualAxis) m_HorizontalVirtualAxis->Update(horizontal);
  if (m_UseY && m_VerticalVirtualAxis) m_VerticalVirtualAxis->Update(vertical);
}

void StriderJoystick::Release() {
  GetTransform().SetLocalPosition(m_StartPos);
  UpdateVirtualAxes(m_StartPos);
}

bool StriderJoystick::RangeUsable() {
  if (MovementRange > 0) return true;
  if (!rangeErrorLogged_) {
    rangeErrorLogged_ = true;
    eng::Log::Error("StriderJoystick " + Object().Name() + ": MovementRange " + std::to_string(MovementRange) +
                    " is not above zero; the stick publishes zero");
  }
  return false;
}
