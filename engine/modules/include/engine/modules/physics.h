#pragma once
// 3D physics on Bullet: rigid bodies, colliders, wheel colliders, contacts and casts.
//
// THE WORLD is an engine module made on first use: PhysicsWorld::Of(engine) returns it and
// adds it when it is missing; colliders, bodies and wheels call it themselves when they
// become active. Content may call it at start-up to set gravity or the layer matrix.
//
// ONE PHYSICS STEP (engine.h, frame step 3, after the components' physics-step hooks):
//  1. Sync. Colliders, bodies and wheels added, removed, enabled or disabled since the last
//     step are resolved: a collider belongs to the nearest active Rigidbody on its own object
//     or above it, otherwise it is static. Kinematic bodies are moved to their transforms
//     (Bullet infers their velocity from the move, so what they push feels it). A dynamic
//     body whose transform was set by code since the last step is moved there and keeps its
//     velocity. Static colliders and triggers follow their transforms.
//  2. Each car's wheels act (suspension, grip, motor, brake, steering as set on its wheel
//     colliders), then Bullet simulates one step of the fixed step length.
//  3. Write-back: each dynamic body's world pose goes to its transform, parents first, so a
//     parent's write never drags a dynamic child: a dynamic body owns its world pose.
//  4. Contacts: each pair of colliders that touches now and did not before gets an enter
//     callback, one that still touches a stay callback, one that stopped an exit callback;
//     trigger pairs get the trigger callbacks, the others the collision callbacks. Pairs
//     are reported in the order in which they first touched; for each pair the objects of
//     the first-registered collider hear first. Receivers are the collider's object and,
//     when it differs, the object of the collider's Rigidbody; on each, every component in
//     component order, disabled ones included (not those being destroyed), each inside the
//     engine's catch.
//
// RULES
// - Contacts are reported for any pair in which at least one side has a Rigidbody, kinematic
//   ones included: a kinematic body touching a static collider is reported. Two static
//   colliders never touch.
// - A collider switched off, deactivated or destroyed while touching ends its contacts
//   silently: no exit. Switched back on while something touches it, it reports an enter.
// - Filtering: 32 layers (the object's layer, 0..31; anything else counts as 0) and a
//   32x32 collision matrix; and pairs of colliders ignored by IgnoreCollision. A body's
//   colliders are filtered as one, by the layer of the body's object; casts filter each
//   collider by its own object's layer. A body never collides with itself, so its triggers
//   never report its own colliders.
// - Drag: v <- v / (1 + drag * dt) each step, angular drag likewise.
// - Centre of mass: by default the volume-weighted centre of the body's solid colliders;
//   SetCenterOfMass fixes it (object-local, as InverseTransformPoint gives it).
// - Re-parenting an object that carries a body keeps the body, its velocity and its
//   colliders; colliders whose nearest body changed move to it in the next sync.
// - Settings that change a body's or a collider's shape or mass apply at the next step, cast,
//   force or query of the body, whichever comes first; velocities apply at once.
// - Casts see the world as of the last step, plus colliders added since.
// - Bodies never sleep.
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "engine/engine.h"
#include "engine/modules/geometry.h"
#include "engine/object.h"

namespace eng {

class PhysicsWorld;
class Rigidbody;
class WheelCollider;
namespace physics_detail {
struct World;
struct ColliderEntry;
struct BodyEntry;
struct WheelEntry;
}  // namespace physics_detail

using LayerMask = uint32_t;
constexpr LayerMask kAllLayers = 0xFFFFFFFFu;
constexpr int kLayerCount = 32;
constexpr LayerMask LayerBit(int layer) { return layer >= 0 && layer < kLayerCount ? 1u << layer : 0u; }
// Casts reach at most this far, whatever distance is asked for.
constexpr float kMaxCastDistance = 10000.0f;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };
enum class QueryTriggers { Ignore, Collide };

struct ContactPoint {
  Vec3 point{0};
  Vec3 normal{0};        // out of the other collider, towards this one
  float separation = 0;  // negative while penetrating
  Collider* thisCollider = nullptr;
  Collider* otherCollider = nullptr;
};

// A collision as its receiver sees it. The pointers are good for the callback only.
struct Collision {
  Collider* collider = nullptr;      // the other collider
  Rigidbody* rigidbody = nullptr;    // the other collider's body, if any
  SceneObject* object = nullptr;     // the other body's object, else the other collider's
  Vec3 relativeVelocity{0};          // the other's velocity minus the receiver's
  Vec3 impulse{0};                   // total impulse of the step's contacts, on the receiver
  std::vector<ContactPoint> contacts;  // empty in exit callbacks
  int ContactCount() const { return static_cast<int>(contacts.size()); }
  // Throws std::out_of_range for a bad index (the hook's catch logs it).
  const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

struct RaycastHit {
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;
  Collider* collider = nullptr;
  Rigidbody* GetRigidbody() const;
  Transform* GetTransform() const;
};

// --- colliders ---

// What a collider's shape is, for the world to build. Sizes are at the collider's absolute
// scale, in the collider's own frame with its centre at the origin.
struct BoxShape {
  Vec3 halfExtents{0.5f};
};
struct SphereShape {
  float radius = 0.5f;
};
// Caps of `radius` whose centres lie `straight` apart along the local axis `axis` (0, 1, 2).
struct CapsuleShape {
  float radius = 0.5f;
  float straight = 1;
  int axis = 1;
};
// The heights as they are; the world lays the grid out over the field's size.
struct HeightFieldShape {
  std::shared_ptr<const HeightField> field;
};
// monostate: no shape can be made (a terrain without heights).
using ColliderShape = std::variant<std::monostate, BoxShape, SphereShape, CapsuleShape, HeightFieldShape>;

class Collider : public Component {
 public:
  ~Collider() override;
  bool IsTrigger() const { return trigger_; }
  void SetTrigger(bool trigger);
  Vec3 Center() const { return center_; }  // in the object's local space
  void SetCenter(Vec3 center);
  // The body this collider moves with: the nearest active Rigidbody at or above its object.
  Rigidbody* AttachedRigidbody() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // For the world: the shape at the given (absolute) scale, and its volume.
  virtual ColliderShape Shape(Vec3 scale) const = 0;
  virtual float Volume(Vec3 scale) const = 0;

 protected:
  // Rebuilds the shape in the next sync.
  void ShapeChanged();

 private:
  friend class PhysicsWorld;
  friend struct physics_detail::World;
  bool trigger_ = false;
  Vec3 center_{0};
  physics_detail::World* world_ = nullptr;
  physics_detail::ColliderEntry* entry_ = nullptr;
};

class BoxCollider : public Collider {
 public:
  Vec3 Size() const { return size_; }
  void SetSize(Vec3 size);
  ColliderShape Shape(Vec3 scale) const override;
  float Volume(Vec3 scale) const override;

 private:
  Vec3 size_{1};
};

class SphereCollider : public Collider {
 public:
  float Radius() const { return radius_; }
  void SetRadius(float radius);
  ColliderShape Shape(Vec3 scale) const override;
  float Volume(Vec3 scale) const override;

 private:
  float radius_ = 0.5f;
};

// Height includes both caps; direction 0, 1, 2 is the local x, y, z axis.
class CapsuleCollider : public Collider {
 public:
  float Radius() const { return radius_; }
  void SetRadius(float radius);
  float Height() const { return height_; }
  void SetHeight(float height);
  int Direction() const { return direction_; }
  void SetDirection(int axis);
  ColliderShape Shape(Vec3 scale) const override;
  float Volume(Vec3 scale) const override;

 private:
  float radius_ = 0.5f, height_ = 2.0f;
  int direction_ = 1;
};

// The island's ground: a height field from the object's origin over (size.x, size.z). The
// object's rotation and scale are ignored. Always static, never part of a body.
class TerrainCollider : public Collider {
 public:
  const std::shared_ptr<const HeightField>& HeightData() const { return field_; }
  // An invalid field is refused with an error logged.
  void SetHeightField(std::shared_ptr<const HeightField> field);
  ColliderShape Shape(Vec3 scale) const override;
  float Volume(Vec3 scale) const override { return 0; }

 private:
  std::shared_ptr<const HeightField> field_;
};

// --- rigid bodies ---

enum RigidbodyConstraints : uint32_t {
  kFreezeNone = 0,
  kFreezePositionX = 1u << 1,
  kFreezePositionY = 1u << 2,
  kFreezePositionZ = 1u << 3,
  kFreezeRotationX = 1u << 4,
  kFreezeRotationY = 1u << 5,
  kFreezeRotationZ = 1u << 6,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

// A body in the world while it is active and enabled. Freezes are about world axes.
class Rigidbody : public Component {
 public:
  ~Rigidbody() override;
  float Mass() const { return mass_; }
  void SetMass(float mass);  // above 0; anything else is refused with a warning
  float Drag() const { return drag_; }
  void SetDrag(float drag);  // 0 or more
  float AngularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  bool IsKinematic() const { return kinematic_; }
  // Becoming dynamic starts from rest.
  void SetKinematic(bool kinematic);
  bool UseGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  uint32_t Constraints() const { return constraints_; }
  void SetConstraints(uint32_t constraints);
  void SetFreezeRotation(bool freeze);

  // Object-local; see the rule in the header comment.
  Vec3 CenterOfMass() const;
  void SetCenterOfMass(Vec3 local);
  void ResetCenterOfMass();
  Vec3 WorldCenterOfMass() const;

  Vec3 Velocity() const;  // kinematic: the velocity inferred from its last move
  void SetVelocity(Vec3 v);  // no effect on a kinematic body
  Vec3 AngularVelocity() const;  // radians per second, world axes
  void SetAngularVelocity(Vec3 w);
  Vec3 GetPointVelocity(Vec3 worldPoint) const;

  Vec3 Position() const;
  Quat Rotation() const;
  // For drawing: a dynamic body's world pose between its last two physics steps at the
  // engine's interpolation fraction (the render seam of engine.h). The transform's own pose
  // for a kinematic body, a body out of the world, and one moved by code since its last step.
  Vec3 InterpolatedPosition() const;
  Quat InterpolatedRotation() const;
  void MovePosition(Vec3 p);  // sets the transform; the next sync moves the body
  void MoveRotation(Quat q);

  // Force and Acceleration act during the next step; Impulse and VelocityChange at once.
  void AddForce(Vec3 force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(Vec3 force, Vec3 worldPosition, ForceMode mode = ForceMode::Force);
  void AddTorque(Vec3 torque, ForceMode mode = ForceMode::Force);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend struct physics_detail::World;
  float mass_ = 1, drag_ = 0, angularDrag_ = 0.05f;
  bool kinematic_ = false, useGravity_ = true;
  uint32_t constraints_ = kFreezeNone;
  bool comSet_ = false;
  Vec3 com_{0};
  Vec3 velocity_{0}, angularVelocity_{0};  // kept while the body is out of the world
  // The world pose before and after the last write-back, and the pose version it left.
  Vec3 fromPosition_{0}, toPosition_{0};
  Quat fromRotation_{1, 0, 0, 0}, toRotation_{1, 0, 0, 0};
  uint64_t interpolatedVersion_ = ~0ull;
  bool Interpolates() const;
  physics_detail::World* world_ = nullptr;
  physics_detail::BodyEntry* entry_ = nullptr;
};

// --- wheels ---

struct JointSpring {
  float spring = 35000;  // newtons per metre of compression
  float damper = 4500;   // newtons per metre per second
};

// The wheel's grip: peak (extremumValue) until the tyre slides, then asymptoteValue, each
// times stiffness and the wheel's load. The slip values are kept for content; the curve
// between them is not modelled.
struct WheelFrictionCurve {
  float extremumSlip = 0.4f, extremumValue = 1, asymptoteSlip = 0.8f, asymptoteValue = 0.5f, stiffness = 1;
};

// A wheel of the nearest Rigidbody above it, on Bullet's raycast vehicle. The suspension
// hangs from `center` along the body's down axis; the spring is relaxed at full extension,
// suspensionDistance below the centre. Settings are read every physics step.
class WheelCollider : public Component {
 public:
  ~WheelCollider() override;
  float radius = 0.5f;
  float suspensionDistance = 0.3f;
  JointSpring suspensionSpring;
  Vec3 center{0};
  float motorTorque = 0;  // newton metres; positive drives forward
  float brakeTorque = 0;  // newton metres
  float steerAngle = 0;   // degrees; positive turns right
  WheelFrictionCurve forwardFriction;
  WheelFrictionCurve sidewaysFriction{0.2f, 1, 0.5f, 0.75f, 1};

  Rigidbody* AttachedRigidbody() const;
  bool IsGrounded() const;
  float Rpm() const;
  // Where the wheel is drawn: on its suspension, steered and spun. The collider's own pose
  // when it belongs to no body.
  void GetWorldPose(Vec3& position, Quat& rotation) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend struct physics_detail::World;
  physics_detail::World* world_ = nullptr;
  physics_detail::WheelEntry* entry_ = nullptr;
};

// --- the world ---

class PhysicsWorld : public EngineModule {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld() override;
  static PhysicsWorld& Of(Engine& engine);

  Vec3 Gravity() const;
  void SetGravity(Vec3 g);

  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  bool GetIgnoreLayerCollision(int a, int b) const;
  void IgnoreCollision(const Collider& a, const Collider& b, bool ignore = true);
  bool GetIgnoreCollision(const Collider& a, const Collider& b) const;

  // The nearest hit along the ray within maxDistance, on colliders whose layer is in the
  // mask. A zero or non-finite direction hits nothing.
  bool Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance = kMaxCastDistance,
               LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Ignore);
  bool Raycast(Vec3 origin, Vec3 direction, float maxDistance = kMaxCastDistance, LayerMask mask = kAllLayers,
               QueryTriggers triggers = QueryTriggers::Ignore);
  bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kMaxCastDistance, LayerMask mask = kAllLayers,
               QueryTriggers triggers = QueryTriggers::Ignore);
  // A sphere swept along the ray; colliders it overlaps at the start are not reported.
  bool SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance = kMaxCastDistance,
                  LayerMask mask = kAllLayers, QueryTriggers triggers = QueryTriggers::Ignore);

  int BodyCount() const;
  int ColliderCount() const;

  void PhysicsStep(float dt) override;
  void BeforeRemove(SceneObject& object) override;

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class WheelCollider;
  static physics_detail::World& Internal(Engine& engine) { return *Of(engine).world_; }
  std::unique_ptr<physics_detail::World> world_;
};

}  // namespace eng
