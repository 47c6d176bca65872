// The 3D world: registration, the step (sync, simulate, write back, contacts) and casts.
#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "grid_broadphase.h"
#include "physics_internal.h"

namespace eng {
namespace physics_detail {

// Bullet's default ray test against convex shapes is approximate: on a large box it misses
// the surface by a tenth of a unit. The GJK test is exact.
const unsigned kRayFlags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;

namespace {

// A pair counts as touching while any of its points is closer than this.
constexpr float kContactOffset = 0.01f;
// How much nearer than its nearest point a pair left unlooked-at must stay to the contact
// offset's line: room for the narrow phase's own error.
constexpr float kStillSlack = 0.002f;

// Pairs whose contact points and algorithms Bullet keeps in its pools (more take the heap):
// a match touches a few dozen at a time, far from Bullet's default of 4,096, which holds
// megabytes from the start.
constexpr int kPooledContactPairs = 256;

bool ListensToContacts(const SceneObject& o) { return (o.LiveHooks() & kHookContact) != 0; }

// The origin must lie within 1e-5 units of zero (1e-10 squared). The rotation's w is the cosine of
// half its angle, so 1e-6 off 1 lets through a turn of about 0.16 degrees. The inner abs is there
// because q and -q are the same rotation: w near -1 is no turn either. RebuildBody uses this to
// decide whether a lone collider can serve as the body's shape without a compound.
bool IsIdentity(const btTransform& t) {
  return t.getOrigin().length2() < 1e-10f && std::abs(std::abs(t.getRotation().w()) - 1) < 1e-6f;
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Erasing frees the entry, so raw pointers to it in a body's solids or wheels, in watched_ and in
// the write-back order must be gone before this is called. P is deduced apart from T, so a null or
// const pointer also fits.
template <class T, class P>
void EraseEntry(std::vector<std::unique_ptr<T>>& list, P* p) {
  std::erase_if(list, [p](const std::unique_ptr<T>& e) { return e.get() == p; });
}

// Bullet calls this for each overlapping pair of the broadphase. A pair leaves in one of three
// ways: dropped with its algorithm, left standing with last step's points, or run through the
// narrow phase and then remembered. RememberUnmoved has to come after the default callback,
// because that is what creates the algorithm and fills the manifold it reads.
void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
  auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  World* world = static_cast<Dispatcher&>(d).Owner();
  // Whether anyone wants the pair's contacts is asked first: most pairs (a character's
  // kinematic capsule against the scenery round it) answer no, and need no filtering.
  if (!(world->ContactsMatter(a) || world->ContactsMatter(b)) || !world->ShouldCollide(a, b)) {
    // Filtered now, or of no interest now, perhaps not before: its old contact points must
    // not linger.
    if (pair.m_algorithm) {
      // The algorithm lives in memory the dispatcher hands out, so it is destroyed in place and
      // the memory given back instead of deleted. Its destructor releases the manifold it owns, so
      // Gather no longer meets the pair. The null pointer lets the default callback make a fresh
      // algorithm should the pair pass again.
      pair.m_algorithm->~btCollisionAlgorithm();
      d.freeCollisionAlgorithm(pair.m_algorithm);
      pair.m_algorithm = nullptr;
    }
    return;
  }
  // Returning here leaves the manifold as it was, and Gather reads its old points as this step's
  // contacts.
  if (world->StillUnmoved(pair)) return;
  btCollisionDispatcher::defaultNearCallback(pair, d, info);
  world->RememberUnmoved(pair);
}

// How far any point of a shape can have gone between two poses of its object: the origin's
// move and the turn's at the shape's farthest reach (`reach` from the object's origin).
float MotionBound(const btTransform& was, const btTransform& now, float reach) {
  // Summing the squared change of the three basis rows gives a norm that is never less than how
  // far the turn moves a point at distance 1. A quarter turn gives 2 times the reach, while the
  // farthest point's real path end to end is about 1.41 times it. The bound errs on the large
  // side, which costs a needless look but never misses a touch.
  float turned = 0;
  for (int r = 0; r < 3; ++r) turned += (now.getBasis()[r] - was.getBasis()[r]).length2();
  return (now.getOrigin() - was.getOrigin()).length() + std::sqrt(turned) * reach;
}

// The bounding sphere need not be centred on the object's origin, so the offset counts too: a
// sphere centred 1 unit away with radius 2 reaches 3 units.
float Reach(const btCollisionShape& shape) {
  btVector3 centre;
  btScalar radius;
  shape.getBoundingSphere(centre, radius);
  return centre.length() + radius;
}

}  // namespace

DynamicsWorld::DynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                             btCollisionConfiguration* config)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), islands_(std::make_unique<IslandManager>(*this)) {
  // Bullet's own island manager, made and owned by the base, gives way to ours.
  if (m_ownsIslandManager) {
    // The base class built its manager in aligned memory, so it is taken down the same way:
    // destructor by hand, then btAlignedFree.
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
  }
  // With the flag cleared the base destructor leaves the pointer alone. That matters because
  // islands_, a member of this class, is already destroyed by the time the base destructor runs.
  m_islandManager = islands_.get();
  m_ownsIslandManager = false;
}

// Bullet's addRigidBody comes through this virtual too, so rigid bodies land in bodies_ by the
// same door. What is put in unsettled_ gets at least one pass of the island walks.
void DynamicsWorld::addCollisionObject(btCollisionObject* o, int group, int mask) {
  btDiscreteDynamicsWorld::addCollisionObject(o, group, mask);
  if (btRigidBody::upcast(o)) {
    bodies_.push_back(o);
  } else {
    unsettled_.push_back(o);
    // The activation state is read once, here. An object must therefore have its state forced
    // before it is added, as PlaceOwnObject does; one put to sleep or woken later would stay in
    // the wrong list.
    if (o->getActivationState() != ISLAND_SLEEPING) awake_.push_back(o);
  }
}

// The lists hold raw pointers and callers may free the object straight after, as RemoveOwnObject
// does, so it leaves all three before the base lets go of it.
void DynamicsWorld::removeCollisionObject(btCollisionObject* o) {
  std::erase(awake_, o);
  std::erase(bodies_, o);
  std::erase(unsettled_, o);
  btDiscreteDynamicsWorld::removeCollisionObject(o);
}

void DynamicsWorld::removeRigidBody(btRigidBody* body) {
  std::erase(bodies_, body);
  btDiscreteDynamicsWorld::removeRigidBody(body);
}

// Called twice a step, and both calls must give the same order, because the second walk finds each
// object's union-find element by counting again. Sorting by world index ensures that, and
// unsettled_ shrinks only after the second walk.
const std::vector<btCollisionObject*>& DynamicsWorld::IslandWalk() {
  walk_.assign(bodies_.begin(), bodies_.end());
  walk_.insert(walk_.end(), unsettled_.begin(), unsettled_.end());
  std::sort(walk_.begin(), walk_.end(),
            [](const btCollisionObject* x, const btCollisionObject* y) { return x->getWorldArrayIndex() < y->getWorldArrayIndex(); });
  return walk_;
}

// PlaceOwnObject marks its objects static, so each is walked in its first step and then dropped. A
// non-static object that is not a rigid body would stay on the list for as long as it is in the
// world.
void DynamicsWorld::SettleIslandWalk() {
  std::erase_if(unsettled_, [](const btCollisionObject* o) { return o->isStaticOrKinematicObject(); });
}

// Only objects that are neither static nor kinematic get a number. With a static, a dynamic, a
// kinematic and another dynamic object in that order, the two dynamic ones get tags 0 and 1 and
// the union-find starts with two elements, which findUnions then joins where overlapping pairs
// link them.
void IslandManager::updateActivationState(btCollisionWorld*, btDispatcher* dispatcher) {
  int index = 0;
  for (btCollisionObject* o : world_.IslandWalk()) {
    if (!o->isStaticOrKinematicObject()) o->setIslandTag(index++);
    o->setCompanionId(-1);
    o->setHitFraction(btScalar(1.));
  }
  initUnionFind(index);
  findUnions(dispatcher, &world_);
}

// Runs after the unions are made. The counter must advance exactly as in updateActivationState, so
// that element `index` belongs to the object at hand.
void IslandManager::storeIslandActivationState(btCollisionWorld*) {
  int index = 0;
  for (btCollisionObject* o : world_.IslandWalk()) {
    if (!o->isStaticOrKinematicObject()) {
      o->setIslandTag(getUnionFind().find(index));
      // Once the sets are joined, Bullet's island building reads m_sz as the object's place in the
      // world's array. The walk skips settled objects, so neither `index` nor the position in the
      // walk would do: the object's own world index is stored.
      getUnionFind().getElement(index).m_sz = o->getWorldArrayIndex();
      o->setCompanionId(-1);
      ++index;
    } else {
      o->setIslandTag(-1);
      o->setCompanionId(-2);
    }
  }
  world_.SettleIslandWalk();
}

void DynamicsWorld::updateAabbs() {
  // The World constructor turns this flag off, so the short walk below is the usual path; Bullet's
  // full walk is kept for when someone turns it on.
  if (m_forceUpdateAllAabbs) {
    btDiscreteDynamicsWorld::updateAabbs();
    return;
  }
  // awake_ never holds rigid bodies, so joining the two lists cannot list an object twice.
  // Sleeping static colliders are in neither, which is why MoveOwnObject updates their bounds
  // itself.
  moving_.assign(awake_.begin(), awake_.end());
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) moving_.push_back(m_nonStaticRigidBodies[i]);
  // In the order of the world's list, as Bullet's walk meets them.
  std::sort(moving_.begin(), moving_.end(),
            [](const btCollisionObject* x, const btCollisionObject* y) { return x->getWorldArrayIndex() < y->getWorldArrayIndex(); });
  for (btCollisionObject* o : moving_)
    if (o->isActive()) updateSingleAabb(o);
}

// For a kinematic body Bullet works out velocity from the interpolation transform to the current
// one over dt, then makes them equal. Sync leaves the interpolation transform of a moved kinematic
// body alone for this purpose.
void DynamicsWorld::saveKinematicState(btScalar dt) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->getActivationState() != ISLAND_SLEEPING && body->isKinematicObject()) body->saveKinematicState(dt);
  }
}

// Two colliders without a body never become a pair, which keeps static scenery from pairing with
// itself. The answer is taken when an overlap begins and then stands, so rules that can change
// later, such as layers and ignored pairs, are left to ShouldCollide in the narrow phase.
bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
  auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
  return world_->HasBody(a) || world_->HasBody(b);
}

// ---------------- construction ----------------

World::World(Engine& e) : engine(e), contacts(e) {
  // The parts are built in the order they depend on each other. The members are declared in that
  // order too, so destruction, which runs backwards, takes dynamics down before the solver,
  // broadphase, dispatcher and configuration it points at.
  btDefaultCollisionConstructionInfo pools;
  pools.m_defaultMaxPersistentManifoldPoolSize = kPooledContactPairs;
  pools.m_defaultMaxCollisionAlgorithmPoolSize = kPooledContactPairs;
  config = std::make_unique<btDefaultCollisionConfiguration>(pools);
  dispatcher = std::make_unique<Dispatcher>(config.get(), this);
  dispatcher->setNearCallback(NearCallback);
  broadphase = std::make_unique<GridBroadphase>();
  solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  dynamics = std::make_unique<DynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
  dynamics->setGravity(btVector3(0, -9.81f, 0));
  dynamics->setForceUpdateAllAabbs(false);
  filter = std::make_unique<PairFilter>(this);
  dynamics->getPairCache()->setOverlapFilterCallback(filter.get());
  // Each layer starts out meeting every layer; IgnoreLayerCollision clears bits from here.
  std::fill(std::begin(layerMasks), std::end(layerMasks), kAllLayers);
  lastDt = e.FixedDeltaTime();
}

// Objects leave Bullet while dynamics is still alive, and components, which may outlive the world,
// lose their back pointers so that a later removal has nothing to follow. Bodies are cleared
// before colliders because a body's compound points at shapes the collider entries own.
World::~World() {
  for (auto& b : bodies) {
    if (b->inWorld) dynamics->removeRigidBody(b->body.get());
    b->rb->entry_ = nullptr;
    b->rb->world_ = nullptr;
  }
  for (auto& c : colliders) {
    if (c->object && c->placed) dynamics->removeCollisionObject(c->object.get());
    c->collider->entry_ = nullptr;
    c->collider->world_ = nullptr;
  }
  for (auto& w : wheels) {
    w->wheel->entry_ = nullptr;
    w->wheel->world_ = nullptr;
  }
  bodies.clear();
  colliders.clear();
  wheels.clear();
}

// ---------------- registration ----------------

void World::AddCollider(Collider& c) {
  // A collider already registered is left as it is. Registration only makes the entry and marks
  // the world dirty; the shape and the Bullet object come in Resolve, so several components added
  // together are worked through once.
  if (c.entry_) return;
  auto e = std::make_unique<ColliderEntry>();
  e->collider = &c;
  e->terrain = dynamic_cast<TerrainCollider*>(&c) != nullptr;
  e->serial = nextSerial++;
  c.entry_ = e.get();
  c.world_ = this;
  // The entry keeps the transform pointer because it is the key in watched_, and Unwatch must find
  // the same key when the collider goes.
  e->transform = &c.GetTransform();
  watched_[e->transform].colliders.push_back(e.get());
  colliders.push_back(std::move(e));
  engine.WatchPose(c.GetTransform());
  // Sync scans for dying objects only when the engine's destroy count has changed. A collider
  // registered when its destruction has already begun may not change the count again, so the scan
  // is asked for here.
  destroyScan_ = destroyScan_ || c.IsDestroying() || c.Object().IsDestroying();
  dirty_ = true;
}

// The entry is freed on the last line, so everything that refers to it lets go first: the contact
// tracker, Bullet, the body's solids and the watch list. It leaves the solids before RebuildBody
// runs, or the new compound would take in its shape again.
void World::RemoveCollider(Collider& c) {
  ColliderEntry* e = c.entry_;
  if (!e) return;
  contacts.Drop(*e);
  RemoveOwnObject(*e);
  if (BodyEntry* b = e->body; b && !e->OwnObject()) {
    std::erase(b->solids, e);
    // The body's shape still points at this collider's shape: rebuild it before it goes.
    if (e->placed) RebuildBody(*b);
  }
  c.entry_ = nullptr;
  c.world_ = nullptr;
  Unwatch(e);
  EraseEntry(colliders, e);
}

template <class E>
void World::Unwatch(E* e) {
  auto at = watched_.find(e->transform);
  if (at == watched_.end()) return;
  if constexpr (std::is_same_v<E, ColliderEntry>) std::erase(at->second.colliders, e);
  else std::erase(at->second.wheels, e);
  // An empty record is dropped so that the map does not keep the address of a transform that may
  // soon be gone.
  if (at->second.colliders.empty() && at->second.wheels.empty()) watched_.erase(at);
}

// Makes the btRigidBody with an empty shape and keeps it out of the world. Resolve sees inWorld is
// false and calls RebuildBody, which sets the true shape, mass, flags and pose before adding it.
void World::AddBody(Rigidbody& rb) {
  if (rb.entry_) return;
  auto b = std::make_unique<BodyEntry>();
  b->rb = &rb;
  b->serial = nextSerial++;
  b->empty = std::make_unique<btEmptyShape>();
  btRigidBody::btRigidBodyConstructionInfo info(rb.kinematic_ ? 0 : rb.mass_, nullptr, b->empty.get());
  b->body = std::make_unique<btRigidBody>(info);
  b->body->setUserPointer(b.get());
  b->body->setUserIndex(kOwnerBody);
  // Bullet never puts the body to sleep, so a body at rest still answers at once when its support
  // or the code around it changes.
  b->body->forceActivationState(DISABLE_DEACTIVATION);
  // The component holds the velocity while there is no Bullet body. RemoveBody copies it back, so
  // a body removed and added again keeps its motion.
  b->body->setLinearVelocity(Bt(rb.velocity_));
  b->body->setAngularVelocity(Bt(rb.angularVelocity_));
  rb.entry_ = b.get();
  rb.world_ = this;
  bodies.push_back(std::move(b));
  destroyScan_ = destroyScan_ || rb.IsDestroying() || rb.Object().IsDestroying();
  dirty_ = true;
  // Any collider or wheel below this object may now belong to the new body, so the next Resolve
  // looks at all of them and not just the changed ones.
  bodiesChanged_ = true;
}

void World::RemoveBody(Rigidbody& rb) {
  BodyEntry* b = rb.entry_;
  if (!b) return;
  rb.velocity_ = ToVec(b->body->getLinearVelocity());
  rb.angularVelocity_ = ToVec(b->body->getAngularVelocity());
  // The body leaves Bullet first, while the shapes of its solids are still alive, and its vehicle
  // goes with it.
  TakeOut(*b);
  // Its colliders fall to the next body up, or become static, at the next resolve.
  for (auto& c : colliders) {
    if (c->body != b) continue;
    // Only triggers riding on the body have an object to remove; for its solids this does nothing,
    // since they were part of the body's shape. With placed cleared, Resolve finds each one a new
    // place.
    RemoveOwnObject(*c);
    c->body = nullptr;
    c->placed = false;
  }
  for (auto& w : wheels)
    if (w->body == b) {
      w->body = nullptr;
      w->index = -1;
    }
  rb.entry_ = nullptr;
  rb.world_ = nullptr;
  // The write-back order still holds pointers from the last step, so this one is taken out before
  // the entry is freed.
  std::erase(order, b);
  EraseEntry(bodies, b);
  dirty_ = true;
  bodiesChanged_ = true;
}

void World::AddWheel(WheelCollider& w) {
  if (w.entry_) return;
  auto e = std::make_unique<WheelEntry>();
  e->wheel = &w;
  e->serial = nextSerial++;
  w.entry_ = e.get();
  w.world_ = this;
  e->transform = &w.GetTransform();
  watched_[e->transform].wheels.push_back(e.get());
  wheels.push_back(std::move(e));
  engine.WatchPose(w.GetTransform());
  destroyScan_ = destroyScan_ || w.IsDestroying() || w.Object().IsDestroying();
  dirty_ = true;
}

void World::RemoveWheel(WheelCollider& w) {
  WheelEntry* e = w.entry_;
  if (!e) return;
  if (e->body) {
    std::erase(e->body->wheels, e);
    // Wheel indices are positions in the vehicle, so removing one shifts those after it: of wheels
    // 0, 1 and 2, taking out 1 makes 2 the new 1. The vehicle is rebuilt at once to keep index and
    // wheel in step.
    RebuildVehicle(*e->body);
  }
  w.entry_ = nullptr;
  w.world_ = nullptr;
  Unwatch(e);
  EraseEntry(wheels, e);
}

// ---------------- resolving registrations ----------------

BodyEntry* World::FindBody(const Transform& t) const {
  // The search starts at the object itself and goes up, so the nearest registered body wins.
  // Bodies not yet registered, or belonging to another world, are passed over. It visits every
  // component on the way up, which is why Sync avoids it when the tree has not changed.
  for (const Transform* x = &t; x; x = x->Parent())
    for (auto& comp : x->Object().Components())
      if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->entry_ && rb->world_ == this) return rb->entry_;
  return nullptr;
}

namespace {

// A height field shape that keeps its heights alive: Bullet reads them in place.
class HeightFieldObject : public btHeightfieldTerrainShape {
 public:
  // The base class is initialised before field_, so it reads from f while f still holds the field;
  // only then is the pointer moved into the member that keeps the heights alive.
  explicit HeightFieldObject(std::shared_ptr<const HeightField> f)
      : btHeightfieldTerrainShape(f->resolutionX, f->resolutionZ, f->heights.data(), f->MinHeight(), f->MaxHeight(), 1,
                                  false),
        field_(std::move(f)) {
    // Bullet spaces samples one unit apart, so the scale is the size of one cell: 5 samples over 8
    // units make 4 cells of 2. Heights are already in units and keep scale 1.
    setLocalScaling(btVector3(field_->size.x / (field_->resolutionX - 1), 1, field_->size.z / (field_->resolutionZ - 1)));
  }

 private:
  std::shared_ptr<const HeightField> field_;
};

}  // namespace

std::unique_ptr<btCollisionShape> BuildShape(const ColliderShape& shape) {
  if (auto* box = std::get_if<BoxShape>(&shape)) {
    btVector3 half = Bt(box->halfExtents);
    // The margin is a fifth of the thinnest half extent, capped at 0.04. A half extent of 0.05
    // gets 0.01, while anything from 0.2 up gets the full 0.04.
    auto made = std::make_unique<btBoxShape>(half);
    // Bullet's margin sits inside the box; a thin box needs a thinner one.
    made->setMargin(std::min(0.04f, half[half.minAxis()] * 0.2f));
    return made;
  }
  if (auto* sphere = std::get_if<SphereShape>(&shape)) return std::make_unique<btSphereShape>(sphere->radius);
  // Bullet's capsule height is the distance between the centres of its two caps, so `straight`
  // goes in unchanged: radius 0.5 with a straight part of 1 stands 2 units tall. Any axis other
  // than 0 or 2 is taken as y.
  if (auto* capsule = std::get_if<CapsuleShape>(&shape)) {
    if (capsule->axis == 0) return std::make_unique<btCapsuleShapeX>(capsule->radius, capsule->straight);
    if (capsule->axis == 2) return std::make_unique<btCapsuleShapeZ>(capsule->radius, capsule->straight);
    return std::make_unique<btCapsuleShape>(capsule->radius, capsule->straight);
  }
  if (auto* terrain = std::get_if<HeightFieldShape>(&shape); terrain && terrain->field)
    return std::make_unique<HeightFieldObject>(terrain->field);
  return nullptr;
}

// Returns true when a usable shape exists, making it again only if it was marked dirty or the
// scale changed. A new shape frees the old one, so a body using the old shape must be out of
// Bullet by now; Resolve sees to that in its second stage.
bool World::EnsureShape(ColliderEntry& c) {
  // The sign is dropped, so mirroring an object does not count as a change of size.
  Vec3 scale = glm::abs(c.collider->GetTransform().LossyScale());
  if (c.shape && !c.shapeDirty && scale == c.seenScale) return true;
  c.seenScale = scale;
  c.shapeDirty = false;
  c.shape = BuildShape(c.collider->Shape(scale));
  // Resolve passes over an unusable collider until shapeDirty is set again, so a failed shape is
  // not tried afresh at each resolve.
  c.unusable = !c.shape;
  if (c.shape) c.shape->setUserPointer(&c);
  return c.shape != nullptr;
}

btTransform World::ColliderPose(const ColliderEntry& c) const {
  const Transform& t = c.collider->GetTransform();
  if (auto* terrain = dynamic_cast<const TerrainCollider*>(c.collider)) {
    // Bullet centres a height field on its bounding box.
    const HeightField& f = *terrain->HeightData();
    // The transform marks the terrain's low corner, not its middle. For a field 100 by 100 with
    // heights from 0 to 10, the Bullet object sits at (50, 5, 50) from it. The transform's
    // rotation is not used: terrain stays aligned with the world axes.
    Vec3 mid(f.size.x * 0.5f, (f.MinHeight() + f.MaxHeight()) * 0.5f, f.size.z * 0.5f);
    return btTransform(btQuaternion::getIdentity(), Bt(t.Position() + mid + c.collider->Center()));
  }
  return btTransform(Bt(t.Rotation()), Bt(t.TransformPoint(c.collider->Center())));
}

// Bullet's body origin is its centre of mass, so the object's position is shifted by the rotated
// offset. With an offset of (0, 1, 0) and a quarter turn about z, the frame lies at (-1, 0, 0)
// from the object. WriteBack applies the reverse.
btTransform World::BodyFrame(const BodyEntry& b) const {
  const Transform& t = b.rb->GetTransform();
  btQuaternion r = Bt(t.Rotation());
  return btTransform(r, Bt(t.Position()) + quatRotate(r, b.comOffset));
}

void World::PlaceOwnObject(ColliderEntry& c) {
  auto o = std::make_unique<btCollisionObject>();
  o->setCollisionShape(c.shape.get());
  o->setWorldTransform(ColliderPose(c));
  // Even a trigger riding on a body is static to Bullet: no solver moves it, and Sync carries it
  // along through MoveOwnObject.
  int flags = btCollisionObject::CF_STATIC_OBJECT;
  if (c.collider->IsTrigger()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o->setCollisionFlags(flags);
  o->setUserPointer(&c);
  o->setUserIndex(kOwnerCollider);
  // Static colliders sleep (their bounds are updated when they move); triggers riding on a
  // body stay awake so they meet static colliders too.
  o->forceActivationState(c.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  dynamics->addCollisionObject(o.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
  // Bullet keeps only a raw pointer. The entry owns the object, and RemoveOwnObject must take it
  // out of the world before freeing it.
  c.object = std::move(o);
}

void World::RemoveOwnObject(ColliderEntry& c) {
  if (!c.object) return;
  dynamics->removeCollisionObject(c.object.get());
  c.object.reset();
}

void World::MoveOwnObject(ColliderEntry& c) {
  if (!c.object) return;
  c.object->setWorldTransform(ColliderPose(c));
  // The object may be asleep, and updateAabbs passes over sleeping objects, so without this the
  // broadphase would go on using the old place.
  dynamics->updateSingleAabb(c.object.get());
}

// Takes the body out of the simulation but keeps the btRigidBody itself with its velocity, so
// RebuildBody can put it back without a jolt. Harmless to call twice.
void World::TakeOut(BodyEntry& b) {
  if (b.vehicle) {
    b.vehicle.reset();
    for (WheelEntry* w : b.wheels) w->index = -1;
    b.vehicleDirty = true;
  }
  if (b.inWorld) {
    dynamics->removeRigidBody(b.body.get());
    b.inWorld = false;
  }
}

// Works in stages because bodies and colliders lean on each other: first decide what moves, then
// take the affected bodies out, then replace shapes, and only then rebuild bodies and vehicles.
// Replacing a shape while its body was still in Bullet would leave the body pointing at freed
// memory.
void World::Resolve() {
  if (!dirty_) return;
  dirty_ = false;
  bool all = bodiesChanged_;
  bodiesChanged_ = false;
  // 1. Which colliders move where.
  for (auto& cp : colliders) {
    ColliderEntry& c = *cp;
    // A collider is passed over when it is placed, its shape is current and nobody asked for a new
    // look, unless a body came or went, which puts the whole list in question.
    if (!all && c.placed && !c.shapeDirty && !c.check) continue;
    c.check = false;
    BodyEntry* nb = c.terrain ? nullptr : FindBody(c.collider->GetTransform());
    bool wantOwn = nb == nullptr || c.collider->IsTrigger();
    bool haveOwn = c.object != nullptr;
    bool move = !c.placed || nb != c.body || c.shapeDirty || wantOwn != haveOwn;
    if (!move || (c.unusable && !c.shapeDirty)) continue;
    c.pending = true;
    // A solid that changes bodies alters both: the one it leaves and the one it joins are rebuilt.
    // A trigger has an object of its own, so moving it dirties neither.
    if (c.body && !haveOwn) c.body->dirty = true;
    if (nb && !wantOwn) nb->dirty = true;
  }
  // 2. Bodies whose shape changes leave Bullet while their old shapes are still whole.
  for (auto& b : bodies)
    if (b->dirty) TakeOut(*b);
  // 3. Place the colliders.
  for (auto& cp : colliders) {
    ColliderEntry& c = *cp;
    if (!c.pending) continue;
    c.pending = false;
    RemoveOwnObject(c);
    if (c.body) std::erase(c.body->solids, &c);
    c.body = c.terrain ? nullptr : FindBody(c.collider->GetTransform());
    c.placed = false;
    // The pose about to be used is marked as seen, so the next Sync does not take it for a move.
    c.seenVersion = c.collider->GetTransform().PoseVersion();
    if (!EnsureShape(c)) continue;
    if (c.OwnObject()) PlaceOwnObject(c);
    else c.body->solids.push_back(&c);
    c.placed = true;
  }
  // 4. Wheels to their bodies.
  for (auto& w : wheels) {
    if (!all && !w->check) continue;
    w->check = false;
    BodyEntry* nb = FindBody(w->wheel->GetTransform());
    w->seenVersion = w->wheel->GetTransform().PoseVersion();
    if (nb == w->body) continue;
    if (w->body) {
      std::erase(w->body->wheels, w.get());
      w->body->vehicleDirty = true;
    }
    w->body = nb;
    w->index = -1;
    if (nb) {
      nb->wheels.push_back(w.get());
      nb->vehicleDirty = true;
    }
  }
  // 5. Rebuild what changed.
  for (auto& b : bodies)
    if (b->dirty || !b->inWorld) RebuildBody(*b);
  // RebuildBody has already rebuilt the vehicle of each body it touched and cleared the flag; what
  // is left are bodies whose wheels alone changed.
  for (auto& b : bodies)
    if (b->vehicleDirty) RebuildVehicle(*b);
}

// Reads everything anew from the component and its solids, in an order that matters: centre of
// mass, then the frame that depends on it, then each solid's pose in that frame, then shape, mass
// and flags, and last the return to the world.
void World::RebuildBody(BodyEntry& b) {
  TakeOut(b);
  Rigidbody& rb = *b.rb;
  const Transform& t = rb.GetTransform();
  // Resolve appends solids as it places them, so one placed again would sit at the end. Sorting by
  // registration keeps child indices and sums the same whatever order changes came in.
  std::sort(b.solids.begin(), b.solids.end(), [](auto* x, auto* y) { return x->serial < y->serial; });

  // Centre of mass, in the object's unscaled frame.
  Quat rot = t.Rotation();
  Vec3 pos = t.Position();
  Vec3 com(0);
  // A centre set by code is scaled into the unscaled frame. Otherwise it is the average of the
  // solids' centres weighted by volume: volume 1 at x = 0 and volume 2 at x = 3 give x = 2. If the
  // volumes add up to nothing, the plain average is used, and with no solids it is the object's
  // origin.
  if (rb.comSet_) {
    com = rb.com_ * t.LossyScale();
  } else if (!b.solids.empty()) {
    float total = 0;
    Vec3 sum(0);
    for (ColliderEntry* s : b.solids) {
      Vec3 local = glm::inverse(rot) * (s->collider->GetTransform().TransformPoint(s->collider->Center()) - pos);
      float w = s->collider->Volume(s->seenScale);
      sum += local * w;
      total += w;
    }
    if (total > 0) com = sum / total;
    else {
      for (ColliderEntry* s : b.solids)
        com += glm::inverse(rot) * (s->collider->GetTransform().TransformPoint(s->collider->Center()) - pos);
      com /= static_cast<float>(b.solids.size());
    }
  }
  b.comOffset = Bt(com);
  btTransform frame = BodyFrame(b);
  btTransform inv = frame.inverse();

  // The shape: the one collider as it is when it sits at the centre of mass, else a compound.
  b.compound.reset();
  btCollisionShape* shape = b.empty.get();
  for (ColliderEntry* s : b.solids) s->localInBody = inv * ColliderPose(*s);
  if (b.solids.size() == 1 && IsIdentity(b.solids[0]->localInBody)) {
    shape = b.solids[0]->shape.get();
  } else if (!b.solids.empty()) {
    // The bounds tree is only asked for above 8 children. Children go in in the order of `solids`,
    // and EntryOf relies on that to turn Bullet's child index back into a collider.
    b.compound = std::make_unique<btCompoundShape>(b.solids.size() > 8, static_cast<int>(b.solids.size()));
    for (ColliderEntry* s : b.solids) b.compound->addChildShape(s->localInBody, s->shape.get());
    shape = b.compound.get();
  }
  btRigidBody& body = *b.body;
  body.setCollisionShape(shape);

  int flags = body.getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
                btCollisionObject::CF_NO_CONTACT_RESPONSE);
  // A body with no solids still moves and has velocity but pushes nothing.
  if (b.solids.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  if (rb.kinematic_) {
    body.setMassProps(0, btVector3(0, 0, 0));
    flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  } else {
    // Inertia: each child's own, moved to the centre of mass, mass shared by volume.
    float total = 0;
    for (ColliderEntry* s : b.solids) total += s->collider->Volume(s->seenScale);
    btMatrix3x3 sum;
    sum.setValue(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (ColliderEntry* s : b.solids) {
      // With no volume to share by, each solid gets an equal part of the mass.
      float share = total > 0 ? s->collider->Volume(s->seenScale) / total : 1.0f / b.solids.size();
      float m = rb.mass_ * share;
      btVector3 li(0, 0, 0);
      s->shape->calculateLocalInertia(m, li);
      const btMatrix3x3& r = s->localInBody.getBasis();
      btMatrix3x3 diag;
      diag.setValue(li.x(), 0, 0, 0, li.y(), 0, 0, 0, li.z());
      // The child's inertia is diagonal in its own axes; this turns it into the body's axes before
      // it is added.
      btMatrix3x3 own = r * diag * r.transpose();
      btVector3 d = s->localInBody.getOrigin();
      btMatrix3x3 shift;
      float d2 = d.length2();
      // The parallel axis rule: mass times (d² minus the product of d with itself). A solid of
      // mass 3 placed 2 units along x adds nothing about x and 12 about each of y and z.
      shift.setValue(d2 - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(), d2 - d.y() * d.y(),
                     -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(), d2 - d.z() * d.z());
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) sum[i][j] += own[i][j] + shift[i][j] * m;
    }
    // Bullet takes inertia as three numbers along the body's axes, so the sum's terms off the
    // diagonal are not passed on.
    btVector3 inertia(sum[0][0], sum[1][1], sum[2][2]);
    // Bullet reads zero inertia as a body that cannot be turned, so a body without solids gets a
    // small one: mass 10 gives 1 about each axis.
    if (b.solids.empty()) inertia = btVector3(1, 1, 1) * (0.1f * rb.mass_);
    body.setMassProps(rb.mass_, inertia);
  }
  // Must follow setMassProps, which marks a body of zero mass as static. These flags were worked
  // out without that bit, so a kinematic body ends up kinematic only and Bullet keeps it among its
  // non-static bodies.
  body.setCollisionFlags(flags);
  body.updateInertiaTensor();

  // Bullet stores gravity as a force, acceleration times mass, so this comes after the mass is
  // set. The flag keeps the world from handing its own gravity to a body that wants none.
  if (rb.useGravity_) {
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(dynamics->getGravity());
  } else {
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
  ApplyFactors(b);
  // A step length that cannot occur, so that ApplyDamping does not return early and takes in the
  // current drag.
  b.dampingDt = -1;
  ApplyDamping(b, lastDt);

  // Continuous collision for fast bodies: a swept sphere inside the smallest extent.
  if (!rb.kinematic_ && !b.solids.empty()) {
    btVector3 lo, hi;
    shape->getAabb(btTransform::getIdentity(), lo, hi);
    // Half extents of the whole shape: a box of 2 by 1 by 0.4 gives r = 0.2, so a step that moves
    // it more than 0.2 is swept with a sphere of radius 0.16. The floor of 0.01 matters because
    // Bullet reads a threshold of 0 as no sweep at all.
    btVector3 ext = (hi - lo) * 0.5f;
    float r = std::max(0.01f, std::min({ext.x(), ext.y(), ext.z()}));
    body.setCcdMotionThreshold(r);
    body.setCcdSweptSphereRadius(r * 0.8f);
  } else {
    body.setCcdMotionThreshold(0);
  }

  body.setWorldTransform(frame);
  // Both transforms start equal, so a kinematic body does not get a velocity from having been
  // placed.
  body.setInterpolationWorldTransform(frame);
  body.forceActivationState(DISABLE_DEACTIVATION);
  dynamics->addRigidBody(&body, btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
  if (!rb.useGravity_) body.setGravity(btVector3(0, 0, 0));
  b.inWorld = true;
  b.dirty = false;
  b.writtenVersion = t.PoseVersion();
  b.vehicleDirty = true;
  RebuildVehicle(b);
}

// A frozen axis gets factor 0, which stops later forces and impulses along it. The velocity is
// multiplied as well, or motion from before the freeze would carry on: (3, -2, 1) with y frozen
// becomes (3, 0, 1).
void World::ApplyFactors(BodyEntry& b) {
  uint32_t c = b.rb->constraints_;
  auto f = [c](uint32_t bit) { return (c & bit) ? 0.0f : 1.0f; };
  btVector3 lin(f(kFreezePositionX), f(kFreezePositionY), f(kFreezePositionZ));
  btVector3 ang(f(kFreezeRotationX), f(kFreezeRotationY), f(kFreezeRotationZ));
  b.body->setLinearFactor(lin);
  b.body->setAngularFactor(ang);
  b.body->setLinearVelocity(b.body->getLinearVelocity() * lin);
  b.body->setAngularVelocity(b.body->getAngularVelocity() * ang);
}

void World::ApplyDamping(BodyEntry& b, float dt) {
  // The result depends on dt and drag, but only dt is compared, so a change of drag has to reset
  // dampingDt. A dt that is zero, negative or not a number leaves the damping as it was.
  if (dt == b.dampingDt || !(dt > 0)) return;
  b.dampingDt = dt;
  // Bullet scales velocity by (1 - d)^dt after forces and before moving the body; this d
  // makes that exactly 1 / (1 + drag * dt).
  auto coefficient = [dt](float drag) {
    // Solving (1 - d)^dt = 1 / (1 + drag * dt) for d. With drag 1 and dt 0.02, keep is 1.02^-50,
    // about 0.372, so d is about 0.628; raised to 0.02, keep gives 0.980, which is 1 / 1.02.
    // Double precision is used because of the large exponent that a short step brings.
    if (drag <= 0) return 0.0f;
    double keep = std::pow(1.0 + static_cast<double>(drag) * dt, -1.0 / dt);
    return static_cast<float>(std::clamp(1.0 - keep, 0.0, 1.0));
  };
  b.body->setDamping(coefficient(b.rb->drag_), coefficient(b.rb->angularDrag_));
}

// Always clears the old vehicle and indices first, so a body that has lost its wheels, turned
// kinematic or left the world ends up with none.
void World::RebuildVehicle(BodyEntry& b) {
  b.vehicleDirty = false;
  b.vehicle.reset();
  for (WheelEntry* w : b.wheels) w->index = -1;
  if (b.wheels.empty() || b.rb->kinematic_ || !b.inWorld) return;
  std::sort(b.wheels.begin(), b.wheels.end(), [](auto* x, auto* y) { return x->serial < y->serial; });
  if (!b.raycaster) b.raycaster = std::make_unique<WheelRaycaster>(*this, b);
  btRaycastVehicle::btVehicleTuning tuning;
  b.vehicle = std::make_unique<Vehicle>(tuning, b.body.get(), b.raycaster.get());
  // Axis numbers for right, up and forward: x, y and z.
  b.vehicle->setCoordinateSystem(0, 1, 2);
  for (size_t i = 0; i < b.wheels.size(); ++i) {
    // The connection point, rest length and radius given here are placeholders that UpdateWheels
    // replaces at once. The downward direction and the axle along -x stay as set.
    b.vehicle->addWheel(btVector3(0, 0, 0), btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.3f, 0.5f, tuning, false);
    b.wheels[i]->index = static_cast<int>(i);
  }
  b.vehicle->grip.resize(b.wheels.size());
  // Before resetSuspension, which sets each wheel's current length to its rest length and so needs
  // the real one. The grip list must have its size by now, as UpdateWheels writes into it by wheel
  // index.
  UpdateWheels(b);
  b.vehicle->resetSuspension();
}

void World::UpdateWheels(BodyEntry& b) {
  if (!b.vehicle) return;
  // Wheel settings are plain fields that code can set to anything. A value that is not finite is
  // replaced before it can spread through the chassis velocity.
  auto finite = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
  float mass = b.rb->mass_;
  // Taken from the Bullet body, whose origin is the centre of mass, so the connection points come
  // out relative to that and not to the object's position.
  btTransform inv = b.body->getWorldTransform().inverse();
  for (WheelEntry* w : b.wheels) {
    if (w->index < 0) continue;
    const WheelCollider& wc = *w->wheel;
    btWheelInfo& wi = b.vehicle->getWheelInfo(w->index);
    float radius = std::max(0.01f, finite(wc.radius, 0.5f));
    float travel = std::max(0.0f, finite(wc.suspensionDistance, 0.3f));
    wi.m_chassisConnectionPointCS = inv * Bt(wc.GetTransform().TransformPoint(wc.center));
    wi.m_suspensionRestLength1 = travel;
    wi.m_maxSuspensionTravelCm = travel * 100;
    wi.m_wheelsRadius = radius;
    // Bullet's suspension constants are per kilogram of chassis.
    wi.m_suspensionStiffness = std::max(0.0f, finite(wc.suspensionSpring.spring, 0)) / mass;
    // A damper of 4500 on a body of 1500 becomes 3, which Bullet multiplies by the chassis mass
    // again. The same value serves for compression and rebound.
    wi.m_wheelsDampingCompression = std::max(0.0f, finite(wc.suspensionSpring.damper, 0)) / mass;
    wi.m_wheelsDampingRelaxation = wi.m_wheelsDampingCompression;
    wi.m_maxSuspensionForce = 1e9f;
    // Torque over radius is the force at the contact: 150 on a wheel of radius 0.5 gives 300.
    // Vehicle::updateFriction multiplies it by dt to get an impulse.
    wi.m_engineForce = finite(wc.motorTorque, 0) / radius;
    wi.m_brake = std::max(0.0f, finite(wc.brakeTorque, 0)) / radius;
    wi.m_steering = finite(wc.steerAngle, 0) * math::kDeg2Rad;
    auto& g = b.vehicle->grip[static_cast<size_t>(w->index)];
    g.forward = std::max(0.0f, wc.forwardFriction.extremumValue * wc.forwardFriction.stiffness);
    g.forwardSliding = std::max(0.0f, wc.forwardFriction.asymptoteValue * wc.forwardFriction.stiffness);
    g.side = std::max(0.0f, wc.sidewaysFriction.extremumValue * wc.sidewaysFriction.stiffness);
    g.sideSliding = std::max(0.0f, wc.sidewaysFriction.asymptoteValue * wc.sidewaysFriction.stiffness);
  }
}

// ---------------- the step ----------------

void World::Step(float dt) {
  // Written this way round so that a dt that is not a number is turned away along with zero and
  // negatives.
  if (!(dt > 0)) return;
  lastDt = dt;
  Sync(dt);
  // Wheels push before the step, not as a Bullet action after it: so their impulses and
  // gravity meet in the same integration and a car at rest reads a velocity of zero.
  for (auto& b : bodies)
    if (b->vehicle) b->vehicle->updateVehicle(dt);
  // With no substeps allowed Bullet makes one step of exactly dt and carries no remainder over to
  // the next call.
  dynamics->stepSimulation(dt, 0, dt);
  ForgetUnmetPairs();
  WriteBack();
  Gather();
  // Last, when transforms and gathered contacts both show the finished step.
  contacts.Deliver();
}

void World::Sync(float dt) {
  // What is being destroyed leaves now, silently.
  if (destroyScan_ || engine.DestroyCount() != seenDestroyCount_) {
    destroyScan_ = false;
    seenDestroyCount_ = engine.DestroyCount();
    // Each removal erases one entry from the list being walked; going backwards keeps the indices
    // still to come valid.
    for (size_t i = colliders.size(); i-- > 0;) {
      Collider* c = colliders[i]->collider;
      if (c->IsDestroying() || c->Object().IsDestroying()) RemoveCollider(*c);
    }
    for (size_t i = bodies.size(); i-- > 0;) {
      Rigidbody* rb = bodies[i]->rb;
      if (rb->IsDestroying() || rb->Object().IsDestroying()) RemoveBody(*rb);
    }
    for (size_t i = wheels.size(); i-- > 0;) {
      WheelCollider* w = wheels[i]->wheel;
      if (w->IsDestroying() || w->Object().IsDestroying()) RemoveWheel(*w);
    }
  }

  // The colliders and wheels whose transforms moved, in registration order as the lists
  // hold them: the order Bullet sees the moves in stays the same.
  engine.TakeMovedPoses(moved_);
  movedColliders_.clear();
  movedWheels_.clear();
  for (const Ref<Transform>& r : moved_) {
    Transform* t = r.Get();
    if (!t) continue;
    auto at = watched_.find(t);
    if (at == watched_.end()) continue;
    movedColliders_.insert(movedColliders_.end(), at->second.colliders.begin(), at->second.colliders.end());
    movedWheels_.insert(movedWheels_.end(), at->second.wheels.begin(), at->second.wheels.end());
  }
  // The queue holds transforms in the order they moved, which depends on the code that moved them,
  // so the entries are put back in order of registration.
  std::sort(movedColliders_.begin(), movedColliders_.end(), [](auto* x, auto* y) { return x->serial < y->serial; });
  // A collider's or wheel's body changes only with the bodies or the hierarchy above it:
  // with neither changed since the last step, the one it has is still the one above it.
  const bool sameTree = !bodiesChanged_ && engine.ReparentCount() == seenReparentCount_;
  seenReparentCount_ = engine.ReparentCount();
  auto bodyAbove = [&](const Transform& t, BodyEntry* known) { return sameTree ? known : FindBody(t); };

  // Moved colliders: a new body above them, a new pose, a new scale.
  for (ColliderEntry* cp : movedColliders_) {
    ColliderEntry& c = *cp;
    uint64_t v = c.collider->GetTransform().PoseVersion();
    // A transform queued twice brings its colliders in twice; the version seen the first time
    // makes the second a no-op. Colliders not yet placed are left to Resolve, which reads their
    // pose itself.
    if (v == c.seenVersion || !c.placed) continue;
    c.seenVersion = v;
    BodyEntry* nb = c.terrain ? nullptr : bodyAbove(c.collider->GetTransform(), c.body);
    Vec3 scale = glm::abs(c.collider->GetTransform().LossyScale());
    // A new body or a new size cannot be handled by moving the object, so the collider is handed
    // to Resolve; only a change of size also asks for a new shape.
    if (nb != c.body || scale != c.seenScale) {
      c.shapeDirty = c.shapeDirty || scale != c.seenScale;
      c.check = true;
      dirty_ = true;
      continue;
    }
    if (c.OwnObject()) {
      // Static colliders and triggers are simply moved. A solid on the body's own object needs
      // nothing, because it travels with the body.
      MoveOwnObject(c);
    } else if (&c.collider->Object() != &c.body->rb->Object()) {
      btTransform local = BodyFrame(*c.body).inverse() * ColliderPose(c);
      // A solid on a child object matters only if it moved relative to the body, by more than 1e-5
      // units or by a turn beyond rounding. Comparing with a tolerance keeps a child that is
      // merely carried along from causing a rebuild each step.
      if ((local.getOrigin() - c.localInBody.getOrigin()).length2() > 1e-10f ||
          std::abs(local.getRotation().dot(c.localInBody.getRotation())) < 1 - 1e-7f) {
        c.body->dirty = true;
        dirty_ = true;
      }
    }
  }
  for (WheelEntry* w : movedWheels_) {
    uint64_t v = w->wheel->GetTransform().PoseVersion();
    if (v == w->seenVersion) continue;
    w->seenVersion = v;
    if (bodyAbove(w->wheel->GetTransform(), w->body) != w->body) {
      w->check = true;
      dirty_ = true;
    }
  }
  Resolve();

  // Bodies follow code that moved their transforms; kinematic ones always do.
  for (auto& bp : bodies) {
    BodyEntry& b = *bp;
    if (!b.inWorld) continue;
    ApplyDamping(b, dt);
    uint64_t v = b.rb->GetTransform().PoseVersion();
    // WriteBack stores the version its own write produced, so a difference means other code has
    // moved the transform since.
    if (v != b.writtenVersion) {
      btTransform frame = BodyFrame(b);
      b.body->setWorldTransform(frame);
      // A kinematic body keeps its old interpolation transform so that Bullet finds its velocity
      // from the difference: 0.1 units in a step of 0.02 is a speed of 5, which it passes on to
      // what it touches. A dynamic body is teleported, so both are set and its velocity stays as
      // it was.
      if (!b.rb->kinematic_) b.body->setInterpolationWorldTransform(frame);
      b.writtenVersion = v;
    }
    if (b.vehicle) UpdateWheels(b);
  }
}

void World::WriteBack() {
  order.clear();
  for (auto& b : bodies) {
    if (!b->inWorld || b->rb->kinematic_) continue;
    int depth = 0;
    for (const Transform* t = b->rb->GetTransform().Parent(); t; t = t->Parent()) ++depth;
    b->depth = depth;
    order.push_back(b.get());
  }
  // Writing a parent's transform carries its children along. Were a child body written first, its
  // parent's write would then shift it off the simulated pose. Bodies at equal depth keep their
  // registration order.
  std::stable_sort(order.begin(), order.end(), [](auto* x, auto* y) { return x->depth < y->depth; });
  for (BodyEntry* b : order) {
    const btTransform& f = b->body->getWorldTransform();
    btQuaternion r = f.getRotation();
    Transform& t = b->rb->GetTransform();
    Rigidbody& rb = *b->rb;
    // Moved by code since the last write-back: start from where the code put it.
    bool untouched = rb.interpolatedVersion_ == t.PoseVersion();
    // The previous target becomes the new start, so each step's from and to join up without a gap.
    // After a move by code the old target no longer applies.
    rb.fromPosition_ = untouched ? rb.toPosition_ : t.Position();
    rb.fromRotation_ = untouched ? rb.toRotation_ : t.Rotation();
    // Undoes BodyFrame: from the centre of mass back to the object's position.
    rb.toPosition_ = ToVec(f.getOrigin() - quatRotate(r, b->comOffset));
    rb.toRotation_ = ToQuat(r);
    t.SetPositionAndRotation(rb.toPosition_, rb.toRotation_);
    // Read after the write, so neither Sync nor the next WriteBack mistakes this move for one made
    // by code.
    b->writtenVersion = rb.interpolatedVersion_ = t.PoseVersion();
  }
}

// ---------------- contacts ----------------

bool World::HasBody(const btCollisionObject* o) const {
  if (o->getUserIndex() == kOwnerBody) return true;
  if (o->getUserIndex() == kOwnerCollider) return static_cast<const ColliderEntry*>(o->getUserPointer())->body != nullptr;
  return false;
}

// Layers out of range count as layer 0, which keeps the index into layerMasks valid and the shift
// in LayerBit within the mask.
int World::LayerOf(const SceneObject& o) {
  int l = o.Layer();
  return l >= 0 && l < kLayerCount ? l : 0;
}

// For a body, hooks are looked for on the object of each solid and on the body's own, since a
// solid may sit on a child object. A plain static collider without a listener ends at the missing
// body and answers no.
bool World::ContactsMatter(const btCollisionObject* o) const {
  const BodyEntry* body = nullptr;
  if (o->getUserIndex() == kOwnerBody) {
    body = static_cast<const BodyEntry*>(o->getUserPointer());
    for (const ColliderEntry* c : body->solids)
      if (ListensToContacts(c->collider->Object())) return true;
  } else if (o->getUserIndex() == kOwnerCollider) {
    auto* c = static_cast<const ColliderEntry*>(o->getUserPointer());
    if (c->collider->IsTrigger() || ListensToContacts(c->collider->Object())) return true;
    body = c->body;
  }
  if (!body) return false;
  return !body->rb->IsKinematic() || ListensToContacts(body->rb->Object());
}

// The pair's one contact manifold, or null when its algorithm keeps none or several.
const btPersistentManifold* World::OnlyManifold(const btBroadphasePair& pair) {
  if (!pair.m_algorithm) return nullptr;
  // Resizing to zero keeps the memory, so the scratch array does not allocate afresh for each
  // pair.
  manifolds_.resize(0);
  pair.m_algorithm->getAllContactManifolds(manifolds_);
  return manifolds_.size() == 1 ? manifolds_[0] : nullptr;
}

bool World::StillUnmoved(const btBroadphasePair& pair) {
  if (!pair.m_algorithm || stillPairs_.empty()) return false;
  auto found = stillPairs_.find(pair.m_algorithm);
  if (found == stillPairs_.end()) return false;
  StillPair& p = found->second;
  auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  const btPersistentManifold* m = OnlyManifold(pair);
  // The key is an algorithm's address, which Bullet's pool may hand to another pair later.
  // Comparing objects, shapes, manifold and point count makes sure the record is about this pair.
  if (p.a != a || p.b != b || p.shapeA != a->getCollisionShape() || p.shapeB != b->getCollisionShape() ||
      p.manifold != m || !m || m->getNumContacts() != p.points)
    return false;
  // What such a pair tells is whether it touches: whether its nearest point lies closer
  // than the contact offset. Neither side can have come nearer or gone farther than it
  // moved, so the answer stands while the sides' moves since the last look stay well
  // inside the nearest point's distance from the offset (a body at rest still trembles
  // by a few billionths). Without points nothing bounds the distance: only standing
  // exactly still keeps the answer.
  const float moved = MotionBound(p.at, a->getWorldTransform(), p.reachA) + MotionBound(p.bt, b->getWorldTransform(), p.reachB);
  // With the nearest point at 0.05 the offset is 0.04 away, so the sides may move 0.038 between
  // them. At 0.011 the margin is 0.001 less 0.002, below zero, so even a motionless pair is looked
  // at again.
  if (p.points == 0 ? moved != 0 : moved > std::abs(p.nearest - kContactOffset) - kStillSlack) return false;
  // Only the step is refreshed. The poses stay those of the last real look, so slow drift adds up
  // and in the end forces a new one.
  p.step = narrowStep_;
  return true;
}

void World::RememberUnmoved(const btBroadphasePair& pair) {
  auto* a = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
  auto* b = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
  // Only pairs without a body of Bullet's: a body's contacts feed the solver.
  if (btRigidBody::upcast(a) || btRigidBody::upcast(b)) return;
  const btPersistentManifold* m = OnlyManifold(pair);
  // An older record for the algorithm is then left with its old step, and ForgetUnmetPairs drops
  // it.
  if (!m) return;
  auto [at, fresh] = stillPairs_.try_emplace(pair.m_algorithm);
  StillPair& p = at->second;
  // Reach depends on the shapes alone, so it is worked out again only for a new record or a
  // changed object or shape.
  if (fresh || p.a != a || p.b != b || p.shapeA != a->getCollisionShape() || p.shapeB != b->getCollisionShape()) {
    p.reachA = Reach(*a->getCollisionShape());
    p.reachB = Reach(*b->getCollisionShape());
  }
  p.a = a;
  p.b = b;
  p.shapeA = a->getCollisionShape();
  p.shapeB = b->getCollisionShape();
  p.at = a->getWorldTransform();
  p.bt = b->getWorldTransform();
  p.manifold = m;
  p.points = m->getNumContacts();
  p.nearest = BT_LARGE_FLOAT;
  for (int i = 0; i < p.points; ++i) p.nearest = std::min(p.nearest, m->getContactPoint(i).getDistance());
  p.step = narrowStep_;
}

void World::ForgetUnmetPairs() {
  // A pair that was filtered, separated or destroyed was not stamped this step. Dropping it here
  // stops the map from growing and from holding addresses of algorithms long freed.
  std::erase_if(stillPairs_, [&](const auto& entry) { return entry.second.step != narrowStep_; });
  ++narrowStep_;
}

// A coarse test for a whole body: one accepted solid is enough to let it through. The cast
// callbacks then check the very solid that was hit, which may be one that is not accepted.
bool World::CastMayHit(const btCollisionObject* o, LayerMask mask, bool triggers) const {
  if (o->getUserIndex() == kOwnerCollider)
    return CastAccepts(*static_cast<const ColliderEntry*>(o->getUserPointer()), mask, triggers);
  if (o->getUserIndex() != kOwnerBody) return false;
  const auto* body = static_cast<const BodyEntry*>(o->getUserPointer());
  return std::any_of(body->solids.begin(), body->solids.end(),
                     [&](const ColliderEntry* c) { return CastAccepts(*c, mask, triggers); });
}

bool World::ShouldCollide(const btCollisionObject* x, const btCollisionObject* y) const {
  // Gives the body, if any, and the scene object that stands for one side. For a body that is the
  // body's own object, so its layer decides for all its solids, whatever layer they are on.
  auto owner = [](const btCollisionObject* o, const BodyEntry*& body, const SceneObject*& object) {
    if (o->getUserIndex() == kOwnerBody) {
      body = static_cast<const BodyEntry*>(o->getUserPointer());
      object = &body->rb->Object();
      return true;
    }
    if (o->getUserIndex() == kOwnerCollider) {
      auto* c = static_cast<const ColliderEntry*>(o->getUserPointer());
      body = c->body;
      object = &c->collider->Object();
      return true;
    }
    return false;
  };
  const BodyEntry *bx = nullptr, *by = nullptr;
  const SceneObject *ox = nullptr, *oy = nullptr;
  if (!owner(x, bx, ox) || !owner(y, by, oy)) return false;
  if (!bx && !by) return false;
  // Keeps a trigger riding on a body from meeting the solids of that same body.
  if (bx && bx == by) return false;
  if (ox->IsDestroying() || oy->IsDestroying()) return false;
  // One direction is enough, because IgnoreLayerCollision changes both masks together.
  if (!(layerMasks[LayerOf(*ox)] & LayerBit(LayerOf(*oy)))) return false;
  for (auto& [ra, rb] : ignored) {
    Collider *ca = ra.Get(), *cb = rb.Get();
    if (!ca || !cb) continue;
    const btCollisionObject *oa = ObjectOf(*ca), *ob = ObjectOf(*cb);
    if ((oa == x && ob == y) || (oa == y && ob == x)) return false;
  }
  return true;
}

// A solid has no object of its own and gives its body's, shared with the body's other solids. A
// collider not yet placed gives null.
btCollisionObject* World::ObjectOf(const Collider& c) const {
  ColliderEntry* e = c.entry_;
  if (!e || !e->placed) return nullptr;
  if (e->object) return e->object.get();
  return e->body ? e->body->body.get() : nullptr;
}

ColliderEntry* World::EntryOf(const btCollisionObject* o, int child) const {
  if (o->getUserIndex() == kOwnerCollider) return static_cast<ColliderEntry*>(o->getUserPointer());
  if (o->getUserIndex() != kOwnerBody) return nullptr;
  auto* b = static_cast<const BodyEntry*>(o->getUserPointer());
  if (b->solids.empty()) return nullptr;
  // The index counts only when the body has a compound. A lone shape used directly has no
  // children, and whatever number Bullet reports then, often -1, leads to the single solid.
  if (b->compound && child >= 0 && child < static_cast<int>(b->solids.size())) return b->solids[static_cast<size_t>(child)];
  return b->solids[0];
}

void World::Gather() {
  contacts.BeginGather();
  int n = dispatcher->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
    int points = m->getNumContacts();
    if (points == 0) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    for (int j = 0; j < points; ++j) {
      const btManifoldPoint& pt = m->getContactPoint(j);
      // Bullet keeps points for pairs that are close but apart; only those nearer than 0.01 units
      // count as touching. This is the same limit StillUnmoved measures against.
      if (pt.getDistance() >= kContactOffset) continue;
      bool swap = false;
      // The tracker settles which collider is side a. When it is not the one from body 0 it sets
      // `swap`, and the normal below is turned round to match.
      auto* p = contacts.Touch(EntryOf(o0, pt.m_index0), EntryOf(o1, pt.m_index1), swap);
      if (!p) continue;
      // Bullet's normal points from body 1 to body 0; side a wants it pointing at itself.
      Vec3 normal = ToVec(pt.m_normalWorldOnB) * (swap ? -1.0f : 1.0f);
      Vec3 point = ToVec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
      p->contacts.push_back({point, normal, pt.getDistance(), p->a->collider, p->b->collider});
      // Sums the push along the normals over all points of the pair, as seen by side a;
      // Contacts3D::Complete gives side b the negative. Pairs the solver does not handle add zero.
      p->extra += normal * pt.getAppliedImpulse();
    }
  }
}

bool World::CastAccepts(const ColliderEntry& c, LayerMask mask, bool triggers) const {
  if (!triggers && c.collider->IsTrigger()) return false;
  const SceneObject& o = c.collider->Object();
  if (o.IsDestroying() || c.collider->IsDestroying()) return false;
  return (mask & LayerBit(LayerOf(o))) != 0;
}

// ---------------- wheels ----------------

void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  struct Callback : btCollisionWorld::ClosestRayResultCallback {
    Callback(const btVector3& f, const btVector3& t, World& w, const btCollisionObject* c)
        : ClosestRayResultCallback(f, t), world(w), chassis(c) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      // The ray starts inside the car, so its own body is excluded first. Objects without contact
      // response, triggers among them, cannot hold up a wheel, and ShouldCollide applies the
      // layers and ignored pairs of the car's body.
      return o != chassis && o->hasContactResponse() && world.ShouldCollide(chassis, o);
    }
    World& world;
    const btCollisionObject* chassis;
  };
  Callback cb(from, to, world_, body_.body.get());
  cb.m_flags = kRayFlags;
  world_.dynamics->rayTest(from, to, cb);
  if (!cb.hasHit()) return nullptr;
  result.m_hitPointInWorld = cb.m_hitPointWorld;
  result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
  result.m_distFraction = cb.m_closestHitFraction;
  // Bullet's vehicle only asks whether this is null, which means the wheel is in the air; it then
  // uses its fixed body as the ground.
  return const_cast<btCollisionObject*>(cb.m_collisionObject);
}

}  // namespace physics_detail

// ---------------- the module ----------------

using physics_detail::Bt;
using physics_detail::ColliderEntry;
using physics_detail::ToVec;

PhysicsWorld::PhysicsWorld(Engine& engine) : world_(std::make_unique<physics_detail::World>(engine)) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Of(Engine& engine) {
  if (auto* w = engine.GetModule<PhysicsWorld>()) return *w;
  return engine.AddModule<PhysicsWorld>(engine);
}

Vec3 PhysicsWorld::Gravity() const { return ToVec(world_->dynamics->getGravity()); }

void PhysicsWorld::SetGravity(Vec3 g) {
  if (!physics_detail::Finite(g)) {
    Log::Warning("gravity must be finite; kept as it was");
    return;
  }
  world_->dynamics->setGravity(Bt(g));
  // Bodies without gravity are set back to zero in case the world's value reached them. A body
  // still waiting for Resolve needs nothing here, as RebuildBody reads the world's gravity.
  for (auto& b : world_->bodies)
    if (!b->rb->useGravity_) b->body->setGravity(btVector3(0, 0, 0));
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) {
    Log::Warning("layer numbers must be between 0 and 31; got " + std::to_string(a) + " and " + std::to_string(b));
    return;
  }
  // Both directions are set so that the masks stay symmetric: ignoring 3 and 5 clears bit 5 in
  // mask 3 and bit 3 in mask 5.
  auto set = [&](int x, int y) {
    if (ignore) world_->layerMasks[x] &= ~LayerBit(y);
    else world_->layerMasks[x] |= LayerBit(y);
  };
  set(a, b);
  set(b, a);
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a >= kLayerCount || b < 0 || b >= kLayerCount) return false;
  return (world_->layerMasks[a] & LayerBit(b)) == 0;
}

void PhysicsWorld::IgnoreCollision(const Collider& a, const Collider& b, bool ignore) {
  auto& list = world_->ignored;
  // Removes any earlier entry for the pair, in either order, and on the way those whose colliders
  // are gone. A pair is thus listed at most once, and ignore = false needs nothing more.
  std::erase_if(list, [&](auto& p) {
    Collider *x = p.first.Get(), *y = p.second.Get();
    return !x || !y || (x == &a && y == &b) || (x == &b && y == &a);
  });
  if (ignore) list.emplace_back(const_cast<Collider*>(&a), const_cast<Collider*>(&b));
}

bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) const {
  for (auto& [x, y] : world_->ignored)
    if ((x == &a && y == &b) || (x == &b && y == &a)) return true;
  return false;
}

int PhysicsWorld::BodyCount() const { return static_cast<int>(world_->bodies.size()); }
int PhysicsWorld::ColliderCount() const { return static_cast<int>(world_->colliders.size()); }

void PhysicsWorld::PhysicsStep(float dt) { world_->Step(dt); }

// Takes the object's physics components out at once instead of waiting for the next Sync. Each
// removal returns early for a component that is not registered.
void PhysicsWorld::BeforeRemove(SceneObject& object) {
  for (auto& comp : object.Components()) {
    if (auto* c = dynamic_cast<Collider*>(comp.get())) world_->RemoveCollider(*c);
    else if (auto* rb = dynamic_cast<Rigidbody*>(comp.get())) world_->RemoveBody(*rb);
    else if (auto* w = dynamic_cast<WheelCollider*>(comp.get())) world_->RemoveWheel(*w);
  }
}

namespace {

struct CastSetup {
  btVector3 from, to;
  float length = 0;
};

// Normalises the request; false when it can hit nothing.
bool PrepareCast(Vec3 origin, Vec3 direction, float maxDistance, CastSetup& out) {
  // Measuring the length first catches a direction with a component that is not finite as well as
  // one too short to normalise. A direction of (0, 0, 2) with distance 10 ends 10 units away, not
  // 20, and an infinite distance is cut to the largest allowed.
  float len = glm::length(direction);
  if (!physics_detail::Finite(origin) || !std::isfinite(len) || len < 1e-12f) return false;
  if (!(maxDistance > 0)) return false;
  out.length = std::min(maxDistance, kMaxCastDistance);
  out.from = Bt(origin);
  out.to = Bt(origin + direction / len * out.length);
  return true;
}

}  // namespace

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance, LayerMask mask,
                           QueryTriggers triggers) {
  CastSetup s;
  if (!PrepareCast(origin, direction, maxDistance, s)) return false;
  // Lets the ray meet colliders registered or reshaped since the last step. Transforms that merely
  // moved are not looked for here; that is Sync's work.
  world_->Resolve();
  struct Callback : btCollisionWorld::RayResultCallback {
    physics_detail::World* world;
    LayerMask mask;
    bool triggers;
    ColliderEntry* found = nullptr;
    btVector3 normal;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return world->CastMayHit(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
      // Bullet reports a compound's child in the triangle index field, and EntryOf turns it into
      // the collider.
      int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      ColliderEntry* c = world->EntryOf(r.m_collisionObject, child);
      // Returning the fraction unchanged refuses the hit without shortening the ray, so an
      // accepted collider behind a refused one is still found.
      if (!c || !world->CastAccepts(*c, mask, triggers) || r.m_hitFraction >= m_closestHitFraction)
        return m_closestHitFraction;
      m_closestHitFraction = r.m_hitFraction;
      m_collisionObject = r.m_collisionObject;
      normal = normalInWorldSpace ? r.m_hitNormalLocal
                                  : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      found = c;
      return r.m_hitFraction;
    }
  } cb;
  cb.world = world_.get();
  cb.mask = mask;
  cb.triggers = triggers == QueryTriggers::Collide;
  cb.m_flags = physics_detail::kRayFlags;
  world_->dynamics->rayTest(s.from, s.to, cb);
  if (!cb.found) return false;
  hit.point = ToVec(s.from.lerp(s.to, cb.m_closestHitFraction));
  hit.normal = math::Normalized(ToVec(cb.normal));
  // The fraction runs along the prepared segment: 0.25 of a cast of 40 units is a distance of 10.
  hit.distance = cb.m_closestHitFraction * s.length;
  hit.collider = cb.found->collider;
  return true;
}

bool PhysicsWorld::Raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask, QueryTriggers triggers) {
  RaycastHit hit;
  return Raycast(origin, direction, hit, maxDistance, mask, triggers);
}

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask, QueryTriggers triggers) {
  return Raycast(ray.origin, ray.direction, hit, maxDistance, mask, triggers);
}

bool PhysicsWorld::SphereCast(Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance,
                              LayerMask mask, QueryTriggers triggers) {
  // A radius too small to sweep, negative or not finite falls back to a plain ray.
  if (!(radius > 1e-4f) || !std::isfinite(radius)) return Raycast(origin, direction, hit, maxDistance, mask, triggers);
  CastSetup s;
  if (!PrepareCast(origin, direction, maxDistance, s)) return false;
  world_->Resolve();
  struct Callback : btCollisionWorld::ConvexResultCallback {
    physics_detail::World* world;
    LayerMask mask;
    bool triggers;
    ColliderEntry* found = nullptr;
    btVector3 normal, point;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
      return world->CastMayHit(static_cast<const btCollisionObject*>(proxy->m_clientObject), mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
      // A sphere that starts inside a collider does not report it.
      if (r.m_hitFraction <= 0) return m_closestHitFraction;
      int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
      ColliderEntry* c = world->EntryOf(r.m_hitCollisionObject, child);
      if (!c || !world->CastAccepts(*c, mask, triggers) || r.m_hitFraction >= m_closestHitFraction)
        return m_closestHitFraction;
      m_closestHitFraction = r.m_hitFraction;
      normal = normalInWorldSpace ? r.m_hitNormalLocal
                                  : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
      // Despite its name, Bullet gives this point in world space for convex sweeps, so it needs no
      // transform, unlike the normal above.
      point = r.m_hitPointLocal;
      found = c;
      return r.m_hitFraction;
    }
  } cb;
  cb.world = world_.get();
  cb.mask = mask;
  cb.triggers = triggers == QueryTriggers::Collide;
  btSphereShape sphere(radius);
  btTransform from(btQuaternion::getIdentity(), s.from), to(btQuaternion::getIdentity(), s.to);
  world_->dynamics->convexSweepTest(&sphere, from, to, cb, 0);
  if (!cb.found) return false;
  hit.point = ToVec(cb.point);
  hit.normal = math::Normalized(ToVec(cb.normal));
  // How far the sphere's centre travelled, not the distance to the hit point: a sphere of radius 1
  // sent at a wall 10 units away reports 9, with the point on the wall.
  hit.distance = cb.m_closestHitFraction * s.length;
  hit.collider = cb.found->collider;
  return true;
}

}  // namespace eng
