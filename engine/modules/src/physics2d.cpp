// The 2D world on Box2D 2.4: registration, the step and the contact callbacks.
#include "engine/modules/physics2d.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>

#include "contact_tracker.h"

namespace eng {
namespace physics2d_detail {
namespace {

// Gaps are measured after scaling, in world units; edge points no farther apart than this are
// merged.
constexpr float kMinPointGap = 1e-5f;
// Floor for half extents, so that a box of size 0 still becomes a polygon with area, 0.002 across,
// which Box2D can take.
constexpr float kMinHalfExtent = 1e-3f;

b2Vec2 B2(Vec2 v) { return {v.x, v.y}; }
Vec2 ToVec2(const b2Vec2& v) { return {v.x, v.y}; }

// Rotation about z of a 3D rotation, in radians.
float AngleOf(const Quat& q) {
  // Turns the x axis and reads its direction in the xy plane, so tilt about x or y is projected
  // away. The result lies between -pi and pi.
  Vec3 right = q * Vec3(1, 0, 0);
  return std::atan2(right.y, right.x);
}

float WrapPi(float a) {
  // Brings an angle into -pi to pi so that differences take the short way round: 3.5 becomes 3.5 -
  // 6.283 = -2.783.
  const float pi = b2_pi;
  while (a > pi) a -= 2 * pi;
  while (a < -pi) a += 2 * pi;
  return a;
}

}  // namespace

struct BodyEntry;

// The world's record of one registered collider. It lives on the heap, owned by World::colliders,
// so its address stays fixed while that vector grows; Collider2D::entry_ and the user data of its
// fixtures point at it. While placed, its fixtures sit either on body or on own, never on both.
struct ColliderEntry {
  Collider2D* collider = nullptr;
  uint32_t serial = 0;
  // The nearest registered Rigidbody2D at or above the collider's object, as FindBody last gave
  // it; null means the collider uses its own static body.
  BodyEntry* body = nullptr;
  b2Body* own = nullptr;  // the static body of a collider without a Rigidbody2D
  // Box2D owns these. Destroying their body frees them, after which the list may only be cleared,
  // not passed to DestroyFixture.
  std::vector<b2Fixture*> fixtures;
  ShapePlacement2D at;  // where its fixtures were made on its body
  bool placed = false;
  bool dirty = true;  // its fixtures are to be made again
  uint64_t seenVersion = ~0ull;
};

// The world's record of one registered Rigidbody2D, held by World::bodies at a fixed address
// because colliders point at it.
struct BodyEntry {
  Rigidbody2D* rb = nullptr;
  uint32_t serial = 0;
  b2Body* body = nullptr;
  // Type, mass or other settings must be applied again by ApplyBodySettings. World::dirty has to
  // be set with it, or Resolve returns before looking.
  bool dirty = true;
  // The pose version physics last wrote or took in. A different one at the next step means
  // something else moved the transform.
  uint64_t writtenVersion = ~0ull;
  // Number of ancestors, counted again in each step for dynamic bodies and used only to sort them.
  int depth = 0;
};

// What the contact tracker needs to know of the 2D world.
struct Contacts2D {
  using Entry = ColliderEntry;
  using Collider = Collider2D;
  using Collision = Collision2D;
  using Point = ContactPoint2D;
  struct Extra {};
  using Vector = Vec2;
  // Goes with the null middle names below and with Trigger and Collide, which treat each phase
  // other than Enter as Exit.
  static constexpr bool kReportsStay = false;
  static constexpr const char* kTriggerNames[3] = {"OnTriggerEnter2D", nullptr, "OnTriggerExit2D"};
  static constexpr const char* kCollisionNames[3] = {"OnCollisionEnter2D", nullptr, "OnCollisionExit2D"};

  static Vec2 Velocity(const BodyEntry& b) { return ToVec2(b.body->GetLinearVelocity()); }
  // The same point seen from the other collider: the place stays, the normal turns round.
  static ContactPoint2D Flipped(const ContactPoint2D& c) { return {c.point, -c.normal}; }
  template <class Pair>
  static void Complete(Collision2D& col, const Pair&, const Entry& self, bool) {
    col.otherCollider = self.collider;
  }
  template <contact_detail::ContactPhase kPhase>
  static void Trigger(Component& c, Collider2D& o) {
    if constexpr (kPhase == contact_detail::ContactPhase::Enter) c.OnTriggerEnter2D(o);
    else c.OnTriggerExit2D(o);
  }
  template <contact_detail::ContactPhase kPhase>
  static void Collide(Component& c, const Collision2D& col) {
    if constexpr (kPhase == contact_detail::ContactPhase::Enter) c.OnCollisionEnter2D(col);
    else c.OnCollisionExit2D(col);
  }
};

// Registration only records entries and sets flags; Resolve later turns them into fixtures and
// body settings, once for any number of changes. Step runs it before simulating, and queries or
// forces that need current bodies run it themselves.
struct World {
  explicit World(Engine& e) : world(b2Vec2(0, -9.81f)), contacts(e) {}
  ~World();

  void AddCollider(Collider2D& c);
  void RemoveCollider(Collider2D& c);
  void AddBody(Rigidbody2D& rb);
  void RemoveBody(Rigidbody2D& rb);
  void Resolve();
  void Step(float dt);

  BodyEntry* FindBody(const Transform& t) const;
  ShapePlacement2D PlacementOf(const ColliderEntry& c) const;
  void ClearFixtures(ColliderEntry& c);
  void Place(ColliderEntry& c);
  void AddFixtures(const ColliderEntry& c, b2Body& body);
  void ApplyBodySettings(BodyEntry& b);
  void Gather();

  b2World world;
  std::vector<std::unique_ptr<ColliderEntry>> colliders;
  std::vector<std::unique_ptr<BodyEntry>> bodies;
  uint32_t nextSerial = 1;
  // Resolve does nothing unless this is set, so whoever marks an entry dirty must set this too.
  bool dirty = false;
  bool bodiesChanged = false;  // every collider's body must be looked up again
  float lastDt = 0.02f;
  contact_detail::ContactTracker<Contacts2D> contacts;
};

World::~World() {
  // Components may outlive the world. Their destructors call into world_ if it is set, so both
  // pointers are cleared here; the Box2D bodies go with the b2World member.
  for (auto& c : colliders) {
    c->collider->entry_ = nullptr;
    c->collider->world_ = nullptr;
  }
  for (auto& b : bodies) {
    b->rb->entry_ = nullptr;
    b->rb->world_ = nullptr;
  }
}

void World::AddCollider(Collider2D& c) {
  // Adding twice is harmless. No fixtures are made yet: the new entry has placed false, which is
  // enough for the next Resolve to pick it up.
  if (c.entry_) return;
  auto e = std::make_unique<ColliderEntry>();
  e->collider = &c;
  e->serial = nextSerial++;
  c.entry_ = e.get();
  c.world_ = this;
  colliders.push_back(std::move(e));
  dirty = true;
}

void World::RemoveCollider(Collider2D& c) {
  ColliderEntry* e = c.entry_;
  if (!e) return;
  // The order matters: the tracker lets go of the entry and the fixtures, whose user data points
  // at it, are destroyed before erase_if frees it.
  contacts.Drop(*e);
  ClearFixtures(*e);
  if (e->body) e->body->dirty = true;  // its mass changes
  c.entry_ = nullptr;
  c.world_ = nullptr;
  std::erase_if(colliders, [e](auto& p) { return p.get() == e; });
  dirty = true;
}

void World::AddBody(Rigidbody2D& rb) {
  if (rb.entry_) return;
  auto b = std::make_unique<BodyEntry>();
  b->rb = &rb;
  b->serial = nextSerial++;
  // The type stays at Box2D's default, static, until ApplyBodySettings sets the real one. The
  // velocities given here survive that, since SetType clears them only when a body turns static.
  b2BodyDef def;
  const Transform& t = rb.GetTransform();
  def.position = B2(Vec2(t.Position()));
  def.angle = AngleOf(t.Rotation());
  def.linearVelocity = B2(rb.velocity_);
  // Components hold degrees per second, Box2D radians per second.
  def.angularVelocity = rb.angularVelocity_ * math::kDeg2Rad;
  b->body = world.CreateBody(&def);
  rb.entry_ = b.get();
  rb.world_ = this;
  bodies.push_back(std::move(b));
  dirty = true;
  // Colliders already placed at or below this object may now belong to it, so Resolve must look up
  // all of them, not just the dirty ones.
  bodiesChanged = true;
}

void World::RemoveBody(Rigidbody2D& rb) {
  BodyEntry* b = rb.entry_;
  if (!b) return;
  // Kept in the component, so that AddBody can give the velocities back if the body is enabled
  // again.
  rb.velocity_ = ToVec2(b->body->GetLinearVelocity());
  rb.angularVelocity_ = b->body->GetAngularVelocity() * math::kRad2Deg;
  // Colliders of this body forget it before it is destroyed. Left unplaced, they go at the next
  // Resolve to a body farther up, or to a static body of their own.
  for (auto& c : colliders)
    if (c->body == b) {
      c->fixtures.clear();  // destroyed with the body
      c->body = nullptr;
      c->placed = false;
    }
  world.DestroyBody(b->body);
  rb.entry_ = nullptr;
  rb.world_ = nullptr;
  std::erase_if(bodies, [b](auto& p) { return p.get() == b; });
  dirty = true;
  bodiesChanged = true;
}

BodyEntry* World::FindBody(const Transform& t) const {
  // Walks from the collider's own object towards the root, so the nearest body wins. A Rigidbody2D
  // that is not registered in this world is passed over and the search goes on upwards.
  for (const Transform* x = &t; x; x = x->Parent())
    for (auto& comp : x->Object().Components())
      if (auto* rb = dynamic_cast<Rigidbody2D*>(comp.get()); rb && rb->entry_ && rb->world_ == this) return rb->entry_;
  return nullptr;
}

void World::ClearFixtures(ColliderEntry& c) {
  // Must run while c.body still names the body that holds the fixtures. A static body of its own
  // is destroyed whole and takes its fixtures with it; on a shared body only this collider's
  // fixtures go.
  if (c.own) {
    world.DestroyBody(c.own);
    c.own = nullptr;
  } else if (c.body) {
    for (b2Fixture* f : c.fixtures) c.body->body->DestroyFixture(f);
  }
  c.fixtures.clear();
  c.placed = false;
}

ShapePlacement2D World::PlacementOf(const ColliderEntry& c) const {
  const Transform& t = c.collider->GetTransform();
  // Box2D bodies have no scale, so it is carried here and worked into the shapes. Mirrored objects
  // count as unmirrored.
  Vec3 scale = glm::abs(t.LossyScale());
  ShapePlacement2D at;
  at.scale = Vec2(scale.x, scale.y);
  if (!c.body) return at;  // its own static body sits at its object
  const Transform& bt = c.body->rb->GetTransform();
  float bodyAngle = AngleOf(bt.Rotation());
  // The offset is turned back by the body's angle. With the body at (2, 0) turned 90 degrees and
  // the collider at (2, 3), d is (0, 3) and the position becomes (3, 0): three units along the
  // body's own x axis.
  Vec2 d = Vec2(t.Position()) - Vec2(bt.Position());
  float cs = std::cos(-bodyAngle), sn = std::sin(-bodyAngle);
  at.position = Vec2(d.x * cs - d.y * sn, d.x * sn + d.y * cs);
  at.angle = WrapPi(AngleOf(t.Rotation()) - bodyAngle);
  return at;
}

void World::Place(ColliderEntry& c) {
  const Transform& t = c.collider->GetTransform();
  // Set before AddFixtures, which builds the shapes from it; Step later compares against it to see
  // whether the collider moved on its body.
  c.at = PlacementOf(c);
  b2Body* target = nullptr;
  if (c.body) {
    target = c.body->body;
  } else {
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = B2(Vec2(t.Position()));
    def.angle = AngleOf(t.Rotation());
    c.own = world.CreateBody(&def);
    target = c.own;
  }
  b2Fixture* last = target->GetFixtureList();  // fixtures are prepended; the new ones come before it
  AddFixtures(c, *target);
  // Stops at the old head of the list, so fixtures of other colliders on the same body are not
  // taken. A collider without shapes ends with an empty list but still counts as placed.
  for (b2Fixture* f = target->GetFixtureList(); f && f != last; f = f->GetNext()) c.fixtures.push_back(f);
  c.placed = true;
  c.dirty = false;
  c.seenVersion = t.PoseVersion();
}

void World::AddFixtures(const ColliderEntry& c, b2Body& body) {
  const Collider2D& collider = *c.collider;
  b2FixtureDef def;
  def.density = collider.Density();
  def.friction = collider.Friction();
  def.isSensor = collider.IsTrigger();
  // Gather reads the entry back from here, so the fixtures must never outlive it.
  def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
  // The shapes come already scaled and in the body's frame. CreateFixture copies the shape, which
  // is why locals are enough.
  for (const ColliderShape2D& shape : collider.Shapes(c.at)) {
    if (auto* box = std::get_if<BoxShape2D>(&shape)) {
      b2PolygonShape made;
      made.SetAsBox(box->halfExtents.x, box->halfExtents.y, B2(box->center), box->angle);
      def.shape = &made;
      body.CreateFixture(&def);
    } else if (auto* edge = std::get_if<EdgeShape2D>(&shape)) {
      b2EdgeShape made;
      // Collides from both sides, whatever the order of the points.
      made.SetTwoSided(B2(edge->a), B2(edge->b));
      def.shape = &made;
      body.CreateFixture(&def);
    } else if (auto* disc = std::get_if<CircleShape2D>(&shape)) {
      b2CircleShape made;
      made.m_p = B2(disc->center);
      made.m_radius = disc->radius;
      def.shape = &made;
      body.CreateFixture(&def);
    }
  }
}

void World::ApplyBodySettings(BodyEntry& b) {
  Rigidbody2D& rb = *b.rb;
  b2Body& body = *b.body;
  // Type comes before mass, because Box2D keeps mass only for dynamic bodies.
  body.SetType(rb.type_ == RigidbodyType2D::Dynamic     ? b2_dynamicBody
               : rb.type_ == RigidbodyType2D::Kinematic ? b2_kinematicBody
                                                        : b2_staticBody);
  body.SetGravityScale(rb.gravityScale_);
  body.SetBullet(rb.detection_ == CollisionDetectionMode2D::Continuous);
  // Bodies never sleep, so changes that do not wake a body in Box2D, such as new gravity or a
  // moved transform, still take effect.
  body.SetSleepingAllowed(false);
  // Works mass, centre and inertia out from the fixtures again, which also undoes a mass set by
  // hand earlier.
  body.ResetMassData();
  if (!rb.autoMass_ && body.GetType() == b2_dynamicBody) {
    b2MassData md;
    body.GetMassData(&md);
    // Box2D gives and takes inertia about the body's origin. It is moved to the centre of mass,
    // scaled with the mass and moved back. Mass 2, centre (1, 0), inertia 5 and a wanted mass of 4
    // give (5 - 2) * 2 = 6, then 6 + 4 = 10. Without fixture mass the inertia stays 0 and torque
    // does not turn the body.
    float c2 = b2Dot(md.center, md.center);
    float centreI = md.mass > 0 ? (md.I - md.mass * c2) * (rb.mass_ / md.mass) : 0;
    md.mass = rb.mass_;
    md.I = centreI > 0 ? centreI + rb.mass_ * c2 : 0;
    body.SetMassData(&md);
  }
  b.dirty = false;
}

void World::Resolve() {
  if (!dirty) return;
  dirty = false;
  bool all = bodiesChanged;
  bodiesChanged = false;
  for (auto& cp : colliders) {
    ColliderEntry& c = *cp;
    // As long as no body came or went, only new or changed colliders need work.
    if (!all && c.placed && !c.dirty) continue;
    BodyEntry* nb = FindBody(c.collider->GetTransform());
    // After a change of bodies, a collider that still belongs to the same one keeps its fixtures,
    // and with them its contacts in Box2D.
    if (c.placed && !c.dirty && nb == c.body) continue;
    // The body that loses the fixtures needs its mass worked out again, as does the one that gains
    // them below.
    if (c.body) c.body->dirty = true;
    // Before c.body changes, since it takes the fixtures off the old body.
    ClearFixtures(c);
    c.body = nb;
    if (nb) nb->dirty = true;
    Place(c);
  }
  // Last, because mass comes from the finished set of fixtures.
  for (auto& b : bodies)
    if (b->dirty) ApplyBodySettings(*b);
}

void World::Step(float dt) {
  // Written this way round so that NaN is refused along with zero and negative steps.
  if (!(dt > 0)) return;
  lastDt = dt;
  // Backwards, because RemoveCollider erases from this vector; the indices still to be visited
  // stay valid. The loop over bodies does the same.
  for (size_t i = colliders.size(); i-- > 0;) {
    Collider2D* c = colliders[i]->collider;
    if (c->IsDestroying() || c->Object().IsDestroying()) RemoveCollider(*c);
  }
  for (size_t i = bodies.size(); i-- > 0;) {
    Rigidbody2D* rb = bodies[i]->rb;
    if (rb->IsDestroying() || rb->Object().IsDestroying()) RemoveBody(*rb);
  }
  // Colliders whose transform changed: a new body above them, or a new place on it.
  for (auto& c : colliders) {
    uint64_t v = c->collider->GetTransform().PoseVersion();
    if (v == c->seenVersion) continue;
    c->seenVersion = v;
    if (!c->placed) continue;
    if (c->own) {
      const Transform& t = c->collider->GetTransform();
      c->own->SetTransform(B2(Vec2(t.Position())), AngleOf(t.Rotation()));
    } else if (FindBody(c->collider->GetTransform()) != c->body) {
      c->dirty = true;
      dirty = true;
    } else if (&c->collider->Object() != &c->body->rb->Object()) {
      // Moved on its body, or only carried along by it?
      ShapePlacement2D now = PlacementOf(*c);
      // The placement is worked out from two world poses, so a collider merely carried along
      // differs by rounding. Without this tolerance a moving body could have its fixtures made
      // again at each step.
      if (glm::length(now.position - c->at.position) > 1e-5f || std::abs(now.angle - c->at.angle) > 1e-5f ||
          glm::length(now.scale - c->at.scale) > 1e-5f) {
        c->dirty = true;
        dirty = true;
      }
    }
  }
  // From here on each collider is placed and each body has its real type, which the loop below
  // reads.
  Resolve();

  for (auto& bp : bodies) {
    BodyEntry& b = *bp;
    const Transform& t = b.rb->GetTransform();
    uint64_t v = t.PoseVersion();
    b2Body& body = *b.body;
    if (body.GetType() == b2_kinematicBody) {
      // Moved by velocity so that it arrives where its transform is at the end of the step.
      b2Vec2 target = B2(Vec2(t.Position()));
      // SetTransform would jump there without pushing anything. Being 0.1 away with a step of 0.02
      // gives a speed of 5.
      body.SetLinearVelocity((1.0f / dt) * (target - body.GetPosition()));
      body.SetAngularVelocity(WrapPi(AngleOf(t.Rotation()) - body.GetAngle()) / dt);
    } else if (v != b.writtenVersion) {
      body.SetTransform(B2(Vec2(t.Position())), AngleOf(t.Rotation()));
    }
    b.writtenVersion = v;
  }

  // 8 velocity and 3 position iterations.
  world.Step(dt, 8, 3);

  std::vector<BodyEntry*> order;
  for (auto& b : bodies) {
    // Only dynamic bodies write back; for the others the transform leads.
    if (b->body->GetType() != b2_dynamicBody) continue;
    int depth = 0;
    for (const Transform* t = b->rb->GetTransform().Parent(); t; t = t->Parent()) ++depth;
    b->depth = depth;
    order.push_back(b.get());
  }
  // Parents first: writing a parent carries its children along, so a child's own pose must be
  // written, and its version noted, afterwards.
  std::stable_sort(order.begin(), order.end(), [](auto* x, auto* y) { return x->depth < y->depth; });
  for (BodyEntry* b : order) {
    Transform& t = b->rb->GetTransform();
    b2Vec2 p = b->body->GetPosition();
    // Depth z is kept, while the rotation becomes one about z alone.
    t.SetPositionAndRotation(Vec3(p.x, p.y, t.Position().z), math::AngleAxis(b->body->GetAngle() * math::kRad2Deg, {0, 0, 1}));
    // Marks the pose as physics' own, so the next step does not take it for an outside move.
    b->writtenVersion = t.PoseVersion();
  }
  // After the poses are written, so callbacks see where things ended up, and after the loops
  // above, so a callback that adds or removes components does not disturb them.
  Gather();
  contacts.Deliver();
}

void World::Gather() {
  contacts.BeginGather();
  for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
    // Box2D lists pairs as soon as their bounding boxes overlap; only those whose shapes touch
    // count.
    if (!c->IsTouching()) continue;
    bool swap = false;
    // The same two colliders can come up several times, once for each touching pair of fixtures.
    // Swap tells whether side a is the collider of fixture B.
    auto* p = contacts.Touch(reinterpret_cast<ColliderEntry*>(c->GetFixtureA()->GetUserData().pointer),
                             reinterpret_cast<ColliderEntry*>(c->GetFixtureB()->GetUserData().pointer), swap);
    if (!p || p->trigger) continue;
    b2WorldManifold wm;
    c->GetWorldManifold(&wm);
    // Box2D's normal points from fixture A to fixture B; side a wants it pointing at itself.
    Vec2 normal = ToVec2(wm.normal) * (swap ? 1.0f : -1.0f);
    // Only the first pointCount entries of wm.points are filled in.
    for (int i = 0; i < c->GetManifold()->pointCount; ++i) p->contacts.push_back({ToVec2(wm.points[i]), normal});
  }
}

}  // namespace physics2d_detail

namespace {

bool FiniteVec2(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// A point of the collider's local plane in its body's frame.
Vec2 InBody(const ShapePlacement2D& at, Vec2 local) {
  // Scale, then turn, then shift. With scale (2, 1), angle 90 degrees and position (1, 0), the
  // point (1, 0) becomes (2, 0), (0, 2) and at last (1, 2).
  Vec2 s = local * at.scale;
  float cs = std::cos(at.angle), sn = std::sin(at.angle);
  return {at.position.x + s.x * cs - s.y * sn, at.position.y + s.x * sn + s.y * cs};
}

}  // namespace

// ---------------- colliders ----------------

Collider2D::~Collider2D() {
  // Does nothing after OnDisable or OnDestroy, because RemoveCollider clears world_.
  if (world_) world_->RemoveCollider(*this);
}

void Collider2D::OnEnable() { PhysicsWorld2D::Internal(GetEngine()).AddCollider(*this); }

void Collider2D::OnDisable() {
  if (world_) world_->RemoveCollider(*this);
}

void Collider2D::OnDestroy() {
  if (world_) world_->RemoveCollider(*this);
}

void Collider2D::ShapeChanged() {
  // An unregistered collider only stores the setting; its shapes are built from it once it is
  // enabled.
  if (!entry_) return;
  entry_->dirty = true;
  world_->dirty = true;  // made again at the next step or query
}

void Collider2D::SetTrigger(bool trigger) {
  if (trigger == trigger_) return;
  trigger_ = trigger;
  if (!world_) return;
  // Its contacts change kind: they end here and begin again as the new kind.
  physics2d_detail::World* w = world_;
  w->RemoveCollider(*this);
  w->AddCollider(*this);
}

void Collider2D::SetOffset(Vec2 offset) {
  if (!FiniteVec2(offset)) {
    Log::Warning("collider offset must be finite; kept as it was");
    return;
  }
  offset_ = offset;
  ShapeChanged();
}

void Collider2D::SetDensity(float density) {
  // The negated comparison also refuses NaN, and isfinite refuses infinity.
  if (!(density >= 0) || !std::isfinite(density)) {
    Log::Warning("collider density must be a finite number of at least 0; kept as it was");
    return;
  }
  density_ = density;
  ShapeChanged();
}

void Collider2D::SetFriction(float friction) {
  if (!(friction >= 0) || !std::isfinite(friction)) {
    Log::Warning("collider friction must be a finite number of at least 0; kept as it was");
    return;
  }
  friction_ = friction;
  ShapeChanged();
}

Rigidbody2D* Collider2D::AttachedRigidbody() const {
  if (!world_) return nullptr;
  // The collider may be waiting for its body, or have lost it, so pending changes are settled
  // before reading.
  world_->Resolve();
  return entry_ && entry_->body ? entry_->body->rb : nullptr;
}

void BoxCollider2D::SetSize(Vec2 size) {
  if (!FiniteVec2(size)) {
    Log::Warning("box size must be finite; kept as it was");
    return;
  }
  size_ = glm::abs(size);
  ShapeChanged();
}

std::vector<ColliderShape2D> BoxCollider2D::Shapes(const ShapePlacement2D& at) const {
  // Size (2, 0) at scale (3, 1) gives half extents (3, 0.001).
  Vec2 half = glm::max(size_ * at.scale * 0.5f, Vec2(physics2d_detail::kMinHalfExtent));
  return {BoxShape2D{half, InBody(at, Offset()), at.angle}};
}

void EdgeCollider2D::SetPoints(std::vector<Vec2> points) {
  // All points are checked before any is stored, so one bad point leaves the old line whole.
  for (Vec2 p : points)
    if (!FiniteVec2(p)) {
      Log::Warning("edge collider points must be finite; kept as they were");
      return;
    }
  points_ = std::move(points);
  ShapeChanged();
}

void EdgeCollider2D::SetEdgeRadius(float radius) {
  if (!(radius >= 0) || !std::isfinite(radius)) {
    Log::Warning("edge radius must be a finite number of at least 0; kept as it was");
    return;
  }
  edgeRadius_ = radius;
  ShapeChanged();
}

std::vector<ColliderShape2D> EdgeCollider2D::Shapes(const ShapePlacement2D& at) const {
  // Repeated points (a finger held still) would make zero-length segments.
  std::vector<Vec2> pts;
  for (Vec2 p : points_) {
    Vec2 q = InBody(at, p + Offset());
    // Compared with the last point kept, not the last one given, so a slow drift in tiny steps
    // still yields a point once it adds up.
    if (pts.empty() || glm::distance(pts.back(), q) > physics2d_detail::kMinPointGap) pts.push_back(q);
  }
  // One point or none makes no segment: the collider stays registered but has no fixtures.
  if (pts.size() < 2) return {};
  std::vector<ColliderShape2D> shapes;
  // The larger scale is used for both axes, so the end discs stay round.
  float r = edgeRadius_ * std::max(at.scale.x, at.scale.y);
  for (size_t i = 0; i + 1 < pts.size(); ++i) {
    Vec2 a = pts[i], b = pts[i + 1];
    if (r > 0) {
      // A rounded segment: a box along it, closed by discs at its ends.
      Vec2 d = b - a;
      // From (0, 0) to (4, 0) with radius 0.5 the box has half extents (2, 0.5) around (2, 0).
      shapes.push_back(BoxShape2D{{std::max(glm::length(d) * 0.5f, physics2d_detail::kMinHalfExtent), r}, 0.5f * (a + b),
                                  std::atan2(d.y, d.x)});
    } else {
      shapes.push_back(EdgeShape2D{a, b});
    }
  }
  // One disc for each point, shared by the segments that meet there: three points give two boxes
  // and three discs.
  if (r > 0)
    for (Vec2 p : pts) shapes.push_back(CircleShape2D{p, r});
  return shapes;
}

// ---------------- Rigidbody2D ----------------

Rigidbody2D::~Rigidbody2D() {
  if (world_) world_->RemoveBody(*this);
}

void Rigidbody2D::OnEnable() { PhysicsWorld2D::Internal(GetEngine()).AddBody(*this); }

void Rigidbody2D::OnDisable() {
  if (world_) world_->RemoveBody(*this);
}

void Rigidbody2D::OnDestroy() {
  if (world_) world_->RemoveBody(*this);
}

namespace {
// Applied at the next step, force or query.
void Reapply(physics2d_detail::World* w, physics2d_detail::BodyEntry* e) {
  // Both are null while the body is not registered; AddBody's fresh entry is dirty anyway and
  // picks the settings up.
  if (!w || !e) return;
  e->dirty = true;
  w->dirty = true;
}
}  // namespace

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
  type_ = type;
  Reapply(world_, entry_);
}

float Rigidbody2D::Mass() const {
  // Automatic mass is known only to Box2D, once the fixtures are up to date. Otherwise, or while
  // unregistered, the value from SetMass is returned.
  if (entry_ && autoMass_) {
    world_->Resolve();
    return entry_->body->GetMass();
  }
  return mass_;
}

void Rigidbody2D::SetMass(float mass) {
  if (!(mass > 0) || !std::isfinite(mass)) {
    Log::Warning("rigid body mass must be a finite number above 0; kept as it was");
    return;
  }
  mass_ = mass;
  Reapply(world_, entry_);
}

void Rigidbody2D::SetUseAutoMass(bool use) {
  autoMass_ = use;
  Reapply(world_, entry_);
}

void Rigidbody2D::SetGravityScale(float scale) {
  if (!std::isfinite(scale)) return;
  gravityScale_ = scale;
  Reapply(world_, entry_);
}

void Rigidbody2D::SetCollisionDetection(CollisionDetectionMode2D mode) {
  detection_ = mode;
  Reapply(world_, entry_);
}

Vec2 Rigidbody2D::Velocity() const {
  // While registered, Box2D holds the velocity; velocity_ only bridges the time without a body.
  return entry_ ? physics2d_detail::ToVec2(entry_->body->GetLinearVelocity()) : velocity_;
}

void Rigidbody2D::SetVelocity(Vec2 v) {
  if (!FiniteVec2(v)) return;
  if (entry_) entry_->body->SetLinearVelocity(physics2d_detail::B2(v));
  else velocity_ = v;
}

float Rigidbody2D::AngularVelocity() const {
  return entry_ ? entry_->body->GetAngularVelocity() * math::kRad2Deg : angularVelocity_;
}

void Rigidbody2D::SetAngularVelocity(float w) {
  if (!std::isfinite(w)) return;
  if (entry_) entry_->body->SetAngularVelocity(w * math::kDeg2Rad);
  else angularVelocity_ = w;
}

Vec2 Rigidbody2D::Position() const { return Vec2(GetTransform().Position()); }
float Rigidbody2D::Rotation() const { return physics2d_detail::AngleOf(GetTransform().Rotation()) * math::kRad2Deg; }

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
  if (!entry_ || !FiniteVec2(force)) return;
  // Gives the body its type and mass first. Box2D ignores forces on a body that is not dynamic, so
  // a push right after enabling would be lost.
  world_->Resolve();
  // A force acts over the next step, an impulse changes the velocity at once.
  if (mode == ForceMode2D::Force) entry_->body->ApplyForceToCenter(physics2d_detail::B2(force), true);
  else entry_->body->ApplyLinearImpulseToCenter(physics2d_detail::B2(force), true);
}

// ---------------- the module ----------------

PhysicsWorld2D::PhysicsWorld2D(Engine& engine) : world_(std::make_unique<physics2d_detail::World>(engine)) {
  world_->lastDt = engine.FixedDeltaTime();
}
// Defined here, where World is a complete type, as the unique_ptr needs it to delete one.
PhysicsWorld2D::~PhysicsWorld2D() = default;

PhysicsWorld2D& PhysicsWorld2D::Of(Engine& engine) {
  // The module is made on first use and found again afterwards.
  if (auto* w = engine.GetModule<PhysicsWorld2D>()) return *w;
  return engine.AddModule<PhysicsWorld2D>(engine);
}

Vec2 PhysicsWorld2D::Gravity() const { return physics2d_detail::ToVec2(world_->world.GetGravity()); }

void PhysicsWorld2D::SetGravity(Vec2 g) {
  if (!FiniteVec2(g)) {
    Log::Warning("gravity must be finite; kept as it was");
    return;
  }
  world_->world.SetGravity(physics2d_detail::B2(g));
}

int PhysicsWorld2D::BodyCount() const { return static_cast<int>(world_->bodies.size()); }
int PhysicsWorld2D::ColliderCount() const { return static_cast<int>(world_->colliders.size()); }

void PhysicsWorld2D::PhysicsStep(float dt) { world_->Step(dt); }

void PhysicsWorld2D::BeforeRemove(SceneObject& object) {
  // Both remove calls return at once for a component that is not registered, so no check is
  // needed.
  for (auto& comp : object.Components()) {
    if (auto* c = dynamic_cast<Collider2D*>(comp.get())) world_->RemoveCollider(*c);
    else if (auto* rb = dynamic_cast<Rigidbody2D*>(comp.get())) world_->RemoveBody(*rb);
  }
}

}  // namespace eng
