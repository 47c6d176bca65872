/*
 * Turns drags on the handle into two axis values. OnDrag moves the handle and hands its position
 * to UpdateVirtualAxes; Release does the same with the start position, so both axes return to
 * zero. In keyboard mode OnUpdate overwrites the axes with the engine's.
 */
#include "input/Joystick.h"

#include <string>

#include "engine/engine.h"
#include "input/StickMath.h"
#include "shell/GameApp.h"

void Joystick::OnStart() { m_StartPos = GetTransform().LocalPosition(); }

void Joystick::OnUpdate() {
  auto& input = GetEngine().GetInput();
  switch (GameApp::Instance->inputMode) {
    case InputMode::Keyboard:
      m_HorizontalVirtualAxis = input.GetAxis("Horizontal");
      m_VerticalVirtualAxis = input.GetAxis("Vertical");
      break;
    case InputMode::Joystick:
      // Recentres the stick even when no pointer-up or end-drag reached this widget.
      if (input.TouchCount() == 0) Release();
      break;
    default:
      break;
  }
}

void Joystick::OnDrag(eng::PointerEventData& e) {
  m_NewPos = eng::Vec3(0);
  deltaX = stick::TruncateOffset(e.position.x - m_StartPos.x);
  m_NewPos.x = static_cast<float>(deltaX);
  deltaY = stick::TruncateOffset(e.position.y - m_StartPos.y);
  m_NewPos.y = static_cast<float>(deltaY);
  if (!RangeUsable()) {
    Release();
    return;
  }
  auto& handle = GetTransform();
  // The clamp works on the offset from the start, so the start is added back afterwards.
  handle.SetLocalPosition(stick::ClampToRange(stick::LocalOffset(handle, m_NewPos), MovementRange) + m_StartPos);
  eng::Vec3 p = handle.LocalPosition();
  position_temp = eng::Vec3(p.x * sensitivityX, p.y * sensitivityY, 0);
  UpdateVirtualAxes(p);
}

void Joystick::UpdateVirtualAxes(eng::Vec3 value) {
  if (!RangeUsable()) {
    m_Delta = eng::Vec3(0);
    m_HorizontalVirtualAxis = m_VerticalVirtualAxis = 0;
    return;
  }
  float r = static_cast<float>(MovementRange);
  m_Delta = eng::Vec3((m_StartPos.x - value.x) / r, (value.y - m_StartPos.y) / r, (m_StartPos.z - value.z) / r);
  // With range 100 and sensitivity 0.1, a handle 50 to the right publishes 50 / 100 * 0.1 = 0.05.
  // m_Delta.x has the opposite sign, so it is not reused here as m_Delta.y is below.
  m_HorizontalVirtualAxis = (value.x - m_StartPos.x) / r * sensitivityX;
  m_VerticalVirtualAxis = m_Delta.y * sensitivityY;
}

void Joystick::Release() {
  GetTransform().SetLocalPosition(m_StartPos);
  UpdateVirtualAxes(m_StartPos);
}

bool Joystick::RangeUsable() {
  if (MovementRange > 0) return true;
  if (!rangeErrorLogged_) {
    rangeErrorLogged_ = true;
    eng::Log::Error("Joystick " + Object().Name() + ": MovementRange " + std::to_string(MovementRange) +
                    " is not above zero; the stick publishes zero");
  }
  return false;
}
