#include "KitCamera.h"

#include "KitLayers.h"
#include "engine/engine.h"
#include "engine/published.h"

namespace kit {

std::vector<KitCameraState> KitCamera::DefaultStates() {
  return {
      {"Default", 3.5f, 1.6f, 0.4f, 60, -40, 60, 6},
      {"Freefall", 6, 1.2f, 0, 70, -60, 80, 3},
      {"Parachute", 7, 2.5f, 0, 65, -40, 75, 3},
      {"Aiming", 1.6f, 1.6f, 0.6f, 45, -50, 60, 12},
      {"Scope", 1.2f, 1.6f, 0.5f, 20, -50, 60, 12},
      {"Plane", 42, 7, 0, 60, -10, 60, 3},
  };
}

namespace {

std::optional<std::vector<KitCameraState>> ReadStates(const nlohmann::json& data) {
  if (!data.is_object() || !data.contains("states") || !data["states"].is_array() || data["states"].empty())
    return std::nullopt;
  std::vector<KitCameraState> states;
  for (const auto& s : data["states"]) {
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) return std::nullopt;
    KitCameraState st;
    st.name = s["name"].get<std::string>();
    auto num = [&](const char* key, float& into) {
      if (s.contains(key) && s[key].is_number()) into = s[key].get<float>();
    };
    num("distance", st.distance);
    num("height", st.height);
    num("right", st.right);
    num("fieldOfView", st.fieldOfView);
    num("minPitch", st.minPitch);
    num("maxPitch", st.maxPitch);
    num("smooth", st.smooth);
    if (!(st.distance >= 0) || !(st.fieldOfView > 0 && st.fieldOfView < 180) || !(st.smooth >= 0)) return std::nullopt;
    states.push_back(std::move(st));
  }
  return states;
}

}  // namespace

void KitCamera::OnCreate() {
  std::optional<std::vector<KitCameraState>> loaded;
  if (auto data = GetEngine().GetResources().LoadData(statesAsset)) loaded = ReadStates(*data);
  if (!loaded) {
    eng::Log::Error("camera states asset " + statesAsset + " is missing or malformed; using the kit's default states");
    loaded = DefaultStates();
  }
  states_ = std::move(*loaded);
  current_ = wanted_ = states_.front();
  for (const auto& s : states_)
    if (s.name == initialState) current_ = wanted_ = s;
  distance_ = current_.distance;
}

void KitCamera::ChangeState(const std::string& name, bool smooth) {
  for (const auto& s : states_) {
    if (s.name != name) continue;
    wanted_ = s;
    smoothing_ = smooth;
    if (!smooth) current_ = s;
    return;
  }
  eng::Log::Warning("KitCamera: no camera state named " + name);
}

void KitCamera::RotateCamera(float x, float y) {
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
  lerpPitch = eng::math::Clamp(lerpPitch, std::min(current_.minPitch, current_.maxPitch), current_.maxPitch);
  if (auto* cam = GetComponent<eng::Camera>()) cam->fieldOfView = current_.fieldOfView;
  eng::Transform* t = target.Get();
  if (!t) return;
  eng::Quat orbit = eng::math::Euler(lerpPitch, lerpYaw, 0);
  eng::Vec3 right = orbit * eng::Vec3(1, 0, 0);
  eng::Vec3 back = orbit * eng::Vec3(0, 0, -1);
  eng::Vec3 pivot = t->Position() + eng::Vec3(0, current_.height, 0) + right * current_.right;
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
