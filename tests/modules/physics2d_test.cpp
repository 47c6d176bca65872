// The 2D physics layer through its components.
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/modules/physics2d.h"
#include "fixture.h"

namespace {

using namespace eng;

// Turns each contact callback into one line, "<own object> <what> <other object>", so a test can
// check who heard what by comparing strings. The list belongs to the fixture and must be set
// before the first callback, because Note writes through the pointer.
struct Recorder2D : Component {
  std::vector<std::string>* log = nullptr;
  Vec2 lastNormal{0};
  void Note(const char* what, const std::string& other) { log->push_back(Object().Name() + " " + what + " " + other); }
  void OnCollisionEnter2D(const Collision2D& c) override {
    Note("enter", c.object->Name());
    // With no contact points the normal of an earlier enter stays in place.
    if (!c.contacts.empty()) lastNormal = c.contacts[0].normal;
  }
  void OnCollisionExit2D(const Collision2D& c) override { Note("exit", c.object->Name()); }
  void OnTriggerEnter2D(Collider2D& o) override { Note("trigger-enter", o.Object().Name()); }
  void OnTriggerExit2D(Collider2D& o) override { Note("trigger-exit", o.Object().Name()); }
};

class Physics2DTest : public lc::test::EngineTest {
 protected:
  Physics2DTest() { engine().SetFrameDuration(0.02); }
  SceneObject& Make(const std::string& name, Vec3 at) {
    SceneObject& o = engine().CreateObject(name);
    o.GetTransform().SetPosition(at);
    return o;
  }
  SceneObject& Crate(const std::string& name, Vec3 at) {
    SceneObject& o = Make(name, at);
    o.AddComponent<BoxCollider2D>();
    o.AddComponent<Rigidbody2D>();
    return o;
  }
  Recorder2D& Listen(SceneObject& o) {
    auto* r = o.AddComponent<Recorder2D>();
    r->log = &events;
    return *r;
  }
  // Compares whole lines, so "Zone enter Crate" does not count a "Zone trigger-enter Crate".
  int Count(const std::string& line) const { return static_cast<int>(std::count(events.begin(), events.end(), line)); }
  std::vector<std::string> events;
};

TEST_F(Physics2DTest, ABoxFallsOntoAnEdgeChainAndRestsInItsDip) {
  SceneObject& chain = Make("Chain", {0, 0, 0});
  // The chain is flat at y = 0 from x = -2 to 2. The crate drops at x = 0.5, so it lands on the
  // flat part and its centre rests at half its height, 0.5.
  chain.AddComponent<EdgeCollider2D>()->SetPoints({{-6, 2}, {-2, 0}, {2, 0}, {6, 2}});
  SceneObject& crate = Crate("Crate", {0.5f, 6, 3});
  Recorder2D& c = Listen(crate);
  Listen(chain);
  RunSeconds(4);
  Vec3 at = crate.GetTransform().Position();
  EXPECT_NEAR(at.y, 0.5f, 0.02f);
  EXPECT_NEAR(at.z, 3, 1e-6f);  // the plane of x and y only
  EXPECT_LT(glm::length(crate.GetComponent<Rigidbody2D>()->Velocity()), 0.05f);
  EXPECT_EQ(Count("Crate enter Chain"), 1);
  EXPECT_EQ(Count("Chain enter Crate"), 1);
  EXPECT_EQ(Count("Crate exit Chain"), 0);
  EXPECT_GT(c.lastNormal.y, 0.99f);  // out of the chain, towards the crate
}

TEST_F(Physics2DTest, ABodyOnASlopeSlidesAndTurnsAboutZ) {
  SceneObject& slope = Make("Slope", {0, 0, 0});
  // Falls 20 over a run of 40, a gradient of one half. Without friction the crate has to slide
  // towards +x.
  slope.AddComponent<EdgeCollider2D>()->SetPoints({{-20, 10}, {20, -10}});
  SceneObject& crate = Crate("Crate", {0, 3, 0});
  crate.GetComponent<BoxCollider2D>()->SetFriction(0);
  RunSeconds(2);
  Vec3 at = crate.GetTransform().Position();
  EXPECT_GT(at.x, 1);
  // Landing on a corner turned it flat onto the slope, about z only.
  Vec3 up = crate.GetTransform().Up();
  EXPECT_NEAR(up.z, 0, 1e-5f);
  float angle = std::atan(0.5f) * math::kRad2Deg;
  // For a turn about z, up is (-sin, cos), so atan2(-up.x, up.y) gives the angle back. A square
  // looks the same every quarter turn, hence the fold into 0 to 90: the slope's -26.6 degrees
  // becomes 63.4, which is 90 - angle.
  float turned = math::Repeat(std::atan2(-up.x, up.y) * math::kRad2Deg, 90);
  EXPECT_NEAR(std::min(std::abs(turned - (90 - angle)), std::abs(turned - angle)), 0, 2);
}

TEST_F(Physics2DTest, TriggersReportEnterAndExitWithoutStopping) {
  SceneObject& zone = Make("Zone", {0, 0, 0});
  auto* box = zone.AddComponent<BoxCollider2D>();
  box->SetSize({4, 1});
  box->SetTrigger(true);
  SceneObject& crate = Crate("Crate", {0, 3, 0});
  Listen(zone);
  RunSeconds(2);
  EXPECT_EQ(Count("Zone trigger-enter Crate"), 1);
  EXPECT_EQ(Count("Zone trigger-exit Crate"), 1);
  EXPECT_LT(crate.GetTransform().Position().y, -5);
}

TEST_F(Physics2DTest, ASwitchedOffColliderGivesNoExitAndBackOnAnEnter) {
  SceneObject& floor = Make("Floor", {0, -0.5f, 0});
  auto* box = floor.AddComponent<BoxCollider2D>();
  box->SetSize({20, 1});
  Listen(floor);
  SceneObject& crate = Crate("Crate", {0, 0.5f, 0});
  // The crate must stay put while the floor is off. With gravity it would drop away, and switching
  // the floor back on would find nothing touching.
  crate.GetComponent<Rigidbody2D>()->SetGravityScale(0);
  RunFrames(5);
  ASSERT_EQ(Count("Floor enter Crate"), 1);
  box->SetEnabled(false);
  RunFrames(5);
  box->SetEnabled(true);
  RunFrames(5);
  // Switching off ends the contact without an exit, yet the contact is forgotten: the second enter
  // below could not come if the pair still counted as touching.
  EXPECT_EQ(Count("Floor exit Crate"), 0);
  EXPECT_EQ(Count("Floor enter Crate"), 2);
  engine().Destroy(crate);
  RunFrames(5);
  EXPECT_EQ(Count("Floor exit Crate"), 0);
  // The floor has a collider but no Rigidbody2D, so it is not counted and the destroyed crate
  // leaves zero.
  EXPECT_EQ(PhysicsWorld2D::Of(engine()).BodyCount(), 0);
}

TEST_F(Physics2DTest, ARoundedEdgeCarriesItsAreasMassAndSkipsRepeatedPoints) {
  SceneObject& floor = Make("Floor", {0, -0.5f, 0});
  floor.AddComponent<BoxCollider2D>()->SetSize({20, 1});
  SceneObject& line = Make("Line", {0, 2, 0});
  auto* edge = line.AddComponent<EdgeCollider2D>();
  // A finger that stood still adds the same point again and again.
  edge->SetPoints({{0, 0}, {0, 0}, {1, 0}, {1, 0}, {2, 0}, {2, 0}});
  // The radius gives the line an area and so a mass. Without the repeats, three points and two
  // segments of length 1 remain, which makes 0.2 + 3 * pi * 0.0025, about 0.2236.
  edge->SetEdgeRadius(0.05f);
  auto* rb = line.AddComponent<Rigidbody2D>();
  rb->SetUseAutoMass(true);
  rb->SetCollisionDetection(CollisionDetectionMode2D::Continuous);
  // Two boxes of 1 x 0.1 and three discs of radius 0.05, density 1.
  float expected = 2 * 0.1f + 3 * std::numbers::pi_v<float> * 0.05f * 0.05f;
  EXPECT_NEAR(rb->Mass(), expected, 1e-4f);
  rb->SetUseAutoMass(false);
  // The body's own mass, 1 here as none was set, is kept apart from the automatic one and returns
  // when that is switched off.
  EXPECT_FLOAT_EQ(rb->Mass(), 1);
  rb->SetUseAutoMass(true);
  RunSeconds(3);
  Vec3 at = line.GetTransform().Position();
  // A segment between two equal points has no direction, and dividing by its length would spread
  // NaN into the pose.
  ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y));
  EXPECT_NEAR(at.y, 0.05f, 0.03f);  // Box2D keeps a skin of about a centimetre
}

TEST_F(Physics2DTest, AKinematicBodyFollowsItsTransformAndPushes) {
  SceneObject& pusher = Make("Pusher", {-3, 0, 0});
  pusher.AddComponent<BoxCollider2D>();
  pusher.AddComponent<Rigidbody2D>()->SetBodyType(RigidbodyType2D::Kinematic);
  SceneObject& crate = Crate("Crate", {0, 0, 0});
  crate.GetComponent<Rigidbody2D>()->SetGravityScale(0);
  for (int i = 0; i < 50; ++i) {
    // 0.1 a frame of 0.02 s for 50 frames takes the pusher from -3 to 2. Its front face ends at
    // 2.5, so a crate that was pushed and not passed through has its centre beyond that.
    pusher.GetTransform().Translate({0.1f, 0, 0}, Space::World);
    RunFrames(1);
  }
  EXPECT_NEAR(pusher.GetTransform().Position().x, 2, 1e-4f);
  EXPECT_GT(crate.GetTransform().Position().x, 2.5f);
}

}  // namespace
