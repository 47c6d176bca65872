// The touch look area and the orbit view, driven through injected touches.
#include <gtest/gtest.h>

#include <vector>

#include "input/Joystick.h"
#include "input_fixture.h"
#include "vehicle/MoveCamera.h"
#include "vehicle/RotateCamera_target.h"

using namespace eng;

namespace {

// Reads the look values after all updates, as the chase camera does.
struct LateReader : Component {
  // The constructor fills this in before its first Step, because the late update reads through it
  // with no null check.
  Ref<MoveCamera> look;
  std::vector<Vec2> seen;
  // One entry is added for each late update, so the history keeps a value that lasts a single
  // frame and can be read back frame by frame.
  void OnLateUpdate() override { seen.emplace_back(look->GetHorizontal(), look->GetVertical()); }
  // Needs at least one late update to have run, as back() on an empty vector is undefined. The
  // fixture steps once in its constructor before a test reads this.
  Vec2 Last() const { return seen.back(); }
};

// Puts the look area over x from 960 to 1920, leaving the left half for the stick. The reader is
// created and linked before the first Step, so each frame a test runs leaves an entry.
class TouchLookTest : public lc::test::TouchTest {
 protected:
  TouchLookTest() {
    UseMode(InputMode::Joystick);
    auto& areaObject = Widget("LookArea", {480, 0}, {960, 1080});  // the right half
    marker = &Widget("TouchPointer", {0, 0}, {40, 40}, nullptr, false);
    look = areaObject.AddComponent<MoveCamera>();
    look->touchArea = &Rect(areaObject);
    look->touchPointer = &Rect(*marker);
    reader = engine().CreateObject("Reader").AddComponent<LateReader>();
    reader->look = look;
    Step();
  }
  SceneObject* marker = nullptr;
  MoveCamera* look = nullptr;
  LateReader* reader = nullptr;
};

// Follows a press, a move, a still frame, a scaled move and a lift, with one Step for each change
// so that every delta belongs to a known frame.
TEST_F(TouchLookTest, AFingerPublishesItsMovementForTheFrameItMoves) {
  EXPECT_FALSE(marker->ActiveSelf());
  Down(0, {1400, 500});
  Step();
  EXPECT_TRUE(look->isPressed);
  EXPECT_TRUE(marker->ActiveSelf());
  Move(0, {1412, 497});
  Step();
  // The value is the distance moved since the last frame: 1412 - 1400 = 12 and 497 - 500 = -3.
  EXPECT_EQ(reader->Last(), Vec2(12, -3));
  EXPECT_EQ(Vec2(marker->GetTransform().Position()), Vec2(1412, 497));
  // No new Move is injected, so a still finger has to read as zero and not repeat the last delta,
  // which would keep the camera turning.
  Step();
  EXPECT_EQ(reader->Last(), Vec2(0, 0));

  // The sensitivities multiply the pixels.
  look->_sensitivityX = 0.5f;
  look->Sensitivity_Y = 2;
  Move(0, {1422, 501});
  Step();
  // The finger moved (10, 4) from (1412, 497), so 10 * 0.5 = 5 and 4 * 2 = 8. Each axis has its
  // own factor.
  EXPECT_EQ(reader->Last(), Vec2(5, 8));

  Up(0, {1422, 501});
  Step();
  Step();
  EXPECT_EQ(reader->Last(), Vec2(0, 0));
  EXPECT_FALSE(look->isPressed);
  EXPECT_FALSE(marker->ActiveSelf());
}

// Leaving the area sets a block that outlasts the finger's return and covers other fingers too. It
// goes once the fingers are up, and the next press works normally.
TEST_F(TouchLookTest, ADragLeavingTheAreaZeroesAndBlocksItUntilTheFingerLifts) {
  Down(0, {1400, 500});
  Step();
  Move(0, {1420, 500});
  Step();
  EXPECT_EQ(reader->Last(), Vec2(20, 0));
  // The area starts at x = 960, so 900 lies outside it.
  Move(0, {900, 500});  // into the left half
  Step();
  EXPECT_TRUE(look->forceEndDrag);
  EXPECT_EQ(look->GetHorizontal(), 0.0f);
  EXPECT_FALSE(marker->ActiveSelf());
  Move(0, {1400, 520});  // back inside: still blocked
  Step();
  Down(1, {1500, 600});  // a second press inside: ignored as well
  Step();
  Move(1, {1530, 600});
  Step();
  Move(0, {1410, 530});
  Step();
  // The last four entries belong to the four steps since the finger came back: its return, the
  // second press, that finger's move and the first finger's move.
  for (Vec2 v : {reader->seen.end()[-1], reader->seen.end()[-2], reader->seen.end()[-3], reader->seen.end()[-4]})
    EXPECT_EQ(v, Vec2(0, 0));
  EXPECT_FALSE(look->isPressed);

  Up(0, {1410, 530});
  // Both fingers are lifted before the step, so no touch remains when the block is checked.
  Up(1, {1530, 600});
  Step();
  EXPECT_FALSE(look->forceEndDrag);
  Down(0, {1400, 500});
  Step();
  Move(0, {1407, 500});
  Step();
  // The new press measures from its own start, 1407 - 1400 = 7, with nothing carried over from the
  // blocked drag.
  EXPECT_EQ(reader->Last(), Vec2(7, 0));
}

// The look has to hold on to its finger while the other touch leaves and returns, which changes
// the finger's place in the touch list.
TEST_F(TouchLookTest, WithTwoThumbsTheLookFollowsOnlyItsOwnFinger) {
  auto& base = Widget("Stick", {-600, -200}, {200, 200});
  auto* stick = Widget("Handle", {0, 0}, {80, 80}, &base.GetTransform()).AddComponent<Joystick>();
  Vec2 stickAt = Rect(base).ScreenCenter();

  // The stick's finger down first, then the look finger; the stick's finger lifts.
  Down(0, stickAt);
  Down(1, {1400, 500});
  Step();
  Move(0, stickAt + Vec2(50, 0));
  Move(1, {1410, 500});
  Step();
  EXPECT_EQ(reader->Last(), Vec2(10, 0));
  // A handle offset of 50 pixels reads as 0.05, so the stick gives 0.001 for each pixel.
  EXPECT_NEAR(stick->GetHorizontal(), 0.05f, 1e-6);
  Up(0, stickAt + Vec2(50, 0));
  Step();
  // Finger 1 did not move in this frame. A look that mixed up the two touches would show a large
  // jump here.
  EXPECT_EQ(reader->Last(), Vec2(0, 0));
  Move(1, {1425, 504});
  Step();
  // Measured from finger 1's last place (1410, 500): 15 and 4.
  EXPECT_EQ(reader->Last(), Vec2(15, 4));
  for (int i = 0; i < 5; ++i) {
    Step();
    EXPECT_EQ(reader->Last(), Vec2(0, 0)) << "still frame " << i;  // no spinning
  }

  // The stick's finger comes back and is listed after the look finger: moving it must
  // not turn the camera.
  Down(0, stickAt);
  Step();
  for (int i = 1; i <= 5; ++i) {
    // The stick finger climbs 12 pixels a frame, so a look that read the wrong touch would publish
    // (0, 12). After five passes the offset is 60 pixels, hence the 0.06 below.
    Move(0, stickAt + Vec2(0, 12.0f * i));
    Step();
    EXPECT_EQ(reader->Last(), Vec2(0, 0)) << "stick move " << i;
  }
  EXPECT_NEAR(stick->GetVertical(), 0.06f, 1e-6);
  Move(1, {1420, 504});
  Step();
  EXPECT_EQ(reader->Last(), Vec2(-5, 0));
}

// In this mode the axis values come through unscaled and stay for as long as they are set, while a
// drag inside the area adds nothing.
TEST_F(TouchLookTest, KeyboardModePublishesTheMouseAxesWhateverTheTouches) {
  UseMode(InputMode::Keyboard);
  engine().GetInput().SetAxis("Mouse X", 0.4f);
  engine().GetInput().SetAxis("Mouse Y", -0.2f);
  Step();
  EXPECT_EQ(reader->Last(), Vec2(0.4f, -0.2f));
  Down(0, {1400, 500});
  Step();
  Move(0, {1460, 520});
  Step();
  EXPECT_EQ(reader->Last(), Vec2(0.4f, -0.2f));
  Step();
  EXPECT_EQ(reader->Last(), Vec2(0.4f, -0.2f));
}

TEST_F(TouchLookTest, WithoutTheProgressStoreTheStepFailsAndIsLogged) {
  engine().Destroy(*GameApp::Instance.Get());
  Step();
  // The mark is taken after a frame without touches, so only messages caused by the press count.
  size_t mark = Mark();
  Down(0, {1400, 500});
  Step();
  EXPECT_TRUE(HasLog("LookArea", mark));
  EXPECT_EQ(reader->Last(), Vec2(0, 0));
}

// The area covers the whole screen, so any press starts a drag. The constructor runs no frame, so
// a test must step before it reads the camera.
class OrbitTest : public lc::test::TouchTest {
 protected:
  OrbitTest() {
    auto& area = Widget("OrbitArea", {0, 0}, {1920, 1080}, nullptr, false);
    auto& pointer = Widget("Pointer", {0, 0}, {40, 40}, nullptr, false);
    target = &engine().CreateObject("Target").GetTransform();
    target->SetPosition({1, 0, 3});
    camera = &engine().CreateObject("Camera").GetTransform();
    orbit = engine().CreateObject("Orbit").AddComponent<RotateCamera_target>();
    orbit->target = target;
    orbit->cameraObject = camera;
    orbit->touchArea = &Rect(area);
    orbit->touchPointer = &Rect(pointer);
    orbit->pointer_object = &pointer;
    pointerObject = &pointer;
  }
  Transform* target = nullptr;
  Transform* camera = nullptr;
  RotateCamera_target* orbit = nullptr;
  SceneObject* pointerObject = nullptr;
};

TEST_F(OrbitTest, TheCameraSitsAtTheOffsetAndADragTurnsTheTarget) {
  Step();
  EXPECT_EQ(orbit->offset, Vec3(0, 2, -5));
  // Target (1, 0, 3) plus offset (0, 2, -5) gives (1, 2, -2).
  EXPECT_NEAR(glm::distance(camera->Position(), Vec3(1, 2, -2)), 0, 1e-5);
  // A dot product of 1 between unit vectors means the same direction, here from the camera down to
  // the target.
  EXPECT_NEAR(glm::dot(camera->Forward(), glm::normalize(Vec3(0, -2, 5))), 1, 1e-5);
  EXPECT_FALSE(pointerObject->ActiveSelf());

  Down(0, {500, 500});
  Step();
  EXPECT_TRUE(pointerObject->ActiveSelf());
  EXPECT_NEAR(math::Angle(target->Rotation(), math::Identity()), 0, 1e-4);
  Move(0, {530, 500});  // 30 px in one frame at 60 frames a second
  Step();
  // A drag to the right turns the yaw negative. DeltaAngle makes an Euler angle reported as 355
  // read as -5.
  EXPECT_NEAR(math::DeltaAngle(0, target->EulerAngles().y), -5, 1e-3);
  EXPECT_NEAR(math::DeltaAngle(0, target->EulerAngles().x), 0, 1e-3);
  // The offset turns with the target, so rotating the target carries the camera round it.
  Vec3 expected = target->Position() + target->Rotation() * Vec3(0, 2, -5);
  EXPECT_NEAR(glm::distance(camera->Position(), expected), 0, 1e-4);
  EXPECT_NEAR(glm::dot(camera->Forward(), glm::normalize(target->Position() - camera->Position())), 1, 1e-5);

  Up(0, {530, 500});
  Step();
  Step();
  EXPECT_FALSE(pointerObject->ActiveSelf());
}

}  // namespace
