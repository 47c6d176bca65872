#pragma once
// 2D physics on Box2D, in the plane of world x and y.
//
// The 2D world is an engine module made on first use (PhysicsWorld2D::Of(engine)), stepped
// with the fixed physics step after the physics-step hooks, on the 3D world's rules:
// - A collider belongs to the nearest active Rigidbody2D at or above its object, otherwise it
//   is static. A dynamic body owns its pose: after each step its x, y and its rotation about
//   z go to its transform, parents first. A kinematic body follows its transform (moved by
//   velocity, so what it meets feels it); a transform set by code moves its body.
// - After each step, a pair of colliders that began touching gets OnCollisionEnter2D (or
//   OnTriggerEnter2D when either is a trigger) and one that stopped the exit callback, on the
//   collider's object and, when it differs, its body's object: every component in component
//   order, disabled ones included, each inside the engine's catch. Pairs are reported in the
//   order they first touched; the first-registered collider's side hears first.
// - A collider switched off, deactivated or destroyed ends its contacts silently.
// - Box2D reports contacts only where a dynamic body takes part.
// - Mass: 1 unless the body uses the automatic mass, then density x area of its colliders.
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "engine/engine.h"
#include "engine/object.h"

namespace eng {

class Rigidbody2D;
namespace physics2d_detail {
struct World;
struct ColliderEntry;
struct BodyEntry;
}  // namespace physics2d_detail

enum class RigidbodyType2D { Dynamic, Kinematic, Static };
enum class CollisionDetectionMode2D { Discrete, Continuous };
enum class ForceMode2D { Force, Impulse };

struct ContactPoint2D {
  Vec2 point{0};
  Vec2 normal{0};  // out of the other collider, towards this one
};

// A 2D collision as its receiver sees it. The pointers are good for the callback only.
struct Collision2D {
  Collider2D* collider = nullptr;       // the other collider
  Collider2D* otherCollider = nullptr;  // the receiver's own collider
  Rigidbody2D* rigidbody = nullptr;     // the other collider's body, if any
  SceneObject* object = nullptr;        // the other body's object, else the other collider's
  Vec2 relativeVelocity{0};             // the other's velocity minus the receiver's
  std::vector<ContactPoint2D> contacts;  // empty in exit callbacks
};

// Where a collider's shapes go on its Box2D body, worked out by the world.
struct ShapePlacement2D {
  Vec2 position{0};  // the collider object's origin in the body's frame
  float angle = 0;   // radians, in the body's frame
  Vec2 scale{1};     // the collider object's absolute scale in x and y
};

// One of a collider's shapes, in its body's frame, for the world to build.
struct BoxShape2D {
  Vec2 halfExtents{0.5f};
  Vec2 center{0};
  float angle = 0;  // radians
};
// A thin two-sided segment.
struct EdgeShape2D {
  Vec2 a{0}, b{0};
};
struct CircleShape2D {
  Vec2 center{0};
  float radius = 0;
};
using ColliderShape2D = std::variant<BoxShape2D, EdgeShape2D, CircleShape2D>;

class Collider2D : public Component {
 public:
  ~Collider2D() override;
  bool IsTrigger() const { return trigger_; }
  void SetTrigger(bool trigger);
  Vec2 Offset() const { return offset_; }
  void SetOffset(Vec2 offset);
  float Density() const { return density_; }
  void SetDensity(float density);
  float Friction() const { return friction_; }
  void SetFriction(float friction);
  Rigidbody2D* AttachedRigidbody() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // For the world: this collider's shapes where it sits on its body; none while it has no shape.
  virtual std::vector<ColliderShape2D> Shapes(const ShapePlacement2D& at) const = 0;

 protected:
  void ShapeChanged();

 private:
  friend struct physics2d_detail::World;
  bool trigger_ = false;
  Vec2 offset_{0};
  float density_ = 1, friction_ = 0.4f;
  physics2d_detail::World* world_ = nullptr;
  physics2d_detail::ColliderEntry* entry_ = nullptr;
};

class BoxCollider2D : public Collider2D {
 public:
  Vec2 Size() const { return size_; }
  void SetSize(Vec2 size);
  std::vector<ColliderShape2D> Shapes(const ShapePlacement2D& at) const override;

 private:
  Vec2 size_{1};
};

// A line through its points (the object's local x, y). With an edge radius above 0 it is
// rounded to that radius and has an area, so it carries mass; with 0 it is a thin two-sided
// edge. Points closer than a hundredth of a millimetre to the previous one are skipped.
class EdgeCollider2D : public Collider2D {
 public:
  const std::vector<Vec2>& Points() const { return points_; }
  void SetPoints(std::vector<Vec2> points);  // fewer than 2 usable points: no shape
  float EdgeRadius() const { return edgeRadius_; }
  void SetEdgeRadius(float radius);
  std::vector<ColliderShape2D> Shapes(const ShapePlacement2D& at) const override;

 private:
  std::vector<Vec2> points_{{-0.5f, 0}, {0.5f, 0}};
  float edgeRadius_ = 0;
};

class Rigidbody2D : public Component {
 public:
  ~Rigidbody2D() override;
  RigidbodyType2D BodyType() const { return type_; }
  void SetBodyType(RigidbodyType2D type);
  float Mass() const;  // the automatic mass when that is in use
  void SetMass(float mass);  // above 0
  bool UseAutoMass() const { return autoMass_; }
  void SetUseAutoMass(bool use);
  float GravityScale() const { return gravityScale_; }
  void SetGravityScale(float scale);
  CollisionDetectionMode2D CollisionDetection() const { return detection_; }
  void SetCollisionDetection(CollisionDetectionMode2D mode);

  Vec2 Velocity() const;
  void SetVelocity(Vec2 v);
  float AngularVelocity() const;  // degrees per second
  void SetAngularVelocity(float degreesPerSecond);
  Vec2 Position() const;  // the transform's x and y
  float Rotation() const;  // degrees about z
  void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend struct physics2d_detail::World;
  RigidbodyType2D type_ = RigidbodyType2D::Dynamic;
  float mass_ = 1, gravityScale_ = 1;
  bool autoMass_ = false;
  CollisionDetectionMode2D detection_ = CollisionDetectionMode2D::Discrete;
  Vec2 velocity_{0};
  float angularVelocity_ = 0;
  physics2d_detail::World* world_ = nullptr;
  physics2d_detail::BodyEntry* entry_ = nullptr;
};

class PhysicsWorld2D : public EngineModule {
 public:
  explicit PhysicsWorld2D(Engine& engine);
  ~PhysicsWorld2D() override;
  static PhysicsWorld2D& Of(Engine& engine);

  Vec2 Gravity() const;
  void SetGravity(Vec2 g);
  int BodyCount() const;
  int ColliderCount() const;

  void PhysicsStep(float dt) override;
  void BeforeRemove(SceneObject& object) override;

 private:
  friend class Collider2D;
  friend class Rigidbody2D;
  static physics2d_detail::World& Internal(Engine& engine) { return *Of(engine).world_; }
  std::unique_ptr<physics2d_detail::World> world_;
};

}  // namespace eng
