#pragma once
// The third-person follow camera: the main camera of the match. It orbits its target by a
// yaw and a pitch, at the distance, height and side offset of its current named state
// ("Default", "Freefall", "Parachute", "Aiming", "Scope", "Plane", from a data asset), eases between states
// when asked to change smoothly, and pulls in when the ground layers come between the
// target and the camera (a sphere cast). It moves after all updates.
//
// The states asset ("KitCameraStates"):
//   {"states": [{"name": "Default", "distance": 3.5, "height": 1.6, "right": 0.4,
//                "fieldOfView": 60, "minPitch": -40, "maxPitch": 60, "smooth": 6}, ...]}
// The first state is the default. The states are read once per engine. A figure of the
// wrong type or out of range is an error naming the asset, the state, the field and the value,
// and keeps its default (distance 0 to 100, height and right -100 to 100, fieldOfView 1 to 179,
// minPitch and maxPitch -90 to 90 with minPitch not above maxPitch, smooth 0 to 1000); a
// state without a name is skipped. A missing or malformed asset is a logged error naming it,
// and the shipped asset's states, built into the kit.
#include <memory>
#include <string>
#include <vector>

#include "engine/modules/camera.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/resources.h"
#include "engine/modules/physics.h"

namespace kit {

struct KitCameraState {
  std::string name;
  float distance = 3.5f;
  float height = 1.6f;
  float right = 0.4f;
  float fieldOfView = 60;
  float minPitch = -40, maxPitch = 60;
  float smooth = 6;  // how fast a smooth change eases in, per second
};

class KitCamera : public eng::Component {
 public:
  eng::Ref<eng::Transform> target;
  std::string statesAsset = "KitCameraStates";
  float lerpYaw = 0;    // degrees about world up
  float lerpPitch = 10; // degrees, positive looks down
  float pullInRadius = 0.2f;
  eng::LayerMask cullingLayers = 0;  // 0: the kit's ground layers
  // The state it starts in; empty or unknown: the first.
  std::string initialState;

  // The states of `asset`, read once and shared (never empty).
  static std::shared_ptr<const std::vector<KitCameraState>> LoadStates(const eng::Resources& resources,
                                                                        const std::string& asset);

  void SetTarget(eng::Transform* t) { target = t; }
  // Unknown names are a warning and no change.
  void ChangeState(const std::string& name, bool smooth = true);
  void ResetState() { ChangeState(states_ ? states_->front().name : "Default", true); }
  const std::string& CurrentStateName() const { return wanted_.name; }
  const KitCameraState& Current() const { return current_; }
  // Turns the orbit by per-frame deltas, in degrees; the pitch keeps the state's limits.
  void RotateCamera(float x, float y);
  // The distance the camera keeps this frame, after pulling in.
  float CurrentDistance() const { return distance_; }
  // Places the camera now, without easing (a cut).
  void Snap();

  void OnCreate() override;
  void OnLateUpdate() override;
  void Publish(eng::PublishedValues& out) const override;

 private:
  void Place(float dt, bool cut);
  std::shared_ptr<const std::vector<KitCameraState>> states_;
  KitCameraState current_, wanted_;
  bool smoothing_ = false;
  float distance_ = 0;
};

}  // namespace kit
