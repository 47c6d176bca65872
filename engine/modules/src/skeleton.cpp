/*
 * Turns bone rotations into model-space transforms, places rigid parts on them, and picks which
 * posers run in a frame. Skeleton keeps parents ahead of their children, which lets ModelSpace
 * resolve the hierarchy in one forward pass, and RigidParts::Place consumes such a list.
 * PoseVisible filters a view's renderers by distance and view cone, thins out the far ones, and
 * hands the rest a PoseContext. The frame and time of the last pose, stored on each poser, drive
 * that thinning and the time step.
 */
#include "engine/modules/skeleton.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/modules/camera.h"

namespace eng {

int Skeleton::Add(std::string name, int parent, Vec3 offset) {
  // A parent must already have been added, so its index is lower than its child's; ModelSpace
  // depends on this. Any negative parent marks a root.
  if (parent >= Count()) {
    Log::Error("skeleton bone " + name + " names a parent that does not exist; it becomes a root");
    parent = -1;
  }
  bones_.push_back({std::move(name), parent, offset});
  return Count() - 1;
}

int Skeleton::Find(std::string_view name) const {
  // With duplicate names the lowest index wins.
  for (int i = 0; i < Count(); ++i)
    if (bones_[static_cast<size_t>(i)].name == name) return i;
  return -1;
}

void ModelSpace(const Skeleton& skeleton, const SkeletonPose& pose, std::vector<BoneTransform>& out) {
  const auto& bones = skeleton.Bones();
  out.resize(bones.size());
  for (size_t i = 0; i < bones.size(); ++i) {
    // Bones beyond the end of the pose's rotations get the identity rotation (w comes first).
    Quat local = i < pose.rotations.size() ? pose.rotations[i] : Quat(1, 0, 0, 0);
    const Bone& b = bones[i];
    if (b.parent < 0) {
      out[i].position = b.offset + pose.rootOffset;
      out[i].rotation = local;
    } else {
      // Already computed in this pass, since parents come earlier in the list.
      const BoneTransform& p = out[static_cast<size_t>(b.parent)];
      out[i].position = p.Apply(b.offset);
      out[i].rotation = p.rotation * local;
    }
  }
}

void RigidParts::Place(const std::vector<BoneTransform>& bones) const {
  for (const Part& part : parts_) {
    Transform* t = part.object.Get();
    // Parts whose object is gone or whose bone index is outside the list are skipped, and an
    // object that still exists stays where it was.
    if (!t || part.bone < 0 || static_cast<size_t>(part.bone) >= bones.size()) continue;
    const BoneTransform& b = bones[static_cast<size_t>(part.bone)];
    t->SetLocalPosition(b.Apply(part.offset));
    t->SetLocalRotation(b.rotation * part.rotation);
  }
}

void Spin::Pose(const PoseContext& context) {
  Transform& t = GetTransform();
  if (!hasBase_) {
    base_ = t.LocalRotation();
    hasBase_ = true;
  }
  // The angle comes from absolute time, so skipped frames cause no drift. Reducing it in double
  // before the cast keeps it precise in long sessions: 100 s at 50 degrees per second is 5000,
  // which becomes 320.
  float angle = static_cast<float>(std::fmod(context.time * degreesPerSecond, 360.0));
  t.SetLocalRotation(base_ * math::AngleAxis(angle, axis));
}

Camera* ScreenCamera(const FrameView& view) {
  Camera* best = nullptr;
  // The greatest depth wins and, on a tie, the later camera. The result is null when no enabled
  // camera draws to the screen.
  for (Camera& c : view.cameras.As<Camera>())
    if (c.IsActiveAndEnabled() && !c.targetTexture && (!best || c.depth >= best->depth)) best = &c;
  return best;
}

int PoseVisible(const FrameView& view, const Camera& camera) {
  const Transform& ct = camera.GetTransform();
  Vec3 eye = ct.Position(), forward = ct.Forward();
  // A cone around the view that holds the whole frustum (the corners lie past the vertical
  // half-angle by the aspect ratio).
  float halfV = std::clamp(camera.fieldOfView, 1.0f, 179.0f) * 0.5f * math::kDeg2Rad;
  float aspect = std::max(0.1f, camera.Aspect());
  // With a 60 degree field of view and aspect 1 this is atan(0.577 * 1.414), about 39 degrees. The
  // 1.55 cap below keeps the angle just under a right angle.
  float halfDiagonal = std::atan(std::tan(halfV) * std::sqrt(1 + aspect * aspect));
  float sinCone = std::sin(std::min(halfDiagonal, 1.55f)), cosCone = std::cos(std::min(halfDiagonal, 1.55f));
  Engine& engine = camera.GetEngine();
  double now = engine.Time();
  int posed = 0;
  for (Renderer& r : view.renderers.As<Renderer>()) {
    auto* p = dynamic_cast<Poser*>(&r);
    if (!p || !p->IsActiveAndEnabled() || p->Object().IsHidden()) continue;
    Vec3 centre = p->GetTransform().TransformPoint(p->centre);
    Vec3 to = centre - eye;
    float distance = glm::length(to);
    if (distance - p->radius > p->cullDistance) continue;
    // Urgent posers skip the cone and interval tests, but the cull distance above still applies to
    // them.
    bool urgent = p->Urgent(view.frame);
    // Inside the cone widened by the bounding sphere, or around the camera itself.
    float along = glm::dot(to, forward);
    float across = std::sqrt(std::max(0.0f, distance * distance - along * along));
    // The left side is the signed distance to the cone's surface, negative outside, so a sphere is
    // dropped when it lies wholly beyond it.
    if (!urgent && distance > p->radius && along * sinCone - across * cosCone < -p->radius) continue;
    PoseContext c;
    c.full = distance <= p->fullDistance;
    // Far posers run when the frame has the same remainder as their last pose: with interval 3 and
    // a last pose in frame 10, frames 13 and 16 qualify. A lastPosed_ of 0 means never posed and
    // is not held back.
    if (!urgent && !c.full && p->lastPosed_ != 0 && p->cheapInterval > 1 &&
        view.frame % static_cast<uint64_t>(p->cheapInterval) != p->lastPosed_ % static_cast<uint64_t>(p->cheapInterval))
      continue;
    c.frame = view.frame;
    c.time = now;
    // Covers the whole gap since this poser last ran, including skipped frames, so it must be
    // computed before lastTime_ is overwritten below.
    c.delta = p->lastPosed_ == 0 ? 0.0f : static_cast<float>(std::max(0.0, now - p->lastTime_));
    c.eye = eye;
    c.distance = distance;
    p->lastPosed_ = view.frame;
    p->lastTime_ = now;
    engine.Guard(&p->Object(), "Pose", [&] { p->Pose(c); });
    ++posed;
  }
  return posed;
}

}  // namespace eng
