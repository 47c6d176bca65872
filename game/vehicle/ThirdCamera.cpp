/*
 * Keeps a camera behind and above its target, using a separate look-at point that holds the view's
 * rotation. Each late update first settles the distance against obstacles, then moves the camera
 * and the point, then turns the point by the input and aims the camera at it. The order matters:
 * the distance feeds the position, and LookAt needs the final position. A turn therefore reaches
 * the camera's position one frame later.
 */
#include "vehicle/ThirdCamera.h"

#include "engine/engine.h"
#include "engine/published.h"
#include "engine/statics.h"
#include "shell/GameApp.h"
#include "vehicle/MoveCamera.h"

namespace {
constexpr eng::Vec3 kUp{0, 1, 0};
constexpr float kSphereRadius = 0.2f;
constexpr float kTooShort = 0.00001f;  // camera on the pivot: no direction
constexpr float kKeepClear = 0.5f;  // how far in front of a blocking hit the camera stays

// Normalised linear blend along the shorter way round.
eng::Quat Nlerp(eng::Quat a, eng::Quat b, float t) {
  // A quaternion and its negative are the same rotation; a negative dot product means the other
  // sign lies nearer.
  if (glm::dot(a, b) < 0) b = -b;
  return glm::normalize(a * (1 - t) + b * t);
}
}  // namespace

static const eng::StaticReset kResetThirdCamera("ThirdCamera", [] { ThirdCamera::Instance.Reset(); });

void ThirdCamera::OnCreate() { Instance = this; }

void ThirdCamera::OnStart() {
  if (currentTarget) CreateLookAt();
}

void ThirdCamera::CreateLookAt() {
  auto& pivot = GetEngine().CreateObject("targetLookAt");
  pivot.GetTransform().SetPositionAndRotation(currentTarget->Position(), currentTarget->Rotation());
  targetLookAt = &pivot.GetTransform();
}

void ThirdCamera::SetTarget(eng::Transform* target, float newDistance) {
  currentTarget = target;
  defaultDistance = newDistance;
  // Before OnStart the point is left for OnStart to make. A point that exists is kept and simply
  // follows the new target.
  if (Started() && target && !targetLookAt) CreateLookAt();
}

eng::Transform& ThirdCamera::SetCamera() {
  GetTransform().SetParent(&*currentTarget);
  return GetTransform();
}

void ThirdCamera::OnLateUpdate() {
  if (!currentTarget) return;
  // A target that came after the first frame gets its look-at point now.
  if (!targetLookAt) CreateLookAt();
  AdjustCameraDistance();
  CameraMovement();
  switch (GameApp::Instance->inputMode) {
    case InputMode::Joystick:
      RotateCamera(moveCamera->m_CameraX_VirtualAxis, moveCamera->m_CameraY_VirtualAxis);
      break;
    case InputMode::Keyboard: {
      const auto& input = GetEngine().GetInput();
      RotateCamera(input.GetAxis("Mouse X"), input.GetAxis("Mouse Y"));
      break;
    }
    default:
      break;
  }
}

void ThirdCamera::AdjustCameraDistance() {
  auto& world = eng::PhysicsWorld::Of(GetEngine());
  const float step = eng::math::Clamp01(GetEngine().DeltaTime() * zoomSpeed);
  eng::Transform& self = GetTransform();
  eng::Vec3 look = targetLookAt->Position();
  eng::Vec3 cam = self.Position();
  eng::Vec3 d = look - cam;
  float len = glm::length(d);
  eng::Vec3 u = len > kTooShort ? d / len : eng::Vec3(0);

  eng::RaycastHit hit;
  if (world.Raycast(cam, d, hit, len, cullingLayer)) {
    // The hit is measured from the camera: with a default distance of 4, a hit at 3 gives a goal
    // of 2.5 and one at 0.3 gives 0.
    float goal = eng::math::Clamp(hit.distance - kKeepClear, 0, defaultDistance);
    distance = eng::math::LerpUnclamped(distance, goal, step);
  } else if (!world.SphereCast(look, kSphereRadius, -u, hit, defaultDistance, cullingLayer)) {
    // Returns to the default only if a sphere swept from the look-at point towards the camera is
    // free as well; if that hits, distance keeps its value.
    distance = eng::math::LerpUnclamped(distance, defaultDistance, step);
  }
  self.SetPosition(eng::math::Lerp(cam, look - u * distance,
                                   eng::math::Clamp01(GetEngine().DeltaTime() * smoothBetweenState)));
}

void ThirdCamera::CameraMovement() {
  if (!currentTarget) return;
  eng::Vec3 above = currentTarget->Position() + kUp * height;
  desired_cPos = above - targetLookAt->Forward() * distance;
  current_cPos = eng::math::Lerp(current_cPos, desired_cPos, eng::math::Clamp01(positionDamping));
  GetTransform().SetPosition(current_cPos);
  targetLookAt->SetPosition(above);
}

void ThirdCamera::RotateCamera(float x, float y) {
  mouseX += x;
  mouseY += y;
  // The clamped sum is stored back, so pushing past a limit builds up nothing that must be undone
  // before the view turns back. limitMouse.x is the lower bound and limitMouse.y the upper.
  if (mouseY > limitMouse.y) mouseY = limitMouse.y;
  if (mouseY < limitMouse.x) mouseY = limitMouse.x;
  eng::Quat goal = eng::math::Euler(mouseY + offsetMouse.y, mouseX + offsetMouse.x, 0);
  eng::Transform& pivot = *targetLookAt;
  pivot.SetRotation(Nlerp(pivot.Rotation(), goal, eng::math::Clamp01(smoothCameraRotation * GetEngine().DeltaTime())));
  GetTransform().LookAt(pivot.Position(), kUp);
}

void ThirdCamera::Publish(eng::PublishedValues& out) const {
  out.Number("distance", distance);
  out.Number("mouseX", mouseX);
  out.Number("mouseY", mouseY);
}
