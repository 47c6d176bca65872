// Bodies as the window poses them: a walking character's planted feet on the ground and
// still, the swinging ones lifted; free fall and the canopy posed apart from standing; and
// nothing posed or built without a window.
#include <cmath>

#include "KitBodyLook.h"
#include "KitLayers.h"
#include "KitMotor.h"
#include "KitSeams.h"
#include "KitShooterInput.h"
#include "engine/modules/camera.h"
#include "engine/modules/physics.h"
#include "window_fixture.h"

namespace lc::test {
namespace {

struct Stick : eng::Component, kit::AxisSource {
  float v = 0;
  float GetHorizontal() const override { return 0; }
  float GetVertical() const override { return v; }
};

// Fires the weapon in its per-frame hook of the frame it is asked to, as the game's shooters do.
struct Trigger : eng::Component {
  eng::Ref<kit::KitWeapon> weapon;
  eng::Ref<kit::KitCharacter> shooter;
  eng::Vec3 direction{0, 0, 1};
  bool pull = false;
  uint64_t firedIn = 0;
  void OnUpdate() override {
    if (!pull) return;
    pull = false;
    eng::Vec3 eye = shooter->GetTransform().Position() + eng::Vec3(0, 1.5f, 0);
    if (weapon->Fire(*shooter, eye, direction, 0).fired) firedIn = GetEngine().FrameCount();
  }
};

class LookTest : public WindowTest {
 protected:
  LookTest() {
    engine().SetFrameDuration(0.02);
    kit::SetUpLayerCollisions(eng::PhysicsWorld::Of(engine()));
  }

  // Flat ground at y = 0, a character on it at the middle, a camera looking at it from the side.
  kit::KitBodyLook& Scene() {
    auto& g = engine().CreateObject("Ground");
    g.SetLayer(kit::kLayerGround);
    g.AddComponent<eng::TerrainCollider>()->SetHeightField(eng::HeightField::Flat(17, 17, {200, 0, 200}));
    auto& floor = engine().CreateObject("Floor");
    floor.GetTransform().SetPosition({100, -0.5f, 100});
    floor.GetTransform().SetLocalScale({200, 1, 200});
    floor.AddComponent<eng::MeshRenderer>()->color = {0.35f, 0.55f, 0.25f, 1};
    engine().BeginBuild();
    auto& o = engine().CreateObject("Player");
    o.GetTransform().SetPosition({100, 0, 60});
    input = o.AddComponent<kit::KitShooterInput>();
    motor = o.AddComponent<kit::KitMotor>();
    o.AddComponent<eng::Animator>();
    look = o.AddComponent<kit::KitBodyLook>();
    stick = o.AddComponent<Stick>();
    engine().EndBuild();
    input->moveStick = stick;
    auto& cam = engine().CreateObject("Camera");
    cam.SetTag("MainCamera");
    camera = cam.AddComponent<eng::Camera>();
    camera->backgroundColor = {0.3f, 0.5f, 0.8f, 1};
    FollowFromSide();
    return *look;
  }
  void FollowFromSide() {
    eng::Vec3 at = motor->GetTransform().Position() + eng::Vec3(0, 0.9f, 0);
    camera->GetTransform().SetPosition(at + eng::Vec3(4, 0.3f, 0));
    camera->GetTransform().LookAt(at);
  }
  // A bone's place in the world, from the last pose.
  eng::Vec3 World(const char* bone) const {
    eng::BoneTransform b = look->BoneInModel(look->GetSkeleton().Find(bone));
    return look->GetTransform().TransformPoint(b.position);
  }
  float Sole(const char* foot) const { return World(foot).y - kit::KitBodyLook::kSoleBelowAnkle; }

  kit::KitShooterInput* input = nullptr;
  kit::KitMotor* motor = nullptr;
  kit::KitBodyLook* look = nullptr;
  Stick* stick = nullptr;
  eng::Camera* camera = nullptr;
};

// Over a second and a half of walking and running, each foot touches the ground (and keeps
// its place on it) in the planted part of its cycle, and is lifted in the middle of its swing.
TEST_F(LookTest, PlantedFeetTouchTheGroundAndDoNotSlideSwingingFeetLift) {
  ASSERT_TRUE(Open());
  Scene();
  for (float push : {0.5f, 1.0f}) {
    SCOPED_TRACE(push);
    stick->v = push;
    RunFrames(40);  // up to speed
    ASSERT_GT(motor->HorizontalSpeed(), 1.0f);
    int plantedSeen = 0, liftedSeen = 0;
    eng::Vec3 last[2];
    bool wasPlanted[2] = {false, false};
    for (int frame = 0; frame < 75; ++frame) {
      RunFrames(1);
      FollowFromSide();
      float speed = motor->HorizontalSpeed();
      kit::KitGait gait = kit::GaitFor(speed);
      const char* feet[2] = {"FootL", "FootR"};
      for (int side = 0; side < 2; ++side) {
        float p = look->CyclePhase() + (side == 0 ? 0.0f : 0.5f);
        p -= std::floor(p);
        eng::Vec3 at = World(feet[side]);
        // Clear of the phase's edges, where a foot is just landing or leaving.
        bool planted = p > 0.05f && p < gait.stance - 0.05f;
        float swingMiddle = gait.stance + (1 - gait.stance) / 2;
        if (planted) {
          EXPECT_NEAR(Sole(feet[side]), 0.0f, 0.02f) << feet[side] << " planted at phase " << p;
          if (wasPlanted[side]) {
            eng::Vec3 moved = at - last[side];
            moved.y = 0;
            EXPECT_LT(glm::length(moved), 0.03f) << feet[side] << " slides at phase " << p;
          }
          ++plantedSeen;
        } else if (std::abs(p - swingMiddle) < 0.1f) {
          EXPECT_GT(Sole(feet[side]), 0.04f) << feet[side] << " not lifted at phase " << p;
          ++liftedSeen;
        }
        wasPlanted[side] = planted;
        last[side] = at;
      }
    }
    EXPECT_GT(plantedSeen, 40);
    EXPECT_GT(liftedSeen, 10);
  }
  // The drawn picture holds the body's clothes.
  render::Image shot = Shot();
  EXPECT_GT(render::CountColor(shot, 0, 0, kWidth, kHeight, kit::PlayerOutfit().top, 0.12f), 200);
}

// Free fall (face down, limbs out) and the canopy (hands up on the risers) are poses of their
// own, apart from standing, in the bones and in the picture.
TEST_F(LookTest, FreeFallAndCanopyPosesDifferFromStanding) {
  ASSERT_TRUE(Open());
  Scene();
  RunFrames(20);
  FollowFromSide();
  RunFrames(2);
  float standingHead = World("Head").y;
  EXPECT_LT(World("HandL").y, World("Chest").y);
  EXPECT_GT(standingHead, 1.4f);
  render::Image standing = Shot();

  motor->isFreefall = true;
  RunFrames(2);
  FollowFromSide();
  RunFrames(2);
  // The body lies level: head and hips at about the same height; hands spread wide.
  eng::Vec3 head = World("Head"), hips = World("Hips");
  EXPECT_LT(std::abs(head.y - hips.y), 0.25f);
  float handsApart = glm::length(World("HandL") - World("HandR"));
  EXPECT_GT(handsApart, 0.75f);
  render::Image falling = Shot();

  motor->isFreefall = false;
  motor->isParachute = true;
  RunFrames(2);
  FollowFromSide();
  RunFrames(2);
  EXPECT_GT(World("HandL").y, World("Head").y);
  EXPECT_GT(World("HandR").y, World("Head").y);
  render::Image hanging = Shot();

  EXPECT_GT(render::DifferingShare(standing, falling, 40), 0.002);
  EXPECT_GT(render::DifferingShare(standing, hanging, 40), 0.002);
}

// A shot shows its muzzle flash and its tracer (from the muzzle to where the round hit) in
// the frame it is fired, and an impact puff where it landed; a few frames on, all are gone.
TEST_F(LookTest, AShotDrawsAFlashAndATracerInTheFrameItIsFired) {
  ASSERT_TRUE(Open());
  Scene();
  auto* weapon = motor->Object().AddComponent<kit::KitWeapon>();
  ASSERT_TRUE(weapon->Equip(1));
  auto* trigger = motor->Object().AddComponent<Trigger>();
  trigger->weapon = weapon;
  trigger->shooter = motor;
  // Ahead and down, onto the ground 6 m in front.
  trigger->direction = glm::normalize(eng::Vec3(0, -1.5f, 6));
  RunFrames(10);
  FollowFromSide();
  RunFrames(2);
  ASSERT_TRUE(look->Flash());
  ASSERT_TRUE(look->Tracer());
  EXPECT_EQ(look->Flash()->PositionCount(), 0);
  EXPECT_EQ(look->Tracer()->PositionCount(), 0);
  const eng::Color flashColour{1, 0.9f, 0.45f, 1};
  int before = render::CountColor(Shot(), 0, 0, kWidth, kHeight, flashColour, 0.08f);

  trigger->pull = true;
  RunFrames(1);
  ASSERT_EQ(trigger->firedIn, engine().FrameCount());
  ASSERT_GT(look->Flash()->PositionCount(), 1);
  ASSERT_EQ(look->Tracer()->PositionCount(), 2);
  EXPECT_LT(glm::distance(look->Flash()->GetPosition(0), look->Muzzle()), 0.01f);
  EXPECT_LT(glm::distance(look->Tracer()->GetPosition(0), look->Muzzle()), 0.01f);
  EXPECT_LT(glm::distance(look->Tracer()->GetPosition(1), weapon->LastTrace().to), 0.01f);
  EXPECT_NEAR(weapon->LastTrace().to.y, 0.0f, 0.05f);
  // The flash leaves the muzzle forwards, the way the body faces.
  eng::Vec3 flashDir = glm::normalize(look->Flash()->GetPosition(1) - look->Flash()->GetPosition(0));
  EXPECT_GT(glm::dot(flashDir, motor->GetTransform().Forward()), 0.8f);
  int during = render::CountColor(Shot(), 0, 0, kWidth, kHeight, flashColour, 0.08f);
  EXPECT_GT(during, before + 10) << "no flash drawn";

  RunFrames(15);  // 0.3 s
  EXPECT_EQ(look->Flash()->PositionCount(), 0);
  EXPECT_EQ(look->Tracer()->PositionCount(), 0);
}

// What an impact throws up follows what the round hit.
TEST_F(LookTest, ImpactsFollowTheSurface) {
  auto& ground = engine().CreateObject("Ground");
  ground.AddComponent<eng::TerrainCollider>();
  auto& car = engine().CreateObject("Car");
  car.SetLayer(kit::kLayerVehicle);
  auto& tree = engine().CreateObject("PineTree3");
  auto& trunk = engine().CreateObject("Part", &tree.GetTransform());
  auto& rock = engine().CreateObject("Rock");
  engine().BeginBuild();
  auto& enemy = engine().CreateObject("Enemy");
  enemy.AddComponent<kit::KitCharacter>();
  auto& limb = engine().CreateObject("Capsule", &enemy.GetTransform());
  engine().EndBuild();
  using I = kit::KitBodyLook::Impact;
  EXPECT_EQ(kit::KitBodyLook::ImpactOf(&ground), I::Dust);
  EXPECT_EQ(kit::KitBodyLook::ImpactOf(nullptr), I::Dust);
  EXPECT_EQ(kit::KitBodyLook::ImpactOf(&car), I::Sparks);
  EXPECT_EQ(kit::KitBodyLook::ImpactOf(&trunk), I::Splinters);
  EXPECT_EQ(kit::KitBodyLook::ImpactOf(&rock), I::Sparks);
  EXPECT_EQ(kit::KitBodyLook::ImpactOf(&limb), I::Blood);
}

// Headless (no window module), nothing is posed and no body parts exist.
TEST_F(LookTest, HeadlessBuildsAndPosesNothing) {
  Scene();
  stick->v = 1;
  RunFrames(60);
  EXPECT_FALSE(look->Built());
  EXPECT_EQ(look->LastPosed(), 0u);
  EXPECT_EQ(motor->GetTransform().Find("Body"), nullptr);
  EXPECT_EQ(engine().FindAnyByName("Tracer"), nullptr);
}

}  // namespace
}  // namespace lc::test
