// The two on-screen sticks, driven through injected touches on real widgets.
#include <gtest/gtest.h>

#include "input/Joystick.h"
#include "input/StriderJoystick.h"
#include "input_fixture.h"

using namespace eng;

namespace {

class JoystickTest : public lc::test::TouchTest {
 protected:
  // A 200 px base whose centre is `center` on the screen, with an 80 px handle at its
  // centre (or `start` from it).
  template <class Stick>
  Stick* MakeStick(const std::string& name, Vec2 center, Vec2 start = Vec2(0)) {
    Vec2 fromCanvasCentre = center - Vec2(engine().ScreenWidth() * 0.5f, engine().ScreenHeight() * 0.5f);
    auto& base = Widget(name, fromCanvasCentre, {200, 200});
    auto& handle = Widget("Handle", start, {80, 80}, &base.GetTransform());
    return handle.AddComponent<Stick>();
  }
  // Presses at `from`, then drags to `to` in the next frame (two frames run).
  void Drag(Vec2 from, Vec2 to) {
    Down(0, from);
    Step();
    Move(0, to);
    Step();
  }
  Vec3 HandleAt(Component* stick) { return stick->GetTransform().LocalPosition(); }
  float Registry(const std::string& axis) { return engine().GetVirtualInput().GetAxisValue(axis); }
};

TEST_F(JoystickTest, StriderDragsClampAndTruncateIntoTheRegistry) {
  struct Case {
    Vec2 pointer;  // relative to the base's centre, which sits at the screen's origin
    Vec3 handle;
    float horizontal, vertical;
  };
  const Case cases[] = {
      {{250, 0}, {100, 0, 0}, 1.0f, 0.0f},        // clamped to the range
      {{60, 80}, {60, 80, 0}, 0.6f, 0.8f},        // exactly on the range's circle
      {{42.9f, -42.9f}, {42, -42, 0}, 0.42f, -0.42f},  // truncated toward zero
      {{-180, -240}, {-60, -80, 0}, -0.6f, -0.8f},
  };
  auto* stick = MakeStick<StriderJoystick>("Base", {0, 0});
  Step();  // the axes attach at the end of the first active frame
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pointer " << c.pointer.x << "," << c.pointer.y);
    Drag({5, 5}, c.pointer);
    EXPECT_NEAR(HandleAt(stick).x, c.handle.x, 1e-4);
    EXPECT_NEAR(HandleAt(stick).y, c.handle.y, 1e-4);
    EXPECT_NEAR(Registry("Horizontal"), c.horizontal, 1e-5);
    EXPECT_NEAR(Registry("Vertical"), c.vertical, 1e-5);
    Up(0, c.pointer);
    Step();
    EXPECT_EQ(Registry("Horizontal"), 0.0f);
    EXPECT_EQ(Registry("Vertical"), 0.0f);
    EXPECT_EQ(HandleAt(stick), Vec3(0));
  }
}

TEST_F(JoystickTest, JoystickScalesByItsSensitivitiesAndReleasesToExactlyZero) {
  UseMode(InputMode::Joystick);
  auto* stick = MakeStick<Joystick>("Base", {360, 340});
  stick->sensitivityY = 0.5f;
  Step();
  Drag({360, 340}, {610, 340});  // 250 px right: clamped to 100
  EXPECT_NEAR(HandleAt(stick).x, 100, 1e-4);
  EXPECT_NEAR(stick->GetHorizontal(), 0.1f, 1e-6);
  EXPECT_EQ(stick->GetVertical(), 0.0f);
  EXPECT_EQ(stick->deltaX, 610);  // the truncated pointer offset from the zero start
  Move(0, {420.7f, 420.9f});      // 60 right, 80 up after truncation
  Step();
  EXPECT_NEAR(stick->m_HorizontalVirtualAxis, 0.06f, 1e-6);
  EXPECT_NEAR(stick->m_VerticalVirtualAxis, 0.4f, 1e-6);
  Up(0, {420, 420});
  Step();
  EXPECT_EQ(stick->GetHorizontal(), 0.0f);
  EXPECT_EQ(stick->GetVertical(), 0.0f);
  EXPECT_EQ(HandleAt(stick), Vec3(0));
}

TEST_F(JoystickTest, JoystickPublishesTheOffsetFromAStartAwayFromTheBaseCentre) {
  UseMode(InputMode::Joystick);
  auto* stick = MakeStick<Joystick>("Base", {360, 340}, {50, 0});
  Step();
  EXPECT_EQ(stick->m_StartPos, Vec3(50, 0, 0));
  Drag({415, 340}, {410, 340});  // onto the handle's resting point
  EXPECT_NEAR(HandleAt(stick).x, 50, 1e-4);
  EXPECT_NEAR(stick->GetHorizontal(), 0.0f, 1e-6);
  Move(0, {440, 340});  // 30 px right of the rest
  Step();
  EXPECT_NEAR(HandleAt(stick).x, 80, 1e-4);
  EXPECT_NEAR(stick->GetHorizontal(), 0.03f, 1e-6);
  Move(0, {610, 340});  // the clamp circles the rest, not the base's centre
  Step();
  EXPECT_NEAR(HandleAt(stick).x, 150, 1e-4);
  EXPECT_NEAR(stick->GetHorizontal(), 0.1f, 1e-6);
}

TEST_F(JoystickTest, ARangeOfZeroOrLessLogsOnceAndPublishesZero) {
  UseMode(InputMode::Joystick);
  auto* stick = MakeStick<Joystick>("Base", {360, 340});
  auto* strider = MakeStick<StriderJoystick>("Strider", {1500, 340});
  stick->MovementRange = 0;
  strider->MovementRange = -5;
  Step();
  Drag({360, 340}, {400, 380});
  Move(0, {420, 300});
  Step();
  Up(0, {420, 300});
  Down(1, {1500, 340});
  Step();
  Move(1, {1540, 380});
  Step();
  Move(1, {1560, 390});
  Step();
  EXPECT_EQ(stick->GetHorizontal(), 0.0f);
  EXPECT_EQ(stick->GetVertical(), 0.0f);
  EXPECT_EQ(HandleAt(stick), Vec3(0));
  EXPECT_EQ(Registry("Horizontal"), 0.0f);
  EXPECT_EQ(Registry("Vertical"), 0.0f);
  EXPECT_EQ(HandleAt(strider), Vec3(0));
  EXPECT_EQ(CountLog("Joystick Handle: MovementRange 0 is not above zero"), 1);
  EXPECT_EQ(CountLog("StriderJoystick Handle: MovementRange -5 is not above zero"), 1);
}

TEST_F(JoystickTest, SingleAxisSticksCreateAndWriteOnlyTheirAxis) {
  auto* vertical = MakeStick<StriderJoystick>("VerticalOnly", {360, 340});
  vertical->axesToUse = StriderJoystick::AxisOption::OnlyVertical;
  vertical->horizontalAxisName = "LeftX";
  vertical->verticalAxisName = "LeftY";
  auto* horizontal = MakeStick<StriderJoystick>("HorizontalOnly", {1500, 340});
  horizontal->axesToUse = StriderJoystick::AxisOption::OnlyHorizontal;
  horizontal->horizontalAxisName = "RightX";
  horizontal->verticalAxisName = "RightY";
  auto& registry = engine().GetVirtualInput();
  EXPECT_FALSE(registry.AxisExists("LeftY"));
  Step();
  EXPECT_TRUE(registry.AxisExists("LeftY"));
  EXPECT_FALSE(registry.AxisExists("LeftX"));
  EXPECT_TRUE(registry.AxisExists("RightX"));
  EXPECT_FALSE(registry.AxisExists("RightY"));
  EXPECT_EQ(vertical->GetHorizontal(), nullptr);
  EXPECT_EQ(horizontal->GetVertical(), nullptr);

  Drag({360, 340}, {420, 420});  // 60 right, 80 up: only the vertical part counts
  EXPECT_NEAR(HandleAt(vertical).x, 0, 1e-4);
  EXPECT_NEAR(HandleAt(vertical).y, 80, 1e-4);
  EXPECT_NEAR(Registry("LeftY"), 0.8f, 1e-5);
  Up(0, {420, 420});
  Down(1, {1500, 340});
  Step();
  Move(1, {1560, 420});
  Step();
  EXPECT_NEAR(HandleAt(horizontal).x, 60, 1e-4);
  EXPECT_NEAR(HandleAt(horizontal).y, 0, 1e-4);
  EXPECT_NEAR(Registry("RightX"), 0.6f, 1e-5);
  EXPECT_FALSE(registry.AxisExists("LeftX"));
  EXPECT_FALSE(registry.AxisExists("RightY"));
}

TEST_F(JoystickTest, WithNoTouchBothSticksSnapBackEveryFrameInJoystickMode) {
  UseMode(InputMode::Joystick);
  auto* stick = MakeStick<Joystick>("Base", {360, 340});
  auto* strider = MakeStick<StriderJoystick>("Strider", {1500, 340});
  Step();
  for (int frame = 0; frame < 3; ++frame) {
    // Whatever moved them since the last frame, a frame without a finger undoes it.
    stick->GetTransform().SetLocalPosition({30, 40, 0});
    stick->m_HorizontalVirtualAxis = 0.5f;
    stick->m_VerticalVirtualAxis = -0.5f;
    strider->GetTransform().SetLocalPosition({30, 40, 0});
    strider->GetHorizontal()->Update(0.7f);
    Step();
    EXPECT_EQ(HandleAt(stick), Vec3(0));
    EXPECT_EQ(stick->GetHorizontal(), 0.0f);
    EXPECT_EQ(stick->GetVertical(), 0.0f);
    EXPECT_EQ(HandleAt(strider), Vec3(0));
    EXPECT_EQ(Registry("Horizontal"), 0.0f);
  }
  // A finger anywhere on the screen leaves a dragged stick where it is.
  Drag({360, 340}, {400, 340});
  Down(1, {1000, 900});
  Step();
  Step();
  EXPECT_NEAR(stick->GetHorizontal(), 0.04f, 1e-6);
}

TEST_F(JoystickTest, KeyboardModeMirrorsTheEngineAxesOverAnyDrag) {
  UseMode(InputMode::Keyboard);
  auto* stick = MakeStick<Joystick>("Base", {360, 340});
  engine().GetInput().SetKey("D", true);
  engine().GetInput().SetKey("S", true);
  Step();
  EXPECT_EQ(stick->GetHorizontal(), 1.0f);
  EXPECT_EQ(stick->GetVertical(), -1.0f);
  engine().GetInput().SetKey("D", false);
  engine().GetInput().SetKey("S", false);
  engine().GetInput().SetAxis("Horizontal", 0.25f);
  Drag({360, 340}, {450, 340});  // the drag writes, the next frame's keyboard read wins
  Step();
  EXPECT_EQ(stick->GetHorizontal(), 0.25f);
  EXPECT_EQ(stick->GetVertical(), 0.0f);
  // No finger in keyboard mode is no release: the handle stays where the drag left it.
  Up(0, {450, 340});
  Step();
  stick->GetTransform().SetLocalPosition({10, 0, 0});
  Step();
  EXPECT_EQ(HandleAt(stick), Vec3(10, 0, 0));
}

TEST_F(JoystickTest, TwoStridersNamingTheSameAxesShareOneRegistryAxis) {
  auto* left = MakeStick<StriderJoystick>("Left", {360, 340});
  auto* right = MakeStick<StriderJoystick>("Right", {1500, 340});
  Step();
  ASSERT_NE(left->GetHorizontal(), nullptr);
  EXPECT_EQ(left->GetHorizontal(), right->GetHorizontal());
  EXPECT_EQ(left->GetVertical(), right->GetVertical());
  EXPECT_EQ(left->GetHorizontal(), engine().GetVirtualInput().GetAxis("Horizontal"));
  Drag({1500, 340}, {1470, 340});
  EXPECT_NEAR(Registry("Horizontal"), -0.3f, 1e-5);
  Down(1, {360, 340});
  Step();
  Move(1, {410, 340});
  Step();
  EXPECT_NEAR(Registry("Horizontal"), 0.5f, 1e-5);  // the last writer wins
}

}  // namespace
