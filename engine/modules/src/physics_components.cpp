// Colliders, rigid bodies and wheels: their settings and how they join and leave the world.
#include <cmath>
#include <numbers>

#include "physics_internal.h"

namespace eng {

using physics_detail::Bt;
using physics_detail::ToQuat;
using physics_detail::ToVec;

namespace {

bool FiniteVec(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A size or radius from content: finite and not negative, or refused with a warning.
bool CheckLength(float v, const char* what) {
  // NaN and infinity fail isfinite. On false the caller returns before storing, which keeps the
  // old value.
  if (std::isfinite(v) && v >= 0) return true;
  Log::Warning(std::string(what) + " must be a finite number of at least 0; kept as it was");
  return false;
}

}  // namespace

// ---------------- RaycastHit ----------------

Rigidbody* RaycastHit::GetRigidbody() const { return collider ? collider->AttachedRigidbody() : nullptr; }
Transform* RaycastHit::GetTransform() const { return collider ? &collider->GetTransform() : nullptr; }

// ---------------- Collider ----------------

Collider::~Collider() {
  // Does nothing if OnDisable or OnDestroy already took the collider out and world_ is null.
  if (world_) world_->RemoveCollider(*this);
}

void Collider::OnEnable() { PhysicsWorld::Internal(GetEngine()).AddCollider(*this); }

void Collider::OnDisable() {
  if (world_) world_->RemoveCollider(*this);
}

void Collider::OnDestroy() {
  if (world_) world_->RemoveCollider(*this);
}

void Collider::SetTrigger(bool trigger) {
  if (trigger == trigger_) return;
  trigger_ = trigger;
  if (!world_) return;
  // Its contacts change kind: they end here and begin again as the new kind.
  physics_detail::World* w = world_;
  w->RemoveCollider(*this);
  w->AddCollider(*this);
}

void Collider::SetCenter(Vec3 center) {
  if (!FiniteVec(center)) {
    Log::Warning("collider centre must be finite; kept as it was");
    return;
  }
  center_ = center;
  ShapeChanged();
}

void Collider::ShapeChanged() {
  // Without an entry the setting is only stored and used when the collider is next registered.
  if (!entry_) return;
  entry_->shapeDirty = true;
  // The new shape gets a fresh try even if the old one had been marked unusable.
  entry_->unusable = false;
  world_->MarkDirty();  // rebuilt at the next step, cast or query
}

Rigidbody* Collider::AttachedRigidbody() const {
  if (!world_) return nullptr;
  // Changes still pending can alter which body the collider belongs to, so they are settled first.
  // The entry is checked again afterwards.
  world_->Resolve();
  return entry_ && entry_->body ? entry_->body->rb : nullptr;
}

void BoxCollider::SetSize(Vec3 size) {
  if (!FiniteVec(size)) {
    Log::Warning("box size must be finite; kept as it was");
    return;
  }
  size_ = glm::abs(size);
  ShapeChanged();
}

ColliderShape BoxCollider::Shape(Vec3 scale) const {
  // The floor keeps a flat box solid: size (2, 0, 2) at scale 1 gives half extents (1, 0.0001, 1).
  return BoxShape{glm::max(size_ * scale * 0.5f, Vec3(1e-4f))};
}

float BoxCollider::Volume(Vec3 scale) const {
  // Uses the plain size without Shape's floor, so a flat box has volume 0.
  Vec3 s = size_ * scale;
  return s.x * s.y * s.z;
}

void SphereCollider::SetRadius(float radius) {
  if (!CheckLength(radius, "sphere radius")) return;
  radius_ = radius;
  ShapeChanged();
}

ColliderShape SphereCollider::Shape(Vec3 scale) const {
  // A sphere cannot be stretched, so the largest axis decides: radius 0.5 at scale (1, 3, 2)
  // becomes 1.5.
  return SphereShape{std::max(1e-4f, radius_ * std::max({scale.x, scale.y, scale.z}))};
}

float SphereCollider::Volume(Vec3 scale) const {
  float r = radius_ * std::max({scale.x, scale.y, scale.z});
  return 4.0f / 3.0f * std::numbers::pi_v<float> * r * r * r;
}

void CapsuleCollider::SetRadius(float radius) {
  if (!CheckLength(radius, "capsule radius")) return;
  radius_ = radius;
  ShapeChanged();
}

void CapsuleCollider::SetHeight(float height) {
  if (!CheckLength(height, "capsule height")) return;
  height_ = height;
  ShapeChanged();
}

void CapsuleCollider::SetDirection(int axis) {
  // The axis is used as an index into the scale vector, so nothing outside 0 to 2 may be stored.
  if (axis < 0 || axis > 2) {
    Log::Warning("capsule direction must be 0, 1 or 2; kept as it was");
    return;
  }
  direction_ = axis;
  ShapeChanged();
}

namespace {
// Radius and straight length of a capsule at a scale.
void CapsuleSize(float radius, float height, int axis, Vec3 scale, float& r, float& straight) {
  // Height scales with the capsule's axis, radius with the larger of the other two. Height
  // includes both caps: radius 0.5, height 2, axis 1 and scale (1, 2, 3) give r = 1.5 and straight
  // = 4 - 3 = 1. A height below two radii leaves straight at 0, which is a sphere.
  float along = scale[axis];
  float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
  r = std::max(1e-4f, radius * across);
  straight = std::max(0.0f, height * along - 2 * r);
}
}  // namespace

ColliderShape CapsuleCollider::Shape(Vec3 scale) const {
  float r, straight;
  CapsuleSize(radius_, height_, direction_, scale, r, straight);
  return CapsuleShape{r, straight, direction_};
}

float CapsuleCollider::Volume(Vec3 scale) const {
  float r, straight;
  CapsuleSize(radius_, height_, direction_, scale, r, straight);
  float pi = std::numbers::pi_v<float>;
  // A cylinder of the straight length plus the two half-sphere caps.
  return pi * r * r * straight + 4.0f / 3.0f * pi * r * r * r;
}

void TerrainCollider::SetHeightField(std::shared_ptr<const HeightField> field) {
  // A null field is accepted and takes the terrain away: Shape then returns monostate. An invalid
  // one is refused and the old field stays.
  if (field && !field->IsValid()) {
    Log::Error("terrain height field refused: it needs at least 2 x 2 finite samples, a positive size and " +
               std::string("one height per sample"));
    return;
  }
  field_ = std::move(field);
  ShapeChanged();
}

ColliderShape TerrainCollider::Shape(Vec3) const {
  if (!field_) return std::monostate{};
  // Shares ownership of the field instead of copying its samples. The scale is ignored, so heights
  // and size count as they are in the field.
  return HeightFieldShape{field_};
}

// ---------------- Rigidbody ----------------

Rigidbody::~Rigidbody() {
  if (world_) world_->RemoveBody(*this);
}

void Rigidbody::OnEnable() { PhysicsWorld::Internal(GetEngine()).AddBody(*this); }

void Rigidbody::OnDisable() {
  if (world_) world_->RemoveBody(*this);
}

void Rigidbody::OnDestroy() {
  if (world_) world_->RemoveBody(*this);
}

namespace {
// Settings that change the body's shape or mass take effect at the next step, cast or
// force, whichever comes first.
void Rebuild(physics_detail::World* w, physics_detail::BodyEntry* e) {
  // Both are null while the body is unregistered; the setter has then already stored its value for
  // later.
  if (!w || !e) return;
  e->dirty = true;
  w->MarkDirty();
}
}  // namespace

void Rigidbody::SetMass(float mass) {
  if (!(mass > 0) || !std::isfinite(mass)) {
    Log::Warning("rigid body mass must be a finite number above 0; kept as it was");
    return;
  }
  mass_ = mass;
  Rebuild(world_, entry_);
}

void Rigidbody::SetDrag(float drag) {
  if (!CheckLength(drag, "drag")) return;
  drag_ = drag;
  if (entry_) {
    // No step length equals -1, so the damping noted for the last step no longer counts as current
    // when ApplyDamping is called with that same step.
    entry_->dampingDt = -1;
    world_->ApplyDamping(*entry_, world_->lastDt);
  }
}

void Rigidbody::SetAngularDrag(float drag) {
  if (!CheckLength(drag, "angular drag")) return;
  angularDrag_ = drag;
  if (entry_) {
    entry_->dampingDt = -1;
    world_->ApplyDamping(*entry_, world_->lastDt);
  }
}

void Rigidbody::SetKinematic(bool kinematic) {
  // Setting the same value again must not reach the lines below, which would stop a moving body.
  if (kinematic == kinematic_) return;
  kinematic_ = kinematic;
  // A body released from kinematic control starts from rest, in the stored velocities and, if
  // registered, in Bullet as well.
  if (!kinematic) {
    velocity_ = Vec3(0);
    angularVelocity_ = Vec3(0);
  }
  if (!entry_) return;
  if (!kinematic) {
    entry_->body->setLinearVelocity(btVector3(0, 0, 0));
    entry_->body->setAngularVelocity(btVector3(0, 0, 0));
  }
  Rebuild(world_, entry_);
}

void Rigidbody::SetUseGravity(bool use) {
  if (use == useGravity_) return;
  useGravity_ = use;
  Rebuild(world_, entry_);
}

void Rigidbody::SetConstraints(uint32_t constraints) {
  // Bits outside kFreezeAll are dropped. The factors are applied at once, without a rebuild.
  constraints_ = constraints & kFreezeAll;
  if (entry_) world_->ApplyFactors(*entry_);
}

void Rigidbody::SetFreezeRotation(bool freeze) {
  // Changes only the rotation bits; frozen positions stay frozen.
  SetConstraints(freeze ? (constraints_ | kFreezeRotation) : (constraints_ & ~kFreezeRotation));
}

Vec3 Rigidbody::CenterOfMass() const {
  // A centre set by hand is returned as given, registered or not. Otherwise it is known only while
  // registered, and the default is the origin.
  if (comSet_) return com_;
  if (!entry_) return Vec3(0);
  world_->Resolve();
  Vec3 scale = GetTransform().LossyScale();
  Vec3 offset = ToVec(entry_->comOffset);
  // The offset is in scaled units, so it is divided back into local ones: 1 at scale 2 is 0.5. An
  // axis scaled to nearly 0 gives 0 instead of a division by zero.
  auto div = [](float a, float b) { return std::abs(b) < 1e-12f ? 0.0f : a / b; };
  return {div(offset.x, scale.x), div(offset.y, scale.y), div(offset.z, scale.z)};
}

void Rigidbody::SetCenterOfMass(Vec3 local) {
  if (!FiniteVec(local)) {
    Log::Warning("centre of mass must be finite; kept as it was");
    return;
  }
  // The flag, not the value, marks a centre set by hand, so (0, 0, 0) can be chosen too.
  comSet_ = true;
  com_ = local;
  Rebuild(world_, entry_);
}

void Rigidbody::ResetCenterOfMass() {
  comSet_ = false;
  com_ = Vec3(0);
  Rebuild(world_, entry_);
}

Vec3 Rigidbody::WorldCenterOfMass() const {
  if (entry_) {
    // Pending changes can move the centre of mass, so they are applied before it is read.
    world_->Resolve();
    return ToVec(entry_->body->getCenterOfMassPosition());
  }
  return GetTransform().TransformPoint(CenterOfMass());
}

Vec3 Rigidbody::Velocity() const { return entry_ ? ToVec(entry_->body->getLinearVelocity()) : velocity_; }

void Rigidbody::SetVelocity(Vec3 v) {
  if (kinematic_ || !FiniteVec(v)) return;
  // Multiplied axis by axis with the linear factor, so an axis whose factor is 0 gets no velocity.
  // The angular setter does the same with its own factor.
  if (entry_) entry_->body->setLinearVelocity(Bt(v) * entry_->body->getLinearFactor());
  else velocity_ = v;
}

Vec3 Rigidbody::AngularVelocity() const { return entry_ ? ToVec(entry_->body->getAngularVelocity()) : angularVelocity_; }

void Rigidbody::SetAngularVelocity(Vec3 w) {
  if (kinematic_ || !FiniteVec(w)) return;
  if (entry_) entry_->body->setAngularVelocity(Bt(w) * entry_->body->getAngularFactor());
  else angularVelocity_ = w;
}

Vec3 Rigidbody::GetPointVelocity(Vec3 p) const {
  // Without a body there is no centre to turn about here, so only the stored linear velocity is
  // returned.
  if (!entry_) return velocity_;
  world_->Resolve();
  // Bullet wants the offset from the centre of mass along world axes and adds the part that comes
  // from spin.
  return ToVec(entry_->body->getVelocityInLocalPoint(Bt(p) - entry_->body->getCenterOfMassPosition()));
}

Vec3 Rigidbody::Position() const { return GetTransform().Position(); }
Quat Rigidbody::Rotation() const { return GetTransform().Rotation(); }

bool Rigidbody::Interpolates() const {
  // Holds only while the transform still has the version noted for interpolation. If anything else
  // moves it, the getters below return the real pose instead of blending from an old one.
  return entry_ && !kinematic_ && GetTransform().PoseVersion() == interpolatedVersion_;
}
Vec3 Rigidbody::InterpolatedPosition() const {
  if (!Interpolates()) return GetTransform().Position();
  return math::Lerp(fromPosition_, toPosition_, GetEngine().Interpolation());
}
Quat Rigidbody::InterpolatedRotation() const {
  if (!Interpolates()) return GetTransform().Rotation();
  return math::Slerp(fromRotation_, toRotation_, GetEngine().Interpolation());
}
void Rigidbody::MovePosition(Vec3 p) { GetTransform().SetPosition(p); }
void Rigidbody::MoveRotation(Quat q) { GetTransform().SetRotation(q); }

void Rigidbody::AddForce(Vec3 force, ForceMode mode) {
  if (!entry_ || kinematic_ || !FiniteVec(force)) return;
  // Bullet divides impulses by the mass the body has now, so a mass set just before must reach it
  // first.
  world_->Resolve();
  btRigidBody& b = *entry_->body;
  switch (mode) {
    case ForceMode::Force: b.applyCentralForce(Bt(force)); break;
    // Multiplying by mass cancels Bullet's division: an acceleration of 2 on mass 3 is a force of
    // 6. VelocityChange does the same with an impulse.
    case ForceMode::Acceleration: b.applyCentralForce(Bt(force) * mass_); break;
    case ForceMode::Impulse: b.applyCentralImpulse(Bt(force)); break;
    case ForceMode::VelocityChange: b.applyCentralImpulse(Bt(force) * mass_); break;
  }
}

void Rigidbody::AddRelativeForce(Vec3 localForce, ForceMode mode) {
  // Only turns the vector into world axes; AddForce does the checks.
  AddForce(GetTransform().TransformDirection(localForce), mode);
}

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 at, ForceMode mode) {
  if (!entry_ || kinematic_ || !FiniteVec(force) || !FiniteVec(at)) return;
  world_->Resolve();
  btRigidBody& b = *entry_->body;
  // Read after Resolve, which can move the centre of mass. A force away from that centre also
  // turns the body.
  btVector3 rel = Bt(at) - b.getCenterOfMassPosition();
  switch (mode) {
    case ForceMode::Force: b.applyForce(Bt(force), rel); break;
    case ForceMode::Acceleration: b.applyForce(Bt(force) * mass_, rel); break;
    case ForceMode::Impulse: b.applyImpulse(Bt(force), rel); break;
    case ForceMode::VelocityChange: b.applyImpulse(Bt(force) * mass_, rel); break;
  }
}

void Rigidbody::AddTorque(Vec3 torque, ForceMode mode) {
  if (!entry_ || kinematic_ || !FiniteVec(torque)) return;
  world_->Resolve();
  btRigidBody& b = *entry_->body;
  btVector3 t = Bt(torque);
  // Acceleration adds its whole share of one step at once: 10 rad/s² with a last step of 0.02 s
  // adds 0.2 rad/s. VelocityChange adds the full value without the step length.
  switch (mode) {
    case ForceMode::Force: b.applyTorque(t); break;
    case ForceMode::Impulse: b.applyTorqueImpulse(t); break;
    // These two ignore the inertia, as an angular acceleration or velocity change would.
    case ForceMode::Acceleration: b.setAngularVelocity(b.getAngularVelocity() + t * b.getAngularFactor() * world_->lastDt); break;
    case ForceMode::VelocityChange: b.setAngularVelocity(b.getAngularVelocity() + t * b.getAngularFactor()); break;
  }
}

// ---------------- WheelCollider ----------------

WheelCollider::~WheelCollider() {
  if (world_) world_->RemoveWheel(*this);
}

void WheelCollider::OnEnable() { PhysicsWorld::Internal(GetEngine()).AddWheel(*this); }

void WheelCollider::OnDisable() {
  if (world_) world_->RemoveWheel(*this);
}

void WheelCollider::OnDestroy() {
  if (world_) world_->RemoveWheel(*this);
}

namespace {
const btWheelInfo* InfoOf(const physics_detail::WheelEntry* e) {
  // A wheel has Bullet data only once its body has a vehicle and the wheel an index in it. Callers
  // must handle null.
  if (!e || !e->body || !e->body->vehicle || e->index < 0) return nullptr;
  return &e->body->vehicle->getWheelInfo(e->index);
}
}  // namespace

Rigidbody* WheelCollider::AttachedRigidbody() const {
  if (!world_) return nullptr;
  world_->Resolve();
  return entry_ && entry_->body ? entry_->body->rb : nullptr;
}

bool WheelCollider::IsGrounded() const {
  const btWheelInfo* wi = InfoOf(entry_);
  // Reads the state Bullet last left and does not apply pending changes; a wheel without a vehicle
  // is never grounded.
  return wi && wi->m_raycastInfo.m_isInContact;
}

float WheelCollider::Rpm() const {
  const btWheelInfo* wi = InfoOf(entry_);
  if (!wi || !(world_->lastDt > 0)) return 0;
  // Turns the radians of the last step into turns per minute: 0.2 in 0.02 s is 10 rad/s, or about
  // 95.5 rpm. The check above keeps the division off a zero step.
  return wi->m_deltaRotation / world_->lastDt * 60.0f / (2 * std::numbers::pi_v<float>);
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
  const Transform& t = GetTransform();
  const btWheelInfo* wi = InfoOf(entry_);
  // Without a vehicle the wheel is shown at its centre point, unsteered and not spinning.
  if (!wi) {
    position = t.TransformPoint(center);
    rotation = t.Rotation();
    return;
  }
  const btTransform& frame = entry_->body->body->getWorldTransform();
  // A direction is only turned by the basis, while the connection point below goes through the
  // whole transform.
  btVector3 down = frame.getBasis() * wi->m_wheelDirectionCS;
  // The wheel's centre hangs below its connection point by the current suspension length.
  position = ToVec(frame * wi->m_chassisConnectionPointCS + down * wi->m_raycastInfo.m_suspensionLength);
  // Read from the right: spin about the axle, then steering about the upright axis, then the
  // body's rotation. Swapping the first two would make the axle ignore the steering. Steering is
  // already in degrees, the spin is converted.
  rotation = ToQuat(frame.getRotation()) * math::AngleAxis(steerAngle, {0, 1, 0}) *
             math::AngleAxis(wi->m_rotation * math::kRad2Deg, {1, 0, 0});
}

}  // namespace eng
