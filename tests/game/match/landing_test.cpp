// The player's body against the island's height field: a fall at terminal speed lands on
// the ground wherever it comes down, and a body left inside the ground by a kinematic move
// (the canopy's landing) comes out on top of it when it turns dynamic.
#include "KitLayers.h"
#include "KitMotor.h"
#include "KitShooterInput.h"
#include "engine/modules/physics.h"
#include "fixture.h"
#include "island.h"

namespace {

using namespace lc::test;

class LandingTest : public EngineTest {
 protected:
  LandingTest() {
    engine().SetFrameDuration(0.02);
    kit::SetUpLayerCollisions(eng::PhysicsWorld::Of(engine()));
    content::BuildIsland(engine(), island);
  }

  kit::KitMotor& Character(eng::Vec3 at) {
    engine().BeginBuild();
    auto& o = engine().CreateObject("Player");
    o.GetTransform().SetPosition(at);
    o.AddComponent<kit::KitShooterInput>();
    auto* motor = o.AddComponent<kit::KitMotor>();
    engine().EndBuild();
    return *motor;
  }
  float Surface(eng::Vec3 at) const { return island.field->SampleHeight(at.x, at.z); }
  // How far the foot went below the surface under it, over the frames run.
  float RunAndTrackSink(kit::KitMotor& m, int frames) {
    float sink = 0;
    for (int i = 0; i < frames; ++i) {
      RunFrames(1);
      eng::Vec3 p = m.GetTransform().Position();
      sink = std::max(sink, Surface(p) - p.y);
    }
    return sink;
  }

  content::IslandLayout island = content::MakeIsland();
};

// The landing flat's middle, hillsides, the shore's slope and a flat spot among buildings' spots.
const eng::Vec2 kSpots[] = {{500, 520}, {300, 700}, {700, 820}, {820, 560}, {60, 500}, {500, 940}, {180, 640}};

TEST_F(LandingTest, AFallAtTerminalSpeedLandsOnTheHeightFieldWherever) {
  for (eng::Vec2 spot : kSpots) {
    SCOPED_TRACE("spot " + std::to_string(spot.x) + ", " + std::to_string(spot.y));
    eng::Vec3 at{spot.x, 0, spot.y};
    at.y = Surface(at) + 40;
    kit::KitMotor& m = Character(at);
    m.Body().SetVelocity({0, -m.terminalFallSpeed, 0});
    float sink = RunAndTrackSink(m, 150);
    eng::Vec3 p = m.GetTransform().Position();
    EXPECT_LT(sink, 0.1f) << "the foot never passes below the surface";
    EXPECT_NEAR(p.y, Surface(p), 0.1f);
    EXPECT_TRUE(m.isGrounded);
    EXPECT_FALSE(m.isDead);
    EXPECT_LT(std::abs(m.Body().Velocity().y), 0.5f);
    engine().Destroy(m.Object());
    RunFrames(1);
  }
}

TEST_F(LandingTest, ABodyLeftInsideTheGroundByAKinematicMoveComesOutOnTopWhenItTurnsDynamic) {
  // How deep a canopy's kinematic descent can push the foot before its landing is heard.
  for (float depth : {0.3f, 0.65f, 1.2f}) {
    SCOPED_TRACE("depth " + std::to_string(depth));
    eng::Vec3 at{500, 0, 480};
    at.y = Surface(at) + 3;
    kit::KitMotor& m = Character(at);
    m.Body().SetKinematic(true);
    RunFrames(2);
    at.y = Surface(at) - depth;
    m.GetTransform().SetPosition(at);
    RunFrames(1);
    m.Body().SetKinematic(false);
    float sink = RunAndTrackSink(m, 300);
    eng::Vec3 p = m.GetTransform().Position();
    EXPECT_LT(sink, 0.1f) << "out on the step after the switch";
    EXPECT_NEAR(p.y, Surface(p), 0.1f);
    EXPECT_TRUE(m.isGrounded);
    EXPECT_FALSE(m.isDead);
    engine().Destroy(m.Object());
    RunFrames(1);
  }
}

}  // namespace
