// The 3D physics layer through its components: bodies, contacts, filtering, casts, wheels.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/modules/physics.h"
#include "fixture.h"

namespace {

using namespace eng;

// Writes every contact callback it hears into a shared list, with the first contact normal.
struct Recorder : Component {
  // Set by Listen or by hand before the first callback. The list is shared, so the order of its
  // lines is the order of callbacks across all the recorders writing to it.
  std::vector<std::string>* log = nullptr;
  Vec3 lastNormal{0};
  void Note(const char* what, const std::string& other) { log->push_back(Object().Name() + " " + what + " " + other); }
  void OnCollisionEnter(const Collision& c) override {
    Note("enter", c.object->Name());
    // Only an enter updates the normal, so it still describes the first touch however the pair
    // moves afterwards.
    if (!c.contacts.empty()) lastNormal = c.contacts[0].normal;
  }
  void OnCollisionStay(const Collision& c) override { Note("stay", c.object->Name()); }
  void OnCollisionExit(const Collision& c) override { Note("exit", c.object->Name()); }
  void OnTriggerEnter(Collider& o) override { Note("trigger-enter", o.Object().Name()); }
  void OnTriggerStay(Collider& o) override { Note("trigger-stay", o.Object().Name()); }
  void OnTriggerExit(Collider& o) override { Note("trigger-exit", o.Object().Name()); }
};

class PhysicsTest : public lc::test::EngineTest {
 protected:
  PhysicsTest() { engine().SetFrameDuration(0.02); }  // one physics step a frame

  // The position is set after parenting and is in world space, so callers pass world coordinates
  // for children too, as Build does with its wheels.
  SceneObject& Make(const std::string& name, Vec3 at, Transform* parent = nullptr) {
    SceneObject& o = engine().CreateObject(name, parent);
    o.GetTransform().SetPosition(at);
    return o;
  }
  SceneObject& Ground() {
    // One unit high and centred at -0.5, so the top is at y = 0 and a resting ball's centre sits
    // at its radius.
    SceneObject& g = Make("Ground", {0, -0.5f, 0});
    g.AddComponent<BoxCollider>()->SetSize({200, 1, 200});
    return g;
  }
  SceneObject& Ball(const std::string& name, Vec3 at, float radius = 0.5f) {
    SceneObject& b = Make(name, at);
    b.AddComponent<SphereCollider>()->SetRadius(radius);
    b.AddComponent<Rigidbody>();
    return b;
  }
  Recorder& Listen(SceneObject& o) {
    auto* r = o.AddComponent<Recorder>();
    r->log = &events;
    return *r;
  }
  // Matches the whole line, so plain and trigger callbacks of the same pair are counted apart.
  int Count(const std::string& line) const { return static_cast<int>(std::count(events.begin(), events.end(), line)); }
  std::vector<std::string> events;
};

TEST_F(PhysicsTest, ABodyFallsRestsAndBothSidesHearTheLandingWithOpposedNormals) {
  // The ground has to be made before the ball: the order of the first two events checked below
  // follows the order in which the colliders were registered.
  SceneObject& ground = Ground();
  SceneObject& ball = Ball("Ball", {0, 5, 0});
  Recorder& g = Listen(ground);
  Recorder& b = Listen(ball);
  RunSeconds(3);
  EXPECT_NEAR(ball.GetTransform().Position().y, 0.5f, 0.03f);
  EXPECT_LT(glm::length(ball.GetComponent<Rigidbody>()->Velocity()), 0.05f);
  // Stops the test before it reads events[0] and events[1] from a list that is too short.
  ASSERT_GE(events.size(), 4u);
  // The first-registered collider's side hears first.
  EXPECT_EQ(events[0], "Ground enter Ball");
  EXPECT_EQ(events[1], "Ball enter Ground");
  EXPECT_EQ(Count("Ball enter Ground"), 1);
  EXPECT_GT(Count("Ball stay Ground"), 10);
  EXPECT_EQ(Count("Ball exit Ground"), 0);
  EXPECT_NEAR(b.lastNormal.y, 1, 1e-3f);  // out of the ground, towards the ball
  EXPECT_NEAR(g.lastNormal.y, -1, 1e-3f);
}

TEST_F(PhysicsTest, SettingThePositionMovesTheBodyAndLiftingItEndsTheContact) {
  Ground();
  SceneObject& ball = Ball("Ball", {0, 0.5f, 0});
  Listen(ball);
  // The ball starts exactly on the ground, and these frames let the contact be reported before the
  // ball is moved away.
  RunFrames(20);
  ASSERT_EQ(Count("Ball enter Ground"), 1);
  ball.GetTransform().SetPosition({3, 10, 0});
  RunFrames(1);
  // One frame is enough for the exit: the move reaches the body in the next step, and that same
  // step finds the pair apart.
  EXPECT_EQ(Count("Ball exit Ground"), 1);
  EXPECT_NEAR(ball.GetTransform().Position().x, 3, 1e-4f);
  EXPECT_NEAR(ball.GetTransform().Position().y, 10, 0.05f);
  RunSeconds(3);
  EXPECT_EQ(Count("Ball enter Ground"), 2);
  EXPECT_NEAR(ball.GetTransform().Position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsTest, CallbacksReachDisabledComponents) {
  SceneObject& ground = Ground();
  Recorder& r = Listen(ground);
  // Switched off before the ball lands, so the enter can only arrive if dispatch ignores the
  // enabled state.
  r.SetEnabled(false);
  Ball("Ball", {0, 1, 0});
  RunSeconds(1);
  EXPECT_EQ(Count("Ground enter Ball"), 1);
}

// Only components with a contact callback are called; one callback is enough, and a class
// inheriting its callbacks from a base class hears them too.
TEST_F(PhysicsTest, ComponentsWithAnyContactCallbackAreCalledWhateverDeclaresIt) {
  struct ExitOnly : Component {
    int exits = 0;
    void OnCollisionExit(const Collision&) override { ++exits; }
  };
  // Overrides nothing itself, so its callbacks come from Recorder alone.
  struct Inherits : Recorder {};
  struct Deaf : Component {};
  Ground();
  SceneObject& ball = Ball("Ball", {0, 0.5f, 0});
  ball.AddComponent<Deaf>();
  auto* exitOnly = ball.AddComponent<ExitOnly>();
  ball.AddComponent<Inherits>()->log = &events;
  // Hooks() is a set of bits. A class that overrides no contact callback carries neither the 3D
  // nor the 2D bit, which is how it can be passed over.
  EXPECT_EQ(ball.GetComponent<Deaf>()->Hooks() & (kHookContact | kHookContact2D), 0u);
  RunFrames(20);
  EXPECT_EQ(Count("Ball enter Ground"), 1);
  ball.GetTransform().SetPosition({3, 10, 0});
  RunFrames(1);
  EXPECT_EQ(exitOnly->exits, 1);
  EXPECT_EQ(Count("Ball exit Ground"), 1);
}

TEST_F(PhysicsTest, TriggersReportEnterStayExitForAKinematicBodyMovedByItsTransform) {
  SceneObject& zone = Make("Zone", {0, 0, 0});
  auto* box = zone.AddComponent<BoxCollider>();
  box->SetSize({2, 2, 2});
  box->SetTrigger(true);
  SceneObject& mover = Make("Mover", {-5, 0, 0});
  mover.AddComponent<SphereCollider>();
  mover.AddComponent<Rigidbody>()->SetKinematic(true);
  Listen(zone);
  Listen(mover);
  for (int i = 0; i < 100; ++i) {
    // The mover goes from x = -5 to 5. The zone reaches from -1 to 1 and the sphere's radius is
    // 0.5, so they overlap between -1.5 and 1.5, about 30 steps, which leaves room above the 20
    // stays asked for below.
    mover.GetTransform().Translate({0.1f, 0, 0}, Space::World);
    RunFrames(1);
  }
  EXPECT_EQ(Count("Zone trigger-enter Mover"), 1);
  EXPECT_EQ(Count("Mover trigger-enter Zone"), 1);
  EXPECT_GT(Count("Zone trigger-stay Mover"), 20);
  EXPECT_EQ(Count("Zone trigger-exit Mover"), 1);
  // Gives the index of a line's first occurrence, or the length of the list if it was not logged.
  auto at = [&](const std::string& s) { return std::find(events.begin(), events.end(), s) - events.begin(); };
  EXPECT_LT(at("Zone trigger-enter Mover"), at("Zone trigger-stay Mover"));
  EXPECT_LT(at("Zone trigger-stay Mover"), at("Zone trigger-exit Mover"));
  EXPECT_EQ(Count("Zone enter Mover"), 0);  // a trigger never collides
}

// A trigger that stands still is not looked at again until it or what it touches moves
// far enough to matter: it must still hear every step's stay, leave on the step its gap to
// the ground passes the contact offset (1 cm) however slowly it creeps, and leave at once
// when the ground under it moves away.
TEST_F(PhysicsTest, AStillTriggerStaysTouchingAndLeavesOnTheStepItsGapPassesTheOffset) {
  SceneObject& ground = Ground();  // top at y = 0
  // Half a unit above and below its centre, so the bottom starts at -0.05, 5 cm inside the ground.
  SceneObject& volume = Make("Volume", {0, 0.45f, 0});
  auto* box = volume.AddComponent<BoxCollider>();
  box->SetSize({1, 1, 1});
  box->SetTrigger(true);
  volume.AddComponent<Rigidbody>()->SetKinematic(true);
  Listen(volume);
  RunFrames(50);
  EXPECT_EQ(Count("Volume trigger-enter Ground"), 1);
  // The first of the 50 steps reports the enter and no stay; the other 49 report a stay each.
  EXPECT_EQ(Count("Volume trigger-stay Ground"), 49) << "a stay every step while it stands still";

  // Up a millimetre a step: touching while the gap is under the offset, gone after it.
  int left = -1;
  // From -0.05 to the offset at 0.01 is 60 mm, so the exit is due after about 60 steps. The limit
  // of 100 ends the loop if it does not come.
  for (int step = 0; step < 100 && left < 0; ++step) {
    volume.GetTransform().Translate({0, 0.001f, 0}, Space::World);
    // Counted before the frame, so that the comparison afterwards speaks of this one step.
    const int stays = Count("Volume trigger-stay Ground");
    RunFrames(1);
    const float gap = volume.GetTransform().Position().y - 0.5f;
    const bool stayed = Count("Volume trigger-stay Ground") > stays;
    if (Count("Volume trigger-exit Ground") > 0) left = step;
    // The two checks leave half a millimetre free on either side of 1 cm. Inside that band
    // rounding may decide, and either answer is accepted.
    if (gap < 0.0095f) {
      EXPECT_TRUE(stayed) << "gap " << gap;
    }
    if (gap > 0.0105f) {
      EXPECT_GE(left, 0) << "gap " << gap;
    }
  }
  // Also fails if the exit never came: after 100 steps the gap would be 0.05.
  EXPECT_NEAR(volume.GetTransform().Position().y - 0.5f, 0.01f, 0.0015f) << "left at the offset";

  // Back down into the ground, still a while, then the ground drops away beneath it.
  volume.GetTransform().SetPosition({0, 0.45f, 0});
  RunFrames(20);
  ASSERT_EQ(Count("Volume trigger-enter Ground"), 2);
  // This time the other side moves. The volume has been still for 20 frames, so the ground's move
  // alone has to bring the pair up for another look.
  ground.GetTransform().Translate({0, -1, 0}, Space::World);
  RunFrames(1);
  EXPECT_EQ(Count("Volume trigger-exit Ground"), 2);
}

TEST_F(PhysicsTest, ABodyFallsThroughATriggerAndLandsBelow) {
  Ground();
  SceneObject& zone = Make("Zone", {0, 2, 0});
  auto* box = zone.AddComponent<BoxCollider>();
  box->SetSize({4, 1, 4});
  box->SetTrigger(true);
  SceneObject& ball = Ball("Ball", {0, 5, 0});
  Listen(ball);
  RunSeconds(3);
  // The zone spans y = 1.5 to 2.5 in the ball's path. One enter, one exit and a rest at 0.5 show
  // that it reported the ball without holding it.
  EXPECT_EQ(Count("Ball trigger-enter Zone"), 1);
  EXPECT_EQ(Count("Ball trigger-exit Zone"), 1);
  EXPECT_NEAR(ball.GetTransform().Position().y, 0.5f, 0.03f);
}

TEST_F(PhysicsTest, ASwitchedOffColliderGivesNoExitAndSwitchedBackOnAnEnter) {
  SceneObject& zone = Make("Zone", {0, 0, 0});
  auto* box = zone.AddComponent<BoxCollider>();
  box->SetSize({4, 4, 4});
  box->SetTrigger(true);
  SceneObject& body = Make("Body", {0, 0, 0});
  body.AddComponent<SphereCollider>();
  auto* rb = body.AddComponent<Rigidbody>();
  // Keeps the body inside the zone for the whole test, so every change in the events comes from
  // switching the zone.
  rb->SetUseGravity(false);
  Listen(zone);
  RunFrames(5);
  ASSERT_EQ(Count("Zone trigger-enter Body"), 1);
  box->SetEnabled(false);
  RunFrames(5);
  EXPECT_EQ(Count("Zone trigger-exit Body"), 0);
  // Taken while the collider is off, so the later comparison counts only stays that came after it
  // was switched back on.
  int stays = Count("Zone trigger-stay Body");
  box->SetEnabled(true);
  RunFrames(5);
  EXPECT_EQ(Count("Zone trigger-enter Body"), 2);
  EXPECT_GT(Count("Zone trigger-stay Body"), stays);
  // Deactivating the object behaves the same.
  zone.SetActive(false);
  RunFrames(3);
  zone.SetActive(true);
  RunFrames(3);
  EXPECT_EQ(Count("Zone trigger-exit Body"), 0);
  EXPECT_EQ(Count("Zone trigger-enter Body"), 3);
}

TEST_F(PhysicsTest, DestroyingATouchingColliderEndsItsContactsQuietly) {
  SceneObject& ground = Ground();
  Listen(ground);
  SceneObject& a = Ball("A", {0, 0.5f, 0});
  SceneObject& b = Ball("B", {3, 0.5f, 0});
  // The balls are 3 apart with a radius of 0.5, so each touches only the ground.
  RunFrames(10);
  ASSERT_EQ(Count("Ground enter A"), 1);
  ASSERT_EQ(Count("Ground enter B"), 1);
  engine().Destroy(a);                              // the whole object
  engine().Destroy(*b.GetComponent<SphereCollider>());  // only its collider
  RunFrames(10);
  EXPECT_EQ(Count("Ground exit A"), 0);
  EXPECT_EQ(Count("Ground exit B"), 0);
  // Both ways of destroying unregister the collider, which leaves the ground's.
  EXPECT_EQ(PhysicsWorld::Of(engine()).ColliderCount(), 1);
  // B keeps its body and, without a collider, falls through the ground.
  EXPECT_LT(b.GetTransform().Position().y, 0.3f);
}

TEST_F(PhysicsTest, AColliderDestroyedInsideItsOwnCallbackIsSafe) {
  struct SelfDestruct : Component {
    // Destroys the object while the step's contacts are being reported, so dispatch must cope with
    // one side going away in the middle.
    void OnCollisionEnter(const Collision&) override { GetEngine().Destroy(Object()); }
  };
  Ground();
  SceneObject& ball = Ball("Ball", {0, 1, 0});
  ball.AddComponent<SelfDestruct>();
  // A reference that turns false once the object is gone. After the run the plain reference `ball`
  // must not be used.
  ObjectRef ref(&ball);
  RunSeconds(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(PhysicsWorld::Of(engine()).BodyCount(), 0);
}

TEST_F(PhysicsTest, AStaticColliderIsWhereItsTransformIsFromTheNextStepHoweverItMoved) {
  // The step looks only at colliders whose transforms moved: moves of their own, of a
  // parent, by reparenting, and removals in the frame they are destroyed must all count.
  SceneObject& holder = Make("Holder", {0, 0, 0});
  SceneObject& wall = Make("Wall", {0, 0, 5}, &holder.GetTransform());
  wall.AddComponent<BoxCollider>()->SetSize({2, 2, 1});
  SceneObject& other = Make("Other", {40, 0, 0});
  PhysicsWorld& world = PhysicsWorld::Of(engine());
  // Where a ray along +z at this x meets the wall first; -1 for no hit.
  auto hitAt = [&](float x) {
    RaycastHit hit;
    return world.Raycast({x, 0, -10}, {0, 0, 1}, hit, 100) ? hit.point.z : -1.0f;
  };
  struct Step {
    const char* what;
    std::function<void()> move;
    float x, z;  // where a ray finds the wall afterwards
    float oldX;  // where it no longer does
  };
  // The rows run in order and build on one another. In "own move" the holder is already at x = 20,
  // and local z = 8 puts the front face of the 1 deep wall at 7.5. In "reparented" the false keeps
  // the local position, so the wall jumps to the new parent's x = 40.
  const Step steps[] = {
      {"placed", [] {}, 0, 4.5f, 20},
      {"parent moved", [&] { holder.GetTransform().SetPosition({20, 0, 0}); }, 20, 4.5f, 0},
      {"own move", [&] { wall.GetTransform().SetLocalPosition({0, 0, 8}); }, 20, 7.5f, 0},
      {"reparented", [&] { wall.GetTransform().SetParent(&other.GetTransform(), false); }, 40, 7.5f, 20},
      {"parent turned", [&] { other.GetTransform().SetEulerAngles({0, 90, 0}); }, 48, -1, 40},
  };
  for (const Step& s : steps) {
    s.move();
    // The ray is cast after a step, because it is the step that takes over the transforms that
    // moved.
    RunFrames(1);
    EXPECT_NEAR(hitAt(s.x), s.z, 1e-3f) << s.what;
    EXPECT_EQ(hitAt(s.oldX), -1.0f) << s.what;
  }
  // Destroyed: out of the step of the frame it is destroyed in, so what it held falls in
  // that step already.
  SceneObject& shelf = Make("Shelf", {20, -0.5f, 0}, &holder.GetTransform());
  shelf.AddComponent<BoxCollider>()->SetSize({4, 1, 4});
  SceneObject& ball = Ball("Ball", {20, 0.5f, 0});
  RunSeconds(1);
  auto* body = ball.GetComponent<Rigidbody>();
  // The ball has to be at rest first; otherwise the fall checked below would not prove that the
  // shelf has gone.
  ASSERT_NEAR(body->Velocity().y, 0, 0.05f);
  engine().Destroy(shelf);
  RunFrames(1);
  EXPECT_LT(body->Velocity().y, -0.1f);
}

TEST_F(PhysicsTest, AKinematicBodyTouchingAStaticColliderIsReported) {
  SceneObject& ground = Ground();
  SceneObject& hanging = Make("Hanging", {0, 3, 0});
  auto* capsule = hanging.AddComponent<CapsuleCollider>();
  capsule->SetCenter({0, 1, 0});
  // Kinematic against static: neither side is dynamic, and the pair is reported because both
  // objects carry a listener.
  hanging.AddComponent<Rigidbody>()->SetKinematic(true);
  Recorder& r = Listen(hanging);
  Listen(ground);
  for (int i = 0; i < 60; ++i) {
    // 60 frames of 0.1 take it from y = 3 to -3, right through the ground. Nothing pushes a
    // kinematic body back, so there is one long contact and a single enter.
    hanging.GetTransform().Translate({0, -0.1f, 0}, Space::World);
    RunFrames(1);
  }
  EXPECT_EQ(Count("Hanging enter Ground"), 1);
  EXPECT_EQ(Count("Ground enter Hanging"), 1);
  EXPECT_NEAR(r.lastNormal.y, 1, 1e-2f);
  // It followed its transform all the way, through the ground.
  EXPECT_NEAR(hanging.GetTransform().Position().y, -3, 1e-3f);
}

// A pair that no one hears (no dynamic body, no trigger, no contact callback) is let back in
// at the next step once a callback arrives on either side, and leaves again when it goes.
TEST_F(PhysicsTest, AnUnheardKinematicPairIsReportedOnceACallbackArrives) {
  SceneObject& ground = Ground();
  SceneObject& standing = Make("Standing", {0, 0.5f, 0});
  standing.AddComponent<CapsuleCollider>()->SetCenter({0, 0.5f, 0});
  standing.AddComponent<Rigidbody>()->SetKinematic(true);
  RunFrames(5);
  EXPECT_TRUE(events.empty());
  // The listener arrives when the pair has been overlapping for five steps, and it still gets an
  // enter first and not a stay.
  Recorder& onGround = Listen(ground);
  RunFrames(1);
  EXPECT_EQ(Count("Ground enter Standing"), 1);
  RunFrames(2);
  EXPECT_EQ(Count("Ground stay Standing"), 2);
  // Destroys the recorder component only; the ground and its collider remain.
  engine().Destroy(onGround);
  RunFrames(3);
  // Cleared so that the comparison below covers the whole list: one enter, no stay with it, and
  // nothing from the ground, whose listener is gone.
  events.clear();
  Listen(standing);
  RunFrames(1);
  EXPECT_EQ(events, std::vector<std::string>{"Standing enter Ground"});
}

TEST_F(PhysicsTest, AKinematicBodyPushesADynamicOneWithItsInferredVelocity) {
  Ground();
  SceneObject& ball = Ball("Ball", {0, 0.5f, 0});
  SceneObject& pusher = Make("Pusher", {-2, 0.5f, 0});
  pusher.AddComponent<BoxCollider>();
  pusher.AddComponent<Rigidbody>()->SetKinematic(true);
  for (int i = 0; i < 40; ++i) {
    // 0.05 in a step of 0.02 s is 2.5 units a second. No velocity is ever set, so the value read
    // below is worked out from the moves.
    pusher.GetTransform().Translate({0.05f, 0, 0}, Space::World);
    RunFrames(1);
  }
  EXPECT_GT(ball.GetTransform().Position().x, 0.5f);
  EXPECT_NEAR(pusher.GetComponent<Rigidbody>()->Velocity().x, 2.5f, 0.1f);
}

TEST_F(PhysicsTest, ABodysDescendantCanBeKeptFromCollidingByLayerOrByPair) {
  // Mode 0 is the control, in which the overlapping pair must collide. Mode 1 separates it by
  // layer and mode 2 by naming the two colliders.
  for (int mode = 0; mode < 3; ++mode) {
    SCOPED_TRACE(mode);
    events.clear();
    SceneObject& character = Make("Character", {mode * 10.0f, 5, 0});
    character.AddComponent<CapsuleCollider>();
    auto* rb = character.AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    SceneObject& pivot = Make("Pivot", {mode * 10.0f, 5, 0}, &character.GetTransform());
    auto* pivotBox = pivot.AddComponent<BoxCollider>();
    // With its own Rigidbody the child is a body apart from the character's, so the two can
    // collide although one is the other's descendant.
    pivot.AddComponent<Rigidbody>()->SetKinematic(true);
    Listen(character);
    if (mode == 1) {
      pivot.SetLayer(9);
      PhysicsWorld::Of(engine()).IgnoreLayerCollision(9, 0);
    }
    if (mode == 2) PhysicsWorld::Of(engine()).IgnoreCollision(*character.GetComponent<CapsuleCollider>(), *pivotBox);
    RunFrames(10);
    EXPECT_EQ(Count("Character enter Pivot"), mode == 0 ? 1 : 0);
    // The layer rule belongs to the world and outlives the objects, so it is taken back before the
    // next mode. In the other modes this changes nothing.
    PhysicsWorld::Of(engine()).IgnoreLayerCollision(9, 0, false);
    engine().Destroy(character);
    RunFrames(1);
  }
}

TEST_F(PhysicsTest, ADynamicBodyOwnsItsPoseWhileAKinematicChildFollowsItsParent) {
  SceneObject& parent = Ball("Parent", {0, 20, 0});
  SceneObject& floating = Make("Floating", {5, 20, 0}, &parent.GetTransform());
  floating.AddComponent<SphereCollider>();
  floating.AddComponent<Rigidbody>()->SetUseGravity(false);
  SceneObject& carried = Make("Carried", {-5, 20, 0}, &parent.GetTransform());
  carried.AddComponent<SphereCollider>();
  carried.AddComponent<Rigidbody>()->SetKinematic(true);
  RunSeconds(1);
  // All three start at y = 20. Only the parent falls by itself, so its drop is the measure for the
  // other two: the floating child must not share it, and the carried one must share all of it.
  float fell = 20 - parent.GetTransform().Position().y;
  EXPECT_GT(fell, 4);
  EXPECT_NEAR(floating.GetTransform().Position().y, 20, 1e-3f);  // not dragged by its parent
  EXPECT_NEAR(carried.GetTransform().LocalPosition().x, -5, 1e-4f);
  EXPECT_NEAR(carried.GetTransform().Position().y, parent.GetTransform().Position().y, 1e-4f);
}

TEST_F(PhysicsTest, ReparentingABodyKeepsItAndItsVelocity) {
  SceneObject& holder = Make("Holder", {0, 0, 0});
  SceneObject& ball = Ball("Ball", {0, 50, 0});
  RunSeconds(0.5);
  Vec3 v = ball.GetComponent<Rigidbody>()->Velocity();
  ASSERT_LT(v.y, -4);
  ball.GetTransform().SetParent(&holder.GetTransform());
  holder.GetTransform().SetParent(nullptr);
  RunFrames(1);
  ball.GetTransform().SetParent(nullptr);
  RunFrames(1);
  // Moving through the hierarchy neither loses the body nor leaves a second one behind.
  EXPECT_EQ(PhysicsWorld::Of(engine()).BodyCount(), 1);
  EXPECT_LT(ball.GetComponent<Rigidbody>()->Velocity().y, v.y);  // still falling, faster
  // Under a parent that moves it, a dynamic body is carried by code moves only.
  ball.GetTransform().SetParent(&holder.GetTransform());
  float y = ball.GetTransform().Position().y;
  // The holder was at the origin, so the ball is carried 10 along x, while its height goes on
  // coming from its own fall.
  holder.GetTransform().SetPosition({10, 0, 0});
  RunFrames(1);
  EXPECT_NEAR(ball.GetTransform().Position().x, 10, 1e-3f);
  EXPECT_LT(ball.GetTransform().Position().y, y);
}

TEST_F(PhysicsTest, ARigidbodyBecomingDynamicStartsFromRestAndFalls) {
  SceneObject& pivot = Make("Pivot", {0, 10, 0});
  pivot.AddComponent<BoxCollider>();
  auto* rb = pivot.AddComponent<Rigidbody>();
  rb->SetKinematic(true);
  for (int i = 0; i < 10; ++i) {
    pivot.GetTransform().Translate({0, 0, 1}, Space::World);  // 50 units a second
    RunFrames(1);
  }
  rb->SetKinematic(false);
  RunFrames(1);
  // The speed worked out from the kinematic moves is not handed over when the body turns dynamic.
  EXPECT_NEAR(rb->Velocity().z, 0, 1e-4f);
  EXPECT_LT(rb->Velocity().y, 0);
  rb->SetKinematic(true);
  RunFrames(5);
  EXPECT_EQ(PhysicsWorld::Of(engine()).BodyCount(), 1);
}

TEST_F(PhysicsTest, RotationFreezesPerWorldAxis) {
  SceneObject& o = Make("Spinner", {0, 10, 0});
  o.AddComponent<BoxCollider>();
  auto* rb = o.AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  rb->SetConstraints(kFreezeRotationX | kFreezeRotationZ);
  for (int i = 0; i < 20; ++i) {
    rb->AddTorque({5, 5, 5});
    RunFrames(1);
  }
  Vec3 w = rb->AngularVelocity();
  // Compared exactly: a frozen axis holds zero itself, not merely a small value, although the
  // torque pushes on all three axes alike.
  EXPECT_EQ(w.x, 0);
  EXPECT_EQ(w.z, 0);
  EXPECT_GT(w.y, 1);
  Vec3 up = o.GetTransform().Up();
  EXPECT_NEAR(up.y, 1, 1e-4f);
}

TEST_F(PhysicsTest, TheCentreOfMassFollowsTheCollidersOrIsSet) {
  SceneObject& o = Make("Body", {0, 10, 0});
  auto* box = o.AddComponent<BoxCollider>();
  box->SetCenter({0, 1, 0});
  auto* rb = o.AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  // Read before any frame has run: the collider's centre already counts. It is in local space, so
  // the world value is 10 + 1.
  EXPECT_NEAR(rb->CenterOfMass().y, 1, 1e-5f);
  EXPECT_NEAR(rb->WorldCenterOfMass().y, 11, 1e-4f);
  rb->SetCenterOfMass({0, -1, 0});
  EXPECT_NEAR(rb->WorldCenterOfMass().y, 9, 1e-4f);
  // A push at the centre of mass moves without turning; the object keeps its origin.
  rb->AddForceAtPosition({100, 0, 0}, rb->WorldCenterOfMass(), ForceMode::Impulse);
  RunFrames(5);
  EXPECT_NEAR(glm::length(rb->AngularVelocity()), 0, 1e-4f);
  EXPECT_NEAR(o.GetTransform().Position().y, 10, 1e-4f);
  EXPECT_GT(o.GetTransform().Position().x, 0.5f);
  // Off the centre it turns.
  rb->AddForceAtPosition({100, 0, 0}, o.GetTransform().Position() + Vec3(0, 2, 0), ForceMode::Impulse);
  RunFrames(1);
  // The push is at y = 12 and the centre of mass at 9, so the arm is (0, 3, 0). Its cross product
  // with a force along +x points along -z, hence the negative spin.
  EXPECT_LT(rb->AngularVelocity().z, -0.1f);
}

TEST_F(PhysicsTest, DragDividesTheVelocityEachStep) {
  SceneObject& o = Make("Body", {0, 10, 0});
  o.AddComponent<SphereCollider>();
  auto* rb = o.AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  rb->SetDrag(5);
  rb->SetVelocity({10, 0, 0});
  RunFrames(1);
  // 10 / 1.1 is about 9.09 after one step and 10 / 1.1^10 about 3.86 after ten. Dividing cannot
  // reverse the velocity however large the drag is.
  EXPECT_NEAR(rb->Velocity().x, 10 / (1 + 5 * 0.02f), 1e-3f);
  RunFrames(9);
  EXPECT_NEAR(rb->Velocity().x, 10 / std::pow(1 + 5 * 0.02f, 10), 1e-3f);
}

TEST_F(PhysicsTest, AForceAddedInAPhysicsStepHookActsInThatStep) {
  struct Pusher : Component {
    Rigidbody* rb = nullptr;
    void OnPhysicsStep() override { rb->AddForce({20, 0, 0}); }
  };
  SceneObject& o = Make("Body", {0, 10, 0});
  o.AddComponent<SphereCollider>();
  auto* rb = o.AddComponent<Rigidbody>();
  rb->SetUseGravity(false);
  rb->SetMass(2);
  o.AddComponent<Pusher>()->rb = rb;
  RunFrames(2);  // the hook starts in the first frame's physics step
  // 20 / 2 is an acceleration of 10, or 0.2 a step and 0.4 after two steps. A force that acted one
  // step late would give only 0.2.
  EXPECT_NEAR(rb->Velocity().x, 2 * 20 / 2.0f * 0.02f, 1e-4f);
}

TEST_F(PhysicsTest, CastsFindTheNearestHitOnTheMaskedLayers) {
  SceneObject& nearBox = Make("Near", {0, 0, 5});
  nearBox.SetLayer(3);
  nearBox.AddComponent<BoxCollider>();
  SceneObject& farBox = Make("Far", {0, 0, 10});
  farBox.SetLayer(4);
  farBox.AddComponent<BoxCollider>();
  SceneObject& zone = Make("Zone", {0, 0, 2});
  auto* trigger = zone.AddComponent<BoxCollider>();
  trigger->SetTrigger(true);
  SceneObject& mover = Make("Mover", {0, 0, 7.5f});
  mover.SetLayer(5);
  mover.AddComponent<SphereCollider>();
  mover.AddComponent<Rigidbody>()->SetUseGravity(false);
  // No frame runs in this test, so the casts have to see colliders that were added since the last
  // step.
  PhysicsWorld& world = PhysicsWorld::Of(engine());

  struct Case {
    LayerMask mask;
    QueryTriggers triggers;
    const char* expect;  // nullptr: no hit
    float distance;
  };
  // Front faces along the ray: Zone 1.5, Near 4.5, Mover 7, Far 9.5. Each mask picks the nearest
  // of what it lets through; an empty mask lets nothing through, and Zone counts only when
  // triggers are asked for.
  const Case cases[] = {
      {kAllLayers, QueryTriggers::Ignore, "Near", 4.5f},
      {LayerBit(4), QueryTriggers::Ignore, "Far", 9.5f},
      {LayerBit(5), QueryTriggers::Ignore, "Mover", 7.0f},
      {LayerBit(4) | LayerBit(5), QueryTriggers::Ignore, "Mover", 7.0f},
      {0, QueryTriggers::Ignore, nullptr, 0},
      {kAllLayers, QueryTriggers::Collide, "Zone", 1.5f},
  };
  for (const Case& c : cases) {
    RaycastHit hit;
    bool found = world.Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, c.mask, c.triggers);
    ASSERT_EQ(found, c.expect != nullptr) << c.mask;
    if (!found) continue;
    EXPECT_EQ(hit.collider->Object().Name(), c.expect);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-3f);
    EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
  }
  RaycastHit hit;
  // Zone's face at 1.5 is within reach, so the miss also shows that triggers are left out by
  // default.
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, hit, 4));  // too short
  EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 0}, hit));    // no direction
  EXPECT_EQ(world.Raycast({0, 0, 0}, {0, 0, 1}, hit, 100, LayerBit(5)) ? hit.GetRigidbody() : nullptr,
            mover.GetComponent<Rigidbody>());

  ASSERT_TRUE(world.SphereCast({0, 0, 0}, 0.5f, {0, 0, 1}, hit, 100, LayerBit(4)));
  EXPECT_EQ(hit.collider->Object().Name(), "Far");
  // The distance is how far the sphere's centre travels: the face at 9.5 less the radius of 0.5.
  EXPECT_NEAR(hit.distance, 9.0f, 1e-2f);
  // Passing beside a box with a radius that reaches it.
  EXPECT_FALSE(world.Raycast({0.7f, 0, 0}, {0, 0, 1}, hit, 100, LayerBit(3)));
  // The box ends at x = 0.5, so the ray at 0.7 misses it, while a sphere of radius 0.5 reaches in
  // to 0.2.
  EXPECT_TRUE(world.SphereCast({0.7f, 0, 0}, 0.5f, {0, 0, 1}, hit, 100, LayerBit(3)));
}

TEST_F(PhysicsTest, TheTerrainHeightFieldCarriesBodiesAndAnswersRays) {
  // 33 samples over 64 units are 2 units apart. Heights rise 0.25 a sample, which is a gradient of
  // 0.125.
  auto field = HeightField::Flat(33, 33, {64, 0, 64});
  for (int z = 0; z < 33; ++z)
    for (int x = 0; x < 33; ++x) field->heights[static_cast<size_t>(z) * 33 + x] = x * 0.25f;  // a slope up along x
  // Shifted by half its size, so world (0, 0) is (32, 32) in the field, where the height is 16 *
  // 0.25 = 4.
  SceneObject& island = Make("Island", {-32, 0, -32});
  island.AddComponent<TerrainCollider>()->SetHeightField(field);
  RaycastHit hit;
  ASSERT_TRUE(PhysicsWorld::Of(engine()).Raycast({0, 50, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, field->SampleHeight(32, 32), 1e-3f);
  // The normal of a surface rising s per unit has y = 1 / sqrt(1 + s * s), here about 0.992.
  EXPECT_NEAR(hit.normal.y, 1 / std::sqrt(1 + 0.125f * 0.125f), 1e-3f);
  EXPECT_LT(hit.normal.x, 0);  // the slope rises along +x
  SceneObject& ball = Ball("Ball", {0, 15, 0});
  RunSeconds(4);
  Vec3 at = ball.GetTransform().Position();
  EXPECT_LT(at.x, -1);  // it landed and rolled down the slope
  EXPECT_NEAR(at.y, field->SampleHeight(at.x + 32, at.z + 32) + 0.5f, 0.1f);
  auto bad = std::make_shared<HeightField>();
  bad->resolutionX = 3;  // no heights
  size_t mark = Mark();
  island.GetComponent<TerrainCollider>()->SetHeightField(bad);
  EXPECT_TRUE(HasLog("terrain height field refused", mark));
}

// Cars of four wheels on flat ground.
class CarTest : public PhysicsTest {
 protected:
  // Pointers to objects the engine owns, so a copy names the same car. Wheels 0 and 1 are in front
  // and 2 and 3 behind, with the even ones at -x.
  struct Car {
    SceneObject* object = nullptr;
    Rigidbody* body = nullptr;
    WheelCollider* wheels[4] = {};
    float Speed() const { return glm::length(body->Velocity()); }
    float Heading() const { return object->GetTransform().EulerAngles().y; }
  };
  CarTest() {
    SceneObject& ground = Make("Ground", {0, -0.5f, 0});
    ground.AddComponent<BoxCollider>()->SetSize({2000, 1, 2000});
    // Built after the ground, because Build already runs the world. At y = 1 the wheel mounts are
    // at 0.7; less the 0.3 of suspension that is 0.4, the wheel radius, so the wheels start just
    // touching at full extension.
    car = Build({0, 1, 0});
  }
  Car Build(Vec3 at) {
    Car c;
    c.object = &Make("Car", at);
    c.object->AddComponent<BoxCollider>()->SetSize({1.8f, 0.8f, 4});
    c.body = c.object->AddComponent<Rigidbody>();
    c.body->SetMass(1200);
    const Vec3 spots[] = {{-0.9f, -0.3f, 1.4f}, {0.9f, -0.3f, 1.4f}, {-0.9f, -0.3f, -1.4f}, {0.9f, -0.3f, -1.4f}};
    for (int i = 0; i < 4; ++i) {
      SceneObject& w = Make("Wheel" + std::to_string(i), at + spots[i], &c.object->GetTransform());
      c.wheels[i] = w.AddComponent<WheelCollider>();
      c.wheels[i]->radius = 0.4f;
      c.wheels[i]->suspensionDistance = 0.3f;
    }
    // Lets the car settle on its springs. It runs the whole world, so building a second car also
    // moves the first one on by a second.
    RunSeconds(1);
    return c;
  }
  Car car;
};

TEST_F(CarTest, SettlesOnItsSuspensionAtRest) {
  for (auto* w : car.wheels) {
    EXPECT_TRUE(w->IsGrounded());
    EXPECT_EQ(w->AttachedRigidbody(), car.body);
    Vec3 p;
    Quat q;
    w->GetWorldPose(p, q);
    // GetWorldPose gives the wheel's place on its suspension, not that of its object, which is
    // mounted higher.
    EXPECT_NEAR(p.y, 0.4f, 0.01f);  // the wheel's centre one radius above the ground
  }
  RunSeconds(1);
  EXPECT_LT(car.Speed(), 0.02f);  // at rest it reads at rest
  // 1200 kg on four springs of 35000 N/m: about 8.4 cm down from full extension.
  EXPECT_NEAR(car.object->GetTransform().Position().y, 1 - 0.084f, 0.01f);
}

TEST_F(CarTest, AcceleratesTurnsAndStopsUnderBrake) {
  for (int i : {2, 3}) car.wheels[i]->motorTorque = 1500;
  RunSeconds(3);
  Vec3 v = car.body->Velocity();
  EXPECT_GT(v.z, 4);
  EXPECT_LT(std::abs(v.x), 0.1f);
  EXPECT_GT(car.wheels[2]->Rpm(), 50);
  float heading = car.Heading();
  // A heading a little left of straight reads just under 360, so the deviation is measured both
  // ways round.
  EXPECT_LT(std::min(heading, 360 - heading), 0.5f);

  for (int i : {0, 1}) car.wheels[i]->steerAngle = 25;
  RunSeconds(2);
  heading = car.Heading();
  EXPECT_GT(heading, 20);  // turned right
  EXPECT_LT(heading, 180);
  Vec3 p;
  Quat q;
  car.wheels[0]->GetWorldPose(p, q);
  Vec3 axle = q * Vec3(1, 0, 0);  // spinning leaves the axle alone; steering turns it
  Vec3 expected = math::AngleAxis(heading + 25, {0, 1, 0}) * Vec3(1, 0, 0);
  // A dot product of 0.998 allows about 3.6 degrees between the axle and the heading plus the
  // steering angle.
  EXPECT_GT(glm::dot(axle, expected), 0.998f);

  for (auto* w : car.wheels) {
    w->steerAngle = 0;
    w->motorTorque = 0;
    w->brakeTorque = 4000;
  }
  RunSeconds(3);
  EXPECT_LT(car.Speed(), 0.05f);
}

TEST_F(CarTest, LessSidewaysGripTurnsTheCarLess) {
  Car slippery = Build({20, 1, 0});
  // Changed after Build, so both cars settle alike and differ only in sideways grip when they
  // drive off.
  for (auto* w : slippery.wheels) w->sidewaysFriction.stiffness *= 0.1f;
  for (Car* c : {&car, &slippery}) {
    for (int i : {2, 3}) c->wheels[i]->motorTorque = 2000;
    for (int i : {0, 1}) c->wheels[i]->steerAngle = 20;
  }
  RunSeconds(2);
  EXPECT_GT(car.Heading(), slippery.Heading() + 10);
  // A tenth of the grip still turns the car, so the difference above does not come from a car that
  // failed to steer.
  EXPECT_GT(slippery.Heading(), 0.5f);
}

}  // namespace
