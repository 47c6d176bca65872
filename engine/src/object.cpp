/*
 * Implements components, the transform tree and the scene objects that own a place in it. A
 * Transform stores its local pose; world values are worked out through the parents on each read,
 * and the world setters convert back to local ones. Pose changes end in Touch, which marks the
 * whole subtree. Components pass routines and timed calls on to the Engine, which is also told of
 * changes in parent, sibling order and active state so that its own records can follow.
 */
#include "engine/object.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/log.h"

namespace eng {

// ---------------- Component ----------------

Component::~Component() = default;

Transform& Component::GetTransform() const { return object_->GetTransform(); }
const std::string& Component::Name() const { return object_->Name(); }
Engine& Component::GetEngine() const { return object_->GetEngine(); }


void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // The flag is stored in any case, but the engine hears of it only for a created component on an
  // active object that is not being destroyed.
  if (!created_ || destroying_ || !object_->ActiveInHierarchy()) return;
  if (enabled) GetEngine().EnableComponent(*this);
  else GetEngine().DisableComponent(*this);
}

RoutineId Component::StartRoutine(Routine routine) { return GetEngine().StartRoutine(*this, std::move(routine)); }
void Component::StopRoutine(RoutineId id) { GetEngine().StopRoutine(id); }
void Component::StopAllRoutines() { GetEngine().StopRoutines(*this); }

void Component::Invoke(std::string_view op, float delay, OpArg arg) {
  // Passes -1 in the place where InvokeRepeating passes its rate.
  GetEngine().AddTimedCall(*this, op, delay, -1, std::move(arg));
}
void Component::InvokeRepeating(std::string_view op, float delay, float rate) {
  GetEngine().AddTimedCall(*this, op, delay, rate, {});
}
void Component::CancelInvoke() { GetEngine().CancelTimedCalls(*this, std::nullopt); }
void Component::CancelInvoke(std::string_view op) { GetEngine().CancelTimedCalls(*this, op); }
bool Component::IsInvoking(std::string_view op) const { return GetEngine().HasTimedCall(*this, op); }
bool Component::IsInvoking() const { return GetEngine().HasTimedCall(*this, std::nullopt); }

// A missing table and an unknown name end the same way, with an error and false. True means that
// the operation was found and called, not that it achieved anything.
bool Component::CallOperation(std::string_view op, const OpArg& arg) {
  const OperationTable* table = Operations();
  const OperationTable::Fn* fn = table ? table->Find(op) : nullptr;
  if (!fn) {
    Log::Error("operation " + std::string(op) + " not found on " + Name());
    return false;
  }
  (*fn)(*this, arg);
  return true;
}

// ---------------- Transform ----------------

void Transform::Touch() {
  // World poses depend on the ancestors, so the version rises here and, through the recursion
  // below, on every descendant.
  ++poseVersion_;
  // poseQueued_ keeps a watched transform from being queued again while it is already waiting.
  if (poseWatched_ && !poseQueued_) {
    poseQueued_ = true;
    GetEngine().movedPoses_.emplace_back(this);
  }
  for (Transform* c : children_) c->Touch();
}

void Transform::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  Touch();
}
void Transform::SetLocalRotation(Quat q) {
  // Normalized so that rounding errors from many small turns don't build up.
  localRotation_ = glm::normalize(q);
  Touch();
}
void Transform::SetLocalScale(Vec3 s) {
  localScale_ = s;
  Touch();
}
Vec3 Transform::LocalEulerAngles() const { return math::ToEuler(localRotation_); }
void Transform::SetLocalEulerAngles(Vec3 d) { SetLocalRotation(math::Euler(d)); }

Vec3 Transform::Position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }
// For a parent at x = 10 with scale 2 and no rotation, world x = 14 is stored as (14 - 10) / 2 =
// 2.
void Transform::SetPosition(Vec3 p) { SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }
Quat Transform::Rotation() const { return parent_ ? parent_->Rotation() * localRotation_ : localRotation_; }
void Transform::SetRotation(Quat q) {
  // World rotation is parent * local, so the parent's inverse has to stand on the left.
  SetLocalRotation(parent_ ? glm::inverse(parent_->Rotation()) * q : q);
}
Vec3 Transform::EulerAngles() const { return math::ToEuler(Rotation()); }
void Transform::SetEulerAngles(Vec3 d) { SetRotation(math::Euler(d)); }
// A per-axis product; it can't express the shear that a rotated child gets under an unevenly
// scaled parent.
Vec3 Transform::LossyScale() const { return parent_ ? parent_->LossyScale() * localScale_ : localScale_; }
void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
  SetPosition(p);
  SetRotation(q);
}

Vec3 Transform::Forward() const { return Rotation() * Vec3(0, 0, 1); }
Vec3 Transform::Right() const { return Rotation() * Vec3(1, 0, 0); }
Vec3 Transform::Up() const { return Rotation() * Vec3(0, 1, 0); }
void Transform::SetForward(Vec3 f) { SetRotation(math::LookRotation(f)); }

// Division that maps a zero scale to zero instead of infinity, so nothing below a
// zero-scaled parent turns into NaN.
static Vec3 SafeDivide(Vec3 v, Vec3 s) {
  auto d = [](float a, float b) { return std::abs(b) < 1e-12f ? 0.0f : a / b; };
  return {d(v.x, s.x), d(v.y, s.y), d(v.z, s.z)};
}

// Scales, rotates, then offsets; InverseTransformPoint undoes these in the opposite order. The
// Vector pair leaves out the offset, and the Direction pair the scale as well.
Vec3 Transform::TransformPoint(Vec3 local) const { return Position() + Rotation() * (LossyScale() * local); }
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  return SafeDivide(glm::inverse(Rotation()) * (world - Position()), LossyScale());
}
Vec3 Transform::TransformDirection(Vec3 d) const { return Rotation() * d; }
Vec3 Transform::InverseTransformDirection(Vec3 d) const { return glm::inverse(Rotation()) * d; }
Vec3 Transform::TransformVector(Vec3 v) const { return Rotation() * (LossyScale() * v); }
Vec3 Transform::InverseTransformVector(Vec3 v) const {
  return SafeDivide(glm::inverse(Rotation()) * v, LossyScale());
}

void Transform::Translate(Vec3 delta, Space space) {
  // A Self delta is turned by the rotation but not scaled, so its length stays in world units.
  SetPosition(Position() + (space == Space::Self ? TransformDirection(delta) : delta));
}
void Transform::Rotate(Vec3 euler, Space space) {
  Quat q = math::Euler(euler);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::Self) SetLocalRotation(localRotation_ * q);
  else SetRotation(q * Rotation());
}
void Transform::Rotate(Vec3 axis, float degrees, Space space) {
  Quat q = math::AngleAxis(degrees, axis);
  if (space == Space::Self) SetLocalRotation(localRotation_ * q);
  else SetRotation(q * Rotation());
}
void Transform::RotateAround(Vec3 point, Vec3 axis, float degrees) {
  Quat q = math::AngleAxis(degrees, axis);
  // Turns the offset from the point, then the object itself by the same amount. A quarter turn
  // about y around the origin takes (0, 0, 1) to (1, 0, 0).
  SetPosition(point + q * (Position() - point));
  SetRotation(q * Rotation());
}
void Transform::LookAt(Vec3 target, Vec3 up) {
  Vec3 d = target - Position();
  // A target at the object's own position gives no direction, so the rotation is kept.
  if (glm::length(d) > math::kEpsilon) SetRotation(math::LookRotation(d, up));
}

// True for the transform itself as well; SetParent relies on this to refuse making an object its
// own parent.
bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == other) return true;
  return false;
}

Transform* Transform::Root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= ChildCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

// Goes down one level per part: "arm/hand" looks for arm among the direct children, then hand
// among arm's. The first match in sibling order wins, and objects being destroyed are passed over.
// An empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_) {
      if (!c->Object().IsDestroying() && c->Object().Name() == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Transform*>(cur);
}

bool Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return true;
  if (parent && parent->IsChildOf(this)) {
    Log::Error("cannot parent " + Object().Name() + " under its own descendant " + parent->Object().Name());
    return false;
  }
  Engine& engine = GetEngine();
  ++engine.reparentCount_;
  // The world pose must be read before parent_ changes, because these getters climb through it.
  Vec3 pos = Position();
  Quat rot = Rotation();
  Vec3 scale = LossyScale();
  if (parent_) {
    // Reported before unlinking, while parent_ still leads to the old tree.
    engine.SubtreeChanged(Object());  // the tree it leaves
    std::erase(parent_->children_, this);
  } else {
    engine.RemoveRoot(Object());
  }
  // Also read before relinking, since RootScene climbs to the old root.
  int scene = Object().RootScene();
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
    engine.SubtreeChanged(Object());  // the tree it joins
  } else {
    Object().scene_ = scene;  // a new root stays in the scene of its old root
    engine.AddRoot(Object());
  }
  // Converts the saved world pose into the new parent's space: at world x = 7 under an unscaled,
  // unrotated parent at x = 5, local x becomes 2. Without the flag the local values stay and the
  // object moves along with its new parent.
  if (worldPositionStays) {
    Vec3 parentScale = parent_ ? parent_->LossyScale() : Vec3(1);
    localScale_ = SafeDivide(scale, parentScale);
    localRotation_ = parent_ ? glm::normalize(glm::inverse(parent_->Rotation()) * rot) : rot;
    localPosition_ = parent_ ? parent_->InverseTransformPoint(pos) : pos;
  }
  // The fields above are written directly, so the change of pose has to be announced here.
  Touch();
  // Comes after the links are set, since the new ancestors can change whether the object is
  // active.
  engine.OnActiveChanged(Object());
  OnParentChanged();
  return true;
}

int Transform::GetSiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : std::vector<Transform*>{};
  if (!parent_) {
    const auto& roots = GetEngine().Roots();
    auto it = std::find(roots.begin(), roots.end(), &Object());
    // A root that is not in the engine's list counts as index 0.
    return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
  }
  auto it = std::find(list.begin(), list.end(), this);
  return static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;  // roots keep their creation order
  auto& list = parent_->children_;
  std::erase(list, this);
  // The index counts positions after the removal: in A, B, C, moving A to 2 gives B, C, A.
  // Clamping lets SetAsLastSibling pass the full child count.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
  GetEngine().SubtreeChanged(Object());
}
void Transform::SetAsLastSibling() { SetSiblingIndex(parent_ ? static_cast<int>(parent_->children_.size()) : 0); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

Transform& RequireChild(const Transform& parent, std::string_view path) {
  Transform* t = parent.Find(path);
  // ThrowMissing must not return, as the pointer is dereferenced right after.
  if (!t) ThrowMissing(("no child '" + std::string(path) + "' below '" + parent.Object().Name() + "'").c_str());
  return *t;
}

Transform& RequireChildAt(const Transform& parent, int index) {
  Transform* t = parent.GetChild(index);
  if (!t) ThrowMissing(("no child " + std::to_string(index) + " below '" + parent.Object().Name() + "'").c_str());
  return *t;
}

// ---------------- SceneObject ----------------

SceneObject::SceneObject(ObjectKey, Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

int SceneObject::RootScene() const {
  const Transform* t = transform_;
  while (t->Parent()) t = t->Parent();
  // Reads scene_ from the root alone, which is why SetParent sets it on a new root and not on the
  // descendants.
  return t->Object().scene_;
}

std::string SceneObject::Path() const {
  std::string path = name_;
  // Climbs from the parent and puts each name in front, giving "root/arm/hand".
  for (const Transform* t = transform_->Parent(); t; t = t->Parent()) path = t->Object().Name() + "/" + path;
  return path;
}

// Changes the object's own flag; whether it is active in the tree also depends on its ancestors,
// so the engine is left to work out the effect.
void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  engine_->OnActiveChanged(*this);
}

// Hands ownership of the component over to the engine, so `c` is empty afterwards.
void SceneObject::Attach(std::unique_ptr<Component> c, uint32_t hooks) {
  engine_->AttachComponent(*this, std::move(c), hooks);
}

}  // namespace eng
