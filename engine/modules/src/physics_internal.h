#pragma once
// The 3D world's private parts: what each collider, body and wheel is in Bullet, and what
// the contact tracker needs to know of them.
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "contact_tracker.h"
#include "engine/modules/physics.h"

namespace eng::physics_detail {

inline btVector3 Bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion Bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 ToVec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat ToQuat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

extern const unsigned kRayFlags;

// The Bullet shape a collider's description stands for; null for none.
std::unique_ptr<btCollisionShape> BuildShape(const ColliderShape& shape);

// What a Bullet collision object's user index says it stands for.
enum OwnerKind : int { kOwnerNone = 0, kOwnerCollider = 1, kOwnerBody = 2 };

struct BodyEntry;
class Vehicle;
class WheelRaycaster;

struct ColliderEntry {
  Collider* collider = nullptr;
  const Transform* transform = nullptr;  // the collider's own, watched for moves
  bool terrain = false;                  // a terrain collider: static whatever is above it
  uint32_t serial = 0;         // registration order; a re-registered collider is new
  BodyEntry* body = nullptr;   // the body it moves with; null when static
  bool placed = false;         // in Bullet: as its own object or inside its body's shape
  bool pending = false;        // to be placed again in this resolve
  bool check = true;           // its body may have changed: look again at the next resolve
  bool shapeDirty = true;
  bool unusable = false;       // no shape can be made until it changes
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // own object: static colliders and triggers
  uint64_t seenVersion = ~0ull;
  Vec3 seenScale{1};
  btTransform localInBody = btTransform::getIdentity();  // solids: pose in the body's frame
  // Triggers and static colliders are Bullet objects of their own; the solid colliders of
  // a body are children of the body's shape.
  bool OwnObject() const { return body == nullptr || collider->IsTrigger(); }
};

struct WheelEntry {
  WheelCollider* wheel = nullptr;
  const Transform* transform = nullptr;  // the wheel's own, watched for moves
  uint32_t serial = 0;
  BodyEntry* body = nullptr;
  int index = -1;  // in the body's vehicle; -1 while it has none
  uint64_t seenVersion = ~0ull;
  bool check = true;
};

struct BodyEntry {
  Rigidbody* rb = nullptr;
  uint32_t serial = 0;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btCollisionShape> empty;
  std::vector<ColliderEntry*> solids;  // children of the shape, in serial order
  std::vector<WheelEntry*> wheels;
  std::unique_ptr<WheelRaycaster> raycaster;
  std::unique_ptr<Vehicle> vehicle;
  btVector3 comOffset{0, 0, 0};  // the body frame's origin in the object's unscaled frame
  bool dirty = true;             // shape, mass or flags to rebuild
  bool vehicleDirty = true;
  bool inWorld = false;
  uint64_t writtenVersion = ~0ull;
  float dampingDt = -1;  // the step length the damping was worked out for
  int depth = 0;
};

// What the contact tracker needs to know of the 3D world.
struct Contacts3D {
  using Entry = ColliderEntry;
  using Collider = eng::Collider;
  using Collision = eng::Collision;
  using Point = ContactPoint;
  using Extra = Vec3;  // the impulse on side a
  using Vector = Vec3;
  static constexpr bool kReportsStay = true;
  static constexpr const char* kTriggerNames[3] = {"OnTriggerEnter", "OnTriggerStay", "OnTriggerExit"};
  static constexpr const char* kCollisionNames[3] = {"OnCollisionEnter", "OnCollisionStay", "OnCollisionExit"};

  static Vec3 Velocity(const BodyEntry& b) { return ToVec(b.body->getLinearVelocity()); }
  static ContactPoint Flipped(const ContactPoint& c) {
    return {c.point, -c.normal, c.separation, c.otherCollider, c.thisCollider};
  }
  template <class Pair>
  static void Complete(Collision& col, const Pair& p, const Entry&, bool sideA) {
    col.impulse = sideA ? p.extra : -p.extra;
  }
  template <contact_detail::ContactPhase kPhase>
  static void Trigger(Component& c, Collider& o) {
    if constexpr (kPhase == contact_detail::ContactPhase::Enter) c.OnTriggerEnter(o);
    else if constexpr (kPhase == contact_detail::ContactPhase::Stay) c.OnTriggerStay(o);
    else c.OnTriggerExit(o);
  }
  template <contact_detail::ContactPhase kPhase>
  static void Collide(Component& c, const Collision& col) {
    if constexpr (kPhase == contact_detail::ContactPhase::Enter) c.OnCollisionEnter(col);
    else if constexpr (kPhase == contact_detail::ContactPhase::Stay) c.OnCollisionStay(col);
    else c.OnCollisionExit(col);
  }
};

using ContactTracker = contact_detail::ContactTracker<Contacts3D>;

class Dispatcher : public btCollisionDispatcher {
 public:
  Dispatcher(btCollisionConfiguration* config, World* world) : btCollisionDispatcher(config), world_(world) {}
  World* Owner() const { return world_; }

 private:
  World* world_;
};

class PairFilter : public btOverlapFilterCallback {
 public:
  explicit PairFilter(World* world) : world_(world) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;

 private:
  World* world_;
};

// Bullet's world with two of its per-step walks over every collision object cut to the
// objects they can touch. The island's thousands of static colliders sleep from the start
// and nothing wakes them (a static object is never activated unless forced, and only the
// world places objects); every rigid body is a non-static one, its flags changed only while
// it is out of the world. So the bounds to update are those of the rigid bodies and the
// awake objects of our own (triggers riding on bodies), and the kinematic bodies whose state
// to save are among the rigid bodies: the same work as Bullet's walks, in the same order.
//
// Bullet's island bookkeeping walks every collision object twice a step too; for a static or
// kinematic one the two walks only leave its island tag at -1, its companion at -2 and its
// hit fraction at 1, and of those only the solver changes a companion, a kinematic or
// dynamic body's. So the walks visit the rigid bodies and the objects of our own not yet
// left so (new ones, and any that are neither static nor kinematic), in the world's order,
// and count the union-find's indices as Bullet's walks do.
class DynamicsWorld;
class IslandManager : public btSimulationIslandManager {
 public:
  explicit IslandManager(DynamicsWorld& world) : world_(world) {}
  void updateActivationState(btCollisionWorld* colWorld, btDispatcher* dispatcher) override;
  void storeIslandActivationState(btCollisionWorld* colWorld) override;

 private:
  DynamicsWorld& world_;
};

class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                btCollisionConfiguration* config);
  void addCollisionObject(btCollisionObject* o, int group, int mask) override;
  void removeCollisionObject(btCollisionObject* o) override;
  // Bullet's removeRigidBody leaves the world without passing through removeCollisionObject.
  void removeRigidBody(btRigidBody* body) override;
  void updateAabbs() override;
  // The objects the island walks visit this step, in the world's order.
  const std::vector<btCollisionObject*>& IslandWalk();
  // After the second walk: our own objects now left as the walks leave them drop out.
  void SettleIslandWalk();

 protected:
  void saveKinematicState(btScalar dt) override;

 private:
  std::vector<btCollisionObject*> awake_;  // awake when added, not rigid bodies
  std::vector<btCollisionObject*> moving_;
  std::vector<btCollisionObject*> bodies_;     // every rigid body in the world
  std::vector<btCollisionObject*> unsettled_;  // our own objects the island walks still visit
  std::vector<btCollisionObject*> walk_;
  std::unique_ptr<IslandManager> islands_;
};

struct World {
  explicit World(Engine& engine);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // --- registration (components) ---
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void AddBody(Rigidbody& rb);
  void RemoveBody(Rigidbody& rb);
  void AddWheel(WheelCollider& w);
  void RemoveWheel(WheelCollider& w);
  // Applies registrations and changes made since the last resolve; cheap when there are none.
  void Resolve();
  void MarkDirty() { dirty_ = true; }

  // --- stepping ---
  void Step(float dt);
  void Sync(float dt);
  void WriteBack();
  void Gather();

  // --- filtering and lookups ---
  bool HasBody(const btCollisionObject* o) const;
  bool ShouldCollide(const btCollisionObject* x, const btCollisionObject* y) const;
  // The collider a contact or a hit on this object stands for; `child` is the compound
  // child index Bullet reports.
  ColliderEntry* EntryOf(const btCollisionObject* o, int child) const;
  btCollisionObject* ObjectOf(const Collider& c) const;
  static int LayerOf(const SceneObject& o);
  bool CastAccepts(const ColliderEntry& c, LayerMask mask, bool triggers) const;
  // Before the narrow phase: whether the object holds a collider the cast accepts (a body:
  // any of its solids).
  bool CastMayHit(const btCollisionObject* o, LayerMask mask, bool triggers) const;
  // Whether contacts of this side of a pair matter to anyone: its body is dynamic, it is a
  // trigger, or a component of a receiving object has a contact callback. Pairs that matter
  // to neither side skip the narrow phase (checked every step, so a callback added later
  // lets the pair back in at the next one).
  bool ContactsMatter(const btCollisionObject* o) const;
  // Pairs no solver reads (neither side a body of Bullet's: a trigger and a collider or
  // another trigger) are looked at again only when the answer may have changed: with the
  // same shapes, algorithm and contact points as last time, and both sides moved too
  // little since then for the pair to start or stop touching, the last points stand.
  bool StillUnmoved(const btBroadphasePair& pair);
  void RememberUnmoved(const btBroadphasePair& pair);
  // Forgets the pairs not met in this step's narrow phase; once a step.
  void ForgetUnmetPairs();

  void ApplyDamping(BodyEntry& b, float dt);
  void ApplyFactors(BodyEntry& b);
  void RebuildBody(BodyEntry& b);
  void RebuildVehicle(BodyEntry& b);
  void UpdateWheels(BodyEntry& b);
  void TakeOut(BodyEntry& b);
  bool EnsureShape(ColliderEntry& c);
  void PlaceOwnObject(ColliderEntry& c);
  void RemoveOwnObject(ColliderEntry& c);
  void MoveOwnObject(ColliderEntry& c);
  BodyEntry* FindBody(const Transform& t) const;
  btTransform ColliderPose(const ColliderEntry& c) const;
  btTransform BodyFrame(const BodyEntry& b) const;

  Engine& engine;
  std::unique_ptr<btDefaultCollisionConfiguration> config;
  std::unique_ptr<Dispatcher> dispatcher;
  std::unique_ptr<btDbvtBroadphase> broadphase;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
  std::unique_ptr<btDiscreteDynamicsWorld> dynamics;
  std::unique_ptr<PairFilter> filter;

  std::vector<std::unique_ptr<ColliderEntry>> colliders;
  std::vector<std::unique_ptr<BodyEntry>> bodies;
  std::vector<std::unique_ptr<WheelEntry>> wheels;
  uint32_t nextSerial = 1;
  uint32_t layerMasks[kLayerCount];
  std::vector<std::pair<Ref<Collider>, Ref<Collider>>> ignored;
  float lastDt = 0.02f;

  ContactTracker contacts;
  std::vector<BodyEntry*> order;  // write-back order, parents first

 private:
  // What Sync looks at: the transforms moved since the last step (the engine queues those
  // of every collider and wheel) and, after anything began being destroyed, everything.
  std::vector<Ref<Transform>> moved_;
  struct Watched {
    std::vector<ColliderEntry*> colliders;
    std::vector<WheelEntry*> wheels;
  };
  std::unordered_map<const Transform*, Watched> watched_;  // by the transform they sit on
  std::vector<ColliderEntry*> movedColliders_;
  std::vector<WheelEntry*> movedWheels_;
  template <class E>
  void Unwatch(E* e);
  uint64_t seenDestroyCount_ = 0;
  uint64_t seenReparentCount_ = ~0ull;
  bool destroyScan_ = true;  // something registered while being destroyed
  bool dirty_ = false;
  bool bodiesChanged_ = false;  // every collider's body must be looked up again
  struct StillPair {
    const btCollisionObject *a, *b;
    const btCollisionShape *shapeA, *shapeB;
    float reachA, reachB;  // each shape's farthest point from its object's origin
    btTransform at, bt;    // the poses the narrow phase last saw
    const btPersistentManifold* manifold;
    int points;
    float nearest;  // the nearest point's distance then
    uint64_t step;  // the narrow phase that last met it
  };
  std::unordered_map<const btCollisionAlgorithm*, StillPair> stillPairs_;  // by the pair's algorithm
  uint64_t narrowStep_ = 0;
  btManifoldArray manifolds_;  // scratch for OnlyManifold
  const btPersistentManifold* OnlyManifold(const btBroadphasePair& pair);
};

// Bullet's raycast vehicle with our tyre model: grip from each wheel's forward and sideways
// friction curves, motor and brake torques as forces at the contact.
class Vehicle : public btRaycastVehicle {
 public:
  struct Grip {
    float forward = 1, forwardSliding = 0.5f, side = 1, sideSliding = 0.75f;
  };
  Vehicle(const btVehicleTuning& tuning, btRigidBody* chassis, btVehicleRaycaster* raycaster)
      : btRaycastVehicle(tuning, chassis, raycaster) {}
  void updateFriction(btScalar dt) override;
  std::vector<Grip> grip;  // per wheel

 private:
  std::vector<btVector3> forward_, axle_;
  std::vector<btScalar> forwardImpulse_, sideImpulse_;
};

// Wheel rays see what the car's body would collide with, never the car itself or triggers.
class WheelRaycaster : public btVehicleRaycaster {
 public:
  WheelRaycaster(World& world, BodyEntry& body) : world_(world), body_(body) {}
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

 private:
  World& world_;
  BodyEntry& body_;
};

}  // namespace eng::physics_detail
