/*
 * Places an orbit camera around a target from named states read from a JSON asset. Yaw and pitch
 * build up in RotateCamera, while ChangeState picks the state to head for. Each late update, Place
 * moves the current state toward the wanted one, orbits the target's pivot and shortens the
 * distance when something blocks the view. OnCreate must run before ChangeState, because it loads
 * the state list both use.
 */
#include "KitCamera.h"

#include "KitAssetEntry.h"
#include "KitLayers.h"
#include "KitShippedStates.h"
#include "engine/engine.h"
#include "engine/json.h"
#include "engine/published.h"

namespace kit {

namespace {

// The stated bounds of a state's figures.
constexpr double kMaxDistance = 100, kMaxOffset = 100, kMinFieldOfView = 1, kMaxFieldOfView = 179, kMaxPitch = 90,
                 kMaxSmooth = 1000;

// The states of an asset; a refused figure keeps its default, a state without a name is
// skipped; nothing usable: nullopt.
std::optional<std::vector<KitCameraState>> ReadStates(const std::string& asset, const nlohmann::json& data) {
  if (!data.is_object() || !data.contains("states") || !data["states"].is_array()) return std::nullopt;
  std::vector<KitCameraState> states;
  const nlohmann::json& list = data["states"];
  for (size_t i = 0; i < list.size(); ++i) {
    KitAssetEntry entry(asset, "state " + std::to_string(i), list[i]);
    KitCameraState st;
    if (!entry.IsObject()) {
      entry.Error(eng::JsonSnippet(list[i]) + " is not an object; skipped");
      continue;
    }
    if (!entry.Text("name", st.name, true)) continue;
    entry.Float("distance", st.distance, 0, kMaxDistance);
    entry.Float("height", st.height, -kMaxOffset, kMaxOffset);
    entry.Float("right", st.right, -kMaxOffset, kMaxOffset);
    entry.Float("fieldOfView", st.fieldOfView, kMinFieldOfView, kMaxFieldOfView);
    // The limits are read into a copy so they can be checked as a pair, even when one was refused
    // and kept its default. A minPitch of 50 with a maxPitch of 20 leaves both limits in st
    // unchanged.
    KitCameraState pitch = st;
    entry.Float("minPitch", pitch.minPitch, -kMaxPitch, kMaxPitch);
    entry.Float("maxPitch", pitch.maxPitch, -kMaxPitch, kMaxPitch);
    if (pitch.minPitch <= pitch.maxPitch) {
      st.minPitch = pitch.minPitch;
      st.maxPitch = pitch.maxPitch;
    } else {
      entry.Error("minPitch " + std::to_string(pitch.minPitch) + " is above maxPitch " + std::to_string(pitch.maxPitch) +
                  "; both keep " + std::to_string(st.minPitch) + " to " + std::to_string(st.maxPitch));
    }
    entry.Float("smooth", st.smooth, 0, kMaxSmooth);
    states.push_back(std::move(st));
  }
  // An empty list is refused because OnCreate calls front() on the result.
  if (states.empty()) return std::nullopt;
  return states;
}

}  // namespace

std::shared_ptr<const std::vector<KitCameraState>> KitCamera::LoadStates(const eng::Resources& resources,
                                                                         const std::string& asset) {
  return LoadStatesOnce(resources, asset, "camera states", kKitCameraStatesShipped, KitCameraState{"Default"}, ReadStates);
}

void KitCamera::OnCreate() {
  states_ = LoadStates(GetEngine().GetResources(), statesAsset);
  // The first state stands in when no name matches initialState.
  current_ = wanted_ = states_->front();
  for (const auto& s : *states_)
    if (s.name == initialState) current_ = wanted_ = s;
  distance_ = current_.distance;
}

void KitCamera::ChangeState(const std::string& name, bool smooth) {
  for (const auto& s : *states_) {
    if (s.name != name) continue;
    wanted_ = s;
    smoothing_ = smooth;
    // A cut changes the current state at once, so RotateCamera clamps to the new limits even
    // before the next Place moves the camera.
    if (!smooth) current_ = s;
    return;
  }
  eng::Log::Warning("KitCamera: no camera state named " + name);
}

void KitCamera::RotateCamera(float x, float y) {
  // Yaw wraps, so 350 plus 20 becomes 10, while pitch stops at the current state's limits, which
  // may still be easing.
  lerpYaw = eng::math::Repeat(lerpYaw + x, 360);
  lerpPitch = eng::math::Clamp(lerpPitch - y, current_.minPitch, current_.maxPitch);
}

void KitCamera::Snap() {
  current_ = wanted_;
  Place(0, true);
}

void KitCamera::OnLateUpdate() { Place(GetEngine().DeltaTime(), false); }

void KitCamera::Place(float dt, bool cut) {
  if (smoothing_ && !cut) {
    // The share of the remaining gap closed this frame: smooth 10 at a dt of 0.02 closes a fifth.
    // The clamp prevents overshoot on long frames, and a smooth of 0 holds the old figures.
    float t = eng::math::Clamp01(wanted_.smooth * dt);
    auto ease = [t](float& a, float b) { a = eng::math::LerpUnclamped(a, b, t); };
    ease(current_.distance, wanted_.distance);
    ease(current_.height, wanted_.height);
    ease(current_.right, wanted_.right);
    ease(current_.fieldOfView, wanted_.fieldOfView);
    ease(current_.minPitch, wanted_.minPitch);
    ease(current_.maxPitch, wanted_.maxPitch);
    current_.name = wanted_.name;
  } else {
    current_ = wanted_;
  }
  // Limits can tighten while easing, so pitch is clamped again without any input. The min keeps
  // the range ordered if minPitch exceeds maxPitch.
  lerpPitch = eng::math::Clamp(lerpPitch, std::min(current_.minPitch, current_.maxPitch), current_.maxPitch);
  if (auto* cam = GetComponent<eng::Camera>()) cam->fieldOfView = current_.fieldOfView;
  eng::Transform* t = target.Get();
  // Without a target the camera stays where it is, but its field of view has already been updated.
  if (!t) return;
  eng::Quat orbit = eng::math::Euler(lerpPitch, lerpYaw, 0);
  eng::Vec3 right = orbit * eng::Vec3(1, 0, 0);
  eng::Vec3 back = orbit * eng::Vec3(0, 0, -1);
  eng::Vec3 pivot = t->Position() + eng::Vec3(0, current_.height, 0) + right * current_.right;
  // Starts from the full distance each time, so the camera springs back out as soon as the
  // obstacle is gone.
  distance_ = current_.distance;
  eng::RaycastHit hit;
  eng::LayerMask mask = cullingLayers ? cullingLayers : kGroundLayers;
  if (distance_ > 0 &&
      eng::PhysicsWorld::Of(GetEngine()).SphereCast(pivot, pullInRadius, back, hit, distance_, mask))
    distance_ = std::max(0.0f, hit.distance - 0.05f);
  GetTransform().SetPositionAndRotation(pivot + back * distance_, orbit);
}

void KitCamera::Publish(eng::PublishedValues& out) const {
  out.Number("yaw", lerpYaw);
  out.Number("pitch", lerpPitch);
  out.Number("distance", distance_);
}

}  // namespace kit
