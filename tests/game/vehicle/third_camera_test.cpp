// The chase camera: following through its look-at point, pulling in against walls, the
// look input by control scheme and the pitch limits. Frames of 0.02 s.
#include <gtest/gtest.h>

#include "car_fixture.h"
#include "vehicle/MoveCamera.h"
#include "vehicle/ThirdCamera.h"

using namespace eng;

namespace {

class ThirdCameraTest : public lc::test::CarTest {
 protected:
  ThirdCameraTest() {
    target = &engine().CreateObject("Target").GetTransform();
    auto& lookObject = engine().CreateObject("LookArea");
    look = lookObject.AddComponent<MoveCamera>();
    look->SetEnabled(false);  // its values are set here directly
  }

  // A camera on `target`; the first frame runs when asked.
  ThirdCamera& Camera(bool withTarget = true) {
    auto& o = engine().CreateObject("CarCamera");
    cam = o.AddComponent<ThirdCamera>();
    if (withTarget) cam->currentTarget = target;
    cam->moveCamera = look;
    cam->cullingLayer = LayerBit(lc::test::kGroundLayer);
    return *cam;
  }
  // A thin wall across the z axis whose near face (towards -z) is at z.
  void WallAt(float z) {
    auto& wall = engine().CreateObject("Wall");
    wall.SetLayer(lc::test::kGroundLayer);
    wall.GetTransform().SetPosition({0, 2, z + 0.1f});
    wall.AddComponent<BoxCollider>()->SetSize({20, 20, 0.2f});
  }
  Vec3 CameraAt() const { return cam->GetTransform().Position(); }

  Transform* target = nullptr;
  MoveCamera* look = nullptr;
  ThirdCamera* cam = nullptr;
};

TEST_F(ThirdCameraTest, TheFirstFrameStandsAtATenthOfTheDesiredPositionAndClosesIn) {
  target->SetPosition({10, 0, 50});
  ThirdCamera& c = Camera();
  EXPECT_EQ(ThirdCamera::Instance.Get(), &c);
  RunFrames(1);
  ASSERT_TRUE(c.targetLookAt);
  EXPECT_EQ(c.targetLookAt->Object().Name(), "targetLookAt");
  Vec3 desired{10, 2, 50 - 30};
  EXPECT_LT(glm::length(c.desired_cPos - desired), 1e-4f);
  EXPECT_LT(glm::length(CameraAt() - desired * 0.1f), 1e-4f);
  EXPECT_LT(glm::length(c.targetLookAt->Position() - Vec3(10, 2, 50)), 1e-4f);
  // Ten per cent of the remaining way each frame, whatever the frame's length.
  engine().SetFrameDuration(0.05);
  RunFrames(1);
  EXPECT_LT(glm::length(CameraAt() - (desired * 0.1f + (desired - desired * 0.1f) * 0.1f)), 1e-3f);
  // A position given from outside is replaced in the same frame.
  c.GetTransform().SetPosition({500, 500, 500});
  c.positionDamping = 1.5f;  // snaps
  RunFrames(1);
  EXPECT_LT(glm::length(CameraAt() - c.desired_cPos), 1e-4f);
  // And it faces the look-at point.
  Vec3 toPivot = glm::normalize(c.targetLookAt->Position() - CameraAt());
  EXPECT_GT(glm::dot(c.GetTransform().Forward(), toPivot), 0.999f);
}

TEST_F(ThirdCameraTest, WithNothingInTheWayTheDistanceEasesToTheDefault) {
  ThirdCamera& c = Camera();
  c.distance = 10;
  RunFrames(1);
  EXPECT_NEAR(c.distance, 10.4f, 1e-4f);
  RunSeconds(10);
  EXPECT_GT(c.distance, 29);
}

struct WallCase {
  float wallFromCamera;
  float goal;
};
class ThirdCameraWallTest : public ThirdCameraTest, public ::testing::WithParamInterface<WallCase> {};

TEST_P(ThirdCameraWallTest, AWallBetweenCameraAndPivotPullsTheCameraIn) {
  ThirdCamera& c = Camera();
  c.positionDamping = 1;
  RunFrames(1);  // at (0, 2, -30), looking at (0, 2, 0)
  ASSERT_LT(glm::length(CameraAt() - Vec3(0, 2, -30)), 1e-4f);
  WallAt(-30 + GetParam().wallFromCamera);
  RunFrames(1);
  EXPECT_NEAR(c.distance, 30 + (GetParam().goal - 30) * 0.02f, 1e-3f);
  RunSeconds(20);
  EXPECT_LT(c.distance, 30 - GetParam().wallFromCamera);  // in front of the wall now
}

INSTANTIATE_TEST_SUITE_P(Walls, ThirdCameraWallTest,
                         ::testing::Values(WallCase{12, 11.5f}, WallCase{0.3f, 0}, WallCase{20, 19.5f}));

TEST_F(ThirdCameraTest, ABlockedViewBehindTheCameraHoldsThePulledInDistance) {
  ThirdCamera& c = Camera();
  c.positionDamping = 1;
  c.distance = 20;
  RunFrames(1);
  float held = c.distance;  // 20.2: eased one frame towards 30
  WallAt(-25);  // behind the camera, within the default distance of the pivot
  RunSeconds(2);
  EXPECT_EQ(c.distance, held);
  EXPECT_LT(held, 21);
}

TEST_F(ThirdCameraTest, WithAnEmptyCullingLayerNothingBlocks) {
  ThirdCamera& c = Camera();
  c.cullingLayer = 0;
  c.positionDamping = 1;
  RunFrames(1);
  WallAt(-20);
  RunSeconds(1);
  EXPECT_NEAR(c.distance, 30, 1e-3f);
}

struct PitchCase {
  Vec2 limits;
  float input;
  float pitch;
};
class ThirdCameraPitchTest : public ThirdCameraTest, public ::testing::WithParamInterface<PitchCase> {};

TEST_P(ThirdCameraPitchTest, PitchStaysWithinTheLimitsTheLowerWinningWhenTheyCross) {
  ThirdCamera& c = Camera();
  RunFrames(1);
  c.limitMouse = GetParam().limits;
  c.RotateCamera(720, GetParam().input);
  EXPECT_EQ(c.mouseY, GetParam().pitch);
  EXPECT_EQ(c.mouseX, 720);  // yaw is not bounded
}

INSTANTIATE_TEST_SUITE_P(Limits, ThirdCameraPitchTest,
                         ::testing::Values(PitchCase{{-35, 60}, 100, 60}, PitchCase{{-35, 60}, -200, -35},
                                           PitchCase{{-35, 60}, 20, 20}, PitchCase{{10, 5}, 7, 10},
                                           PitchCase{{10, 5}, -50, 10}));

TEST_F(ThirdCameraTest, TheLookInputTurnsThePivotSmoothlyAndTheNextFrameFollows) {
  ThirdCamera& c = Camera();
  c.positionDamping = 1;
  RunFrames(1);
  c.RotateCamera(90, 0);  // yaw to world +x: the camera goes round to -x
  float step = 12 * 0.02f;
  float turned = math::Angle(c.targetLookAt->Rotation(), math::Identity());
  EXPECT_NEAR(turned, 90 * step, 2);
  RunSeconds(3);
  EXPECT_LT(glm::length(CameraAt() - Vec3(-30, 2, 0)), 0.5f);
}

TEST_F(ThirdCameraTest, KeyboardModeOrbitsByMouseAndJoystickModeByTheLookArea) {
  ThirdCamera& c = Camera();
  RunFrames(1);
  engine().GetInput().SetAxis("Mouse X", 2);
  look->m_CameraX_VirtualAxis = 5;
  look->m_CameraY_VirtualAxis = 1;
  RunFrames(3);
  EXPECT_EQ(c.mouseX, 6);
  EXPECT_EQ(c.mouseY, 0);
  App().inputMode = InputMode::Joystick;
  RunFrames(2);
  EXPECT_EQ(c.mouseX, 16);
  EXPECT_EQ(c.mouseY, 2);
}

TEST_F(ThirdCameraTest, WithoutATargetItDoesNothingAndATargetGivenLaterWorks) {
  ThirdCamera& c = Camera(false);
  size_t mark = Mark();
  RunFrames(3);
  EXPECT_FALSE(c.targetLookAt);
  EXPECT_EQ(CameraAt(), Vec3(0));
  EXPECT_EQ(Mark(), mark);  // nothing logged

  target->SetPosition({5, 0, 5});
  c.SetTarget(target, 12);
  ASSERT_TRUE(c.targetLookAt);
  EXPECT_EQ(c.defaultDistance, 12);
  RunSeconds(5);
  EXPECT_NEAR(c.distance, 12, 0.5f);
  EXPECT_LT(glm::length(CameraAt() - Vec3(5, 2, 5 - c.distance)), 0.2f);
  EXPECT_FALSE(HasLog("reference not set", mark));

  // A target set straight on the field after the first frame gets its pivot too.
  ThirdCamera& other = Camera(false);
  RunFrames(1);
  other.currentTarget = target;
  RunFrames(1);
  EXPECT_TRUE(other.targetLookAt);
}

TEST_F(ThirdCameraTest, SetCameraPutsTheCameraUnderItsTarget) {
  ThirdCamera& c = Camera();
  EXPECT_EQ(&c.SetCamera(), &c.GetTransform());
  EXPECT_EQ(c.GetTransform().Parent(), target);
}

TEST_F(ThirdCameraTest, SwitchedOffAndOnItResumesFromItsLastSmoothedPosition) {
  ThirdCamera& c = Camera();
  RunSeconds(1);
  c.mouseX = 33;
  Vec3 last = c.current_cPos;
  c.Object().SetActive(false);
  target->SetPosition({100, 0, 0});
  RunFrames(5);
  EXPECT_EQ(c.current_cPos, last);
  c.Object().SetActive(true);
  RunFrames(1);
  EXPECT_EQ(c.mouseX, 33);
  EXPECT_LT(glm::length(c.current_cPos - math::Lerp(last, c.desired_cPos, 0.1f)), 1e-3f);
}

}  // namespace
