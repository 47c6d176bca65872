#pragma once
// The chase camera used while driving. It follows its target from behind and above through
// an invisible pivot, the look-at point "targetLookAt", which sits `height` above the target
// and which the player's look input turns (the touch look area in joystick mode, the mouse
// in keyboard mode). The camera stays `distance` behind the pivot along the pivot's forward
// axis, always faces it, and pulls in when scenery on `cullingLayer` blocks the view.
//
// Runs after all frame updates: distance adjustment, follow step, then the look input, whose
// rotation the next frame's follow step uses.
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/modules/physics.h"

class MoveCamera;

class ThirdCamera : public eng::Component {
 public:
  static inline eng::Ref<ThirdCamera> Instance;  // the most recently created

  eng::Ref<MoveCamera> moveCamera;
  eng::Ref<eng::Transform> currentTarget;
  eng::Ref<eng::Transform> targetLookAt;
  float smoothCameraRotation = 12;
  float distance = 30;
  float defaultDistance = 30;
  float height = 2;
  eng::Vec2 offsetMouse{0};           // added to yaw (x) and pitch (y), degrees
  eng::Vec2 limitMouse{-35, 60};      // lowest (x) and highest (y) pitch, degrees
  float positionDamping = 0.1f;       // share of the remaining way a frame, not scaled by time
  eng::LayerMask cullingLayer = 0;    // what blocks the view
  float smoothBetweenState = 0.1f;
  float zoomSpeed = 1;
  eng::Vec3 current_cPos{0};
  eng::Vec3 desired_cPos{0};
  float mouseX = 0;  // accumulated yaw, unbounded
  float mouseY = 0;  // accumulated pitch, within limitMouse

  // A new target, and the distance the camera settles at. A camera already running gets
  // its look-at point here if it has none yet.
  void SetTarget(eng::Transform* target, float newDistance);
  // Puts the camera under the target; returns the camera's transform.
  eng::Transform& SetCamera();
  void CameraMovement();
  // Look input in degrees.
  void RotateCamera(float x, float y);
  virtual void AdjustCameraDistance();

  void OnCreate() override;
  void OnStart() override;
  void OnLateUpdate() override;
  void Publish(eng::PublishedValues& out) const override;

 private:
  void CreateLookAt();
};
