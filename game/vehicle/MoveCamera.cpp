/*
 * Turns a finger's drag inside the area into two look values. The pointer events decide which
 * finger counts and whether the press is blocked, while OnUpdate measures that finger's movement
 * once per frame. A press that strays outside calls Block, and forceEndDrag then refuses further
 * presses and drags until OnPointerUp clears it.
 */
#include "vehicle/MoveCamera.h"

#include "engine/engine.h"
#include "shell/GameApp.h"

void MoveCamera::OnStart() {
  if (touchPointer) touchPointer->Object().SetActive(false);
  Sensitivity_X = 1;
  Sensitivity_Y = 1;
}

void MoveCamera::OnUpdate() {
  auto& input = GetEngine().GetInput();
  switch (GameApp::Instance->inputMode) {
    case InputMode::Keyboard:
      m_CameraX_VirtualAxis = input.GetAxis("Mouse X");
      m_CameraY_VirtualAxis = input.GetAxis("Mouse Y");
      break;
    case InputMode::Joystick:
      HandleTouchDirection();
      if (input.TouchCount() == 0) {
        // With no touches left a release is made up, so that a missed pointer-up cannot leave the
        // press or the block standing.
        if (!pointerEventData) pointerEventData.emplace();
        OnPointerUp(*pointerEventData);
      }
      break;
    default:
      break;
  }
}

void MoveCamera::HandleTouchDirection() {
  if (!isPressed) return;
  // Looked up by finger id: the list's order changes as other fingers come and go.
  if (const eng::Touch* t = GetEngine().GetInput().FindTouch(currentPointerID)) {
    touchPos = t->position;
    // A finger that is down but not moving gives zero, so the view stops with it.
    touchDirection = t->phase == eng::TouchPhase::Moved ? t->position - previoustouchPosition : eng::Vec2(0);
    if (touchPointer) touchPointer->SetPosition({touchPos.x, touchPos.y, 0});
    previoustouchPosition = t->position;
  } else {
    touchDirection = eng::Vec2(0);
  }
  PublishDirection();
}

void MoveCamera::UpdateVirtualAxes(eng::Vec2 value) {
  m_CameraX_VirtualAxis = value.x;
  m_CameraY_VirtualAxis = value.y;
}

void MoveCamera::PublishDirection() {
  UpdateVirtualAxes({touchDirection.x * _sensitivityX * Sensitivity_X, touchDirection.y * _sensitivityY * Sensitivity_Y});
}

bool MoveCamera::Follow(const eng::PointerEventData& e) {
  if (forceEndDrag) return false;
  if (!touchArea->ScreenRect().Contains(e.position)) {
    Block();
    return false;
  }
  PlaceMarker(e.position, true);
  isPressed = true;
  currentPointerID = e.pointerId;
  return true;
}

void MoveCamera::OnPointerDown(eng::PointerEventData& e) {
  // Both positions start at the press, so the first movement is measured from there and the view
  // does not jump.
  if (Follow(e)) touchPos = previoustouchPosition = e.position;
}

void MoveCamera::OnDrag(eng::PointerEventData& e) {
  if (!Follow(e)) return;
  touchPos = e.position;
  // previoustouchPosition is left alone here, as HandleTouchDirection advances it once per frame;
  // several drags within a frame each give the whole movement so far.
  touchDirection = e.position - previoustouchPosition;
  PublishDirection();
}

void MoveCamera::OnPointerUp(eng::PointerEventData& e) {
  PlaceMarker(e.position, false);
  isPressed = false;
  touchDirection = eng::Vec2(0);
  forceEndDrag = false;
  UpdateVirtualAxes(eng::Vec2(0));
}

void MoveCamera::PlaceMarker(eng::Vec2 position, bool show) {
  if (!touchPointer) return;
  touchPointer->SetPosition({position.x, position.y, 0});
  touchPointer->Object().SetActive(show);
}

void MoveCamera::Block() {
  if (touchPointer) touchPointer->Object().SetActive(false);
  isPressed = false;
  touchDirection = eng::Vec2(0);
  forceEndDrag = true;
  UpdateVirtualAxes(eng::Vec2(0));
}
