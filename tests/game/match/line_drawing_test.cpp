// The line-drawing toys: strokes into lines with colliders, lines into falling bodies, and the
// accelerometer tilt with its log panel.
#include <string>
#include <string_view>

#include "engine/modules/camera.h"
#include "engine/culture.h"
#include "engine/modules/physics2d.h"
#include "fixture.h"
#include "match/DrawLine.h"
#include "match/DrawLine2.h"
#include "match/GravityContral.h"

namespace {

using namespace eng;

// An orthographic main camera on the 1920 x 1080 screen: 108 pixels a world unit, the
// screen's centre at the world origin.
class LineDrawingTest : public lc::test::EngineTest {
 protected:
  // The camera is the whole scene here. DrawLine finds it by its MainCamera tag, and one test
  // takes the tag away again to see the lookup fail.
  LineDrawingTest() {
    engine().SetFrameDuration(0.02);
    SceneObject& cam = engine().CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.GetTransform().SetPosition({0, 0, -10});
    auto* c = cam.AddComponent<Camera>();
    c->orthographic = true;
    // Half the view's height in world units: 10 units over 1080 pixels give the 108 pixels a unit
    // that Screen counts with.
    c->orthographicSize = 5;
  }
  // The inverse of the camera set up above: world {1, 2} is pixel {1068, 756}. It holds only while
  // the camera keeps its place and size.
  static Vec2 Screen(Vec2 world) { return {960 + world.x * 108, 540 + world.y * 108}; }
  // One frame each: press at the first point, move through the others, lift at the last.
  void TouchStroke(const std::vector<Vec2>& world) {
    // The list must hold at least one point. With exactly one the loop below is skipped, and the
    // stroke is a tap.
    engine().GetInput().TouchDown(0, Screen(world.front()));
    RunFrames(1);
    for (size_t i = 1; i < world.size(); ++i) {
      engine().GetInput().TouchMove(0, Screen(world[i]));
      RunFrames(1);
    }
    engine().GetInput().TouchUp(0, Screen(world.back()));
    RunFrames(1);
  }
  SceneObject& Floor(float top) {
    SceneObject& f = engine().CreateObject("Floor");
    // The box is 1 thick around its centre, so a top at -3 puts the centre at -3.5.
    f.GetTransform().SetPosition({0, top - 0.5f, 0});
    f.AddComponent<BoxCollider2D>()->SetSize({40, 1});
    return f;
  }
  static void ExpectNear(Vec3 a, Vec3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
  }
};

TEST_F(LineDrawingTest, AStrokeBecomesALineWithOneColliderPerSegment) {
  auto* draw = engine().CreateObject("Drawer").AddComponent<Lumen::DrawLine>();
  draw->lineColor = {1, 0.5f, 0, 1};
  draw->line = std::make_shared<Material>("Sprites/Default");
  engine().GetInput().TouchDown(0, Screen({0, 0}));
  RunFrames(1);
  engine().GetInput().TouchMove(0, Screen({1, 0}));
  RunFrames(1);
  engine().GetInput().TouchMove(0, Screen({1, 2}));
  RunFrames(1);

  SceneObject& line = draw->currentLine.Checked();
  EXPECT_EQ(line.Name(), "Line");
  LineRenderer& r = draw->currentLineRenderer.Checked();
  // One point from the press and one from each of the two moves.
  ASSERT_EQ(r.PositionCount(), 3);
  ExpectNear(r.GetPosition(2), {1, 2, 0});
  // Points in the line's own space move with its object, which a line that falls as a body depends
  // on.
  EXPECT_FALSE(r.useWorldSpace);
  EXPECT_FLOAT_EQ(r.startWidth, 0.1f);
  EXPECT_FLOAT_EQ(r.endWidth, 0.1f);
  EXPECT_EQ(r.startColor, draw->lineColor);
  EXPECT_TRUE(r.GetMaterial().IsKeywordEnabled("_EMISSION"));
  EXPECT_EQ(r.GetMaterial().GetColor(Lumen::DrawLine::EmissionColor), draw->lineColor);
  EXPECT_EQ(r.GetMaterial().shader, "Sprites/Default");
  EXPECT_FALSE(draw->line->IsKeywordEnabled("_EMISSION"));  // the line's own copy
  ASSERT_EQ(line.GetTransform().ChildCount(), 2);
  // While the stroke goes on the colliders stay off.
  for (Transform* child : line.GetTransform().Children()) EXPECT_FALSE(child->Object().GetComponent<BoxCollider2D>()->Enabled());

  struct Segment {
    Vec3 mid;
    Vec3 right;
    float length;
  };
  // The stroke runs (0, 0), (1, 0), (1, 2). Its second segment therefore has its middle at (1, 1),
  // points along +y and is 2 long.
  const Segment expect[] = {{{0.5f, 0, 0}, {1, 0, 0}, 1}, {{1, 1, 0}, {0, 1, 0}, 2}};
  for (int i = 0; i < 2; ++i) {
    Transform& c = *line.GetTransform().GetChild(i);
    EXPECT_EQ(c.Object().Name(), "Collider");
    ExpectNear(c.Position(), expect[i].mid);
    ExpectNear(c.Right(), expect[i].right);
    // The box's x runs along the segment and its y across it, so y equals the line's width.
    Vec2 size = c.Object().GetComponent<BoxCollider2D>()->Size();
    EXPECT_NEAR(size.x, expect[i].length, 1e-4f);
    EXPECT_FLOAT_EQ(size.y, 0.1f);
  }

  engine().GetInput().TouchUp(0, Screen({1, 2}));
  RunFrames(1);
  ASSERT_EQ(draw->lineList.size(), 1u);
  EXPECT_EQ(draw->lineList[0], &line);
  for (Transform* child : line.GetTransform().Children()) EXPECT_TRUE(child->Object().GetComponent<BoxCollider2D>()->Enabled());
  EXPECT_EQ(line.GetComponent<Rigidbody2D>(), nullptr);  // no gravity asked for
}

TEST_F(LineDrawingTest, ATapLeavesNoLineAndGoingBackToAPointAddsNothing) {
  auto* draw = engine().CreateObject("Drawer").AddComponent<Lumen::DrawLine>();
  TouchStroke({{2, 2}});
  // A reference to the line's object that tests false once the object is destroyed.
  ObjectRef tapped = draw->currentLine;
  EXPECT_FALSE(tapped);  // destroyed on release
  EXPECT_TRUE(draw->lineList.empty());

  // Both returns go to points already in the line, so four touches leave two points and the one
  // segment between them.
  TouchStroke({{0, 0}, {1, 1}, {0, 0}, {1, 1}});
  EXPECT_EQ(draw->pointList.size(), 2u);
  EXPECT_EQ(draw->currentLineRenderer->PositionCount(), 2);
  EXPECT_EQ(draw->currentLine->GetTransform().ChildCount(), 1);
}

TEST_F(LineDrawingTest, TheMouseDrawsToo) {
  auto* draw = engine().CreateObject("Drawer").AddComponent<Lumen::DrawLine>();
  Input& in = engine().GetInput();
  in.SetMousePosition(Screen({-1, 0}));
  in.SetMouseButton(0, true);
  RunFrames(1);
  in.SetMousePosition(Screen({-1, -1}));
  RunFrames(1);
  in.SetMouseButton(0, false);
  RunFrames(1);
  ASSERT_EQ(draw->lineList.size(), 1u);
  EXPECT_EQ(draw->lineList[0]->GetTransform().ChildCount(), 1);
}

TEST_F(LineDrawingTest, WithGravityFinishedLinesFallAsBodiesOfTheirCollidersMass) {
  Floor(-3);
  auto* draw = engine().CreateObject("Drawer").AddComponent<Lumen::DrawLine>();
  draw->gravity = true;
  TouchStroke({{-2, 2}, {0, 2}, {2, 2}});
  ASSERT_EQ(draw->lineList.size(), 1u);
  SceneObject& line = draw->lineList[0].Checked();
  auto* body = line.GetComponent<Rigidbody2D>();
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->UseAutoMass());
  // Two segments, each 2 long and 0.1 wide, have an area of 0.4 together, which is the mass at
  // density 1.
  EXPECT_NEAR(body->Mass(), 2 * (2 * 0.1f), 1e-4f);
  RunSeconds(3);
  // It lies on the floor: its colliders, 0.05 thick each way, just above the floor's top.
  Vec3 c = line.GetTransform().GetChild(0)->Position();
  // Half the 0.1 thickness lies below the collider's centre, so at rest the centre is at -2.95.
  EXPECT_NEAR(c.y, -3 + 0.05f, 0.03f);
  EXPECT_LT(glm::length(body->Velocity()), 0.05f);

  TouchStroke({{-1, 4}, {1, 4}});
  ASSERT_EQ(draw->lineList.size(), 2u);
  draw->ClearAll();
  EXPECT_TRUE(draw->lineList.empty());
  // Destroyed objects go at the end of a frame, so the search by name has to wait for one.
  RunFrames(1);
  EXPECT_EQ(engine().Find("Line"), nullptr);
}

TEST_F(LineDrawingTest, WithoutAMainCameraTheFrameFailsWithAMissingObjectError) {
  // The camera object stays in the scene; only the tag that the lookup goes by is gone.
  engine().Find("Main Camera")->SetTag("Untagged");
  auto* draw = engine().CreateObject("Drawer").AddComponent<Lumen::DrawLine>();
  size_t mark = Mark();
  TouchStroke({{0, 0}, {1, 0}});
  EXPECT_TRUE(HasLog("no camera is tagged MainCamera", mark));
  // The frame fails before a point is stored, so no half-made stroke is left behind.
  EXPECT_TRUE(draw->pointList.empty());
}

TEST_F(LineDrawingTest, DrawLine2AddsAPointEveryHeldFrameAndDropsTheLineOnRelease) {
  Floor(-3);
  auto* draw = engine().CreateObject("Drawer").AddComponent<DrawLine2>();
  draw->lineWidth = 0.2f;
  draw->material = std::make_shared<Material>("Line");
  Input& in = engine().GetInput();
  in.SetMousePosition(Screen({-1, 1}));
  in.SetMouseButton(0, true);
  RunFrames(3);  // held still: the same point three times
  in.SetMousePosition(Screen({1, 1}));
  RunFrames(1);
  // Three frames held still and one after the move. Unlike DrawLine, a repeated point is kept, as
  // the equal first and third entries show.
  EXPECT_EQ(draw->count, 4);
  ASSERT_EQ(draw->posList.size(), 4u);
  EXPECT_EQ(draw->posList[0], draw->posList[2]);
  LineRenderer& r = draw->line.Checked();
  EXPECT_EQ(r.PositionCount(), 4);
  ExpectNear(r.GetPosition(3), {1, 1, 0});
  EXPECT_FLOAT_EQ(r.startWidth, 0.2f);
  EXPECT_TRUE(r.useWorldSpace);
  EXPECT_EQ(r.sharedMaterial, draw->material);
  in.SetMouseButton(0, false);
  RunFrames(1);

  SceneObject& line = r.Object();
  auto* edge = line.GetComponent<EdgeCollider2D>();
  ASSERT_NE(edge, nullptr);
  EXPECT_EQ(edge->Points(), draw->posList);
  // The line is 0.2 wide here, yet the radius is 0.05: it does not follow the width.
  EXPECT_FLOAT_EQ(edge->EdgeRadius(), 0.05f);
  auto* body = line.GetComponent<Rigidbody2D>();
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->UseAutoMass());
  EXPECT_EQ(body->CollisionDetection(), CollisionDetectionMode2D::Continuous);
  RunSeconds(3);
  // The points keep their local y of 1 while the object falls from 0. The edge rests 0.05 above -3
  // when the object is at -3.95.
  EXPECT_NEAR(line.GetTransform().Position().y, -3 - 1 + 0.05f, 0.03f);  // drawn at y 1, lies on the floor

  // With isOpen set, the next line takes its points in local space. The new press must also make a
  // new object and leave the fallen line alone.
  draw->isOpen = true;
  in.SetMouseButton(0, true);
  RunFrames(1);
  EXPECT_FALSE(draw->line->useWorldSpace);
  EXPECT_NE(&draw->line->Object(), &line);
}

// The tilt component sits on its own object and turns another one, `world`, so a test can tell the
// two rotations apart.
class GravityContralTest : public lc::test::EngineTest {
 protected:
  GravityContralTest() {
    SceneObject& panel = engine().CreateUIObject("Log");
    text = panel.AddComponent<Text>();
    world = &engine().CreateObject("Global");
    tilt = engine().CreateObject("Tilt").AddComponent<GravityContral>();
    tilt->global = world;
    tilt->tex = text;
    RunFrames(1);
  }
  // The reading stays set after the call, so further frames see the same acceleration.
  void Read(Vec3 acceleration) {
    engine().GetInput().SetAcceleration(acceleration);
    RunFrames(1);
  }
  float Roll() const { return world->GetTransform().EulerAngles().z; }
  float Pitch() const { return world->GetTransform().EulerAngles().x; }
  Text* text = nullptr;
  SceneObject* world = nullptr;
  GravityContral* tilt = nullptr;
};

TEST_F(GravityContralTest, OnTestSwitchesBetweenSidewaysAndForwardBack) {
  EXPECT_EQ(tilt->isleftright, 0);
  const int after[] = {1, 2, 1, 2};
  for (int expect : after) {
    tilt->OnTest();
    EXPECT_EQ(tilt->isleftright, expect);
  }
  // A value outside the cycle goes to 1, just as 0 does.
  tilt->isleftright = 7;
  tilt->OnTest();
  EXPECT_EQ(tilt->isleftright, 1);
}

TEST_F(GravityContralTest, SidewaysReadingsRollTheObjectInWholeDegrees) {
  tilt->isleftright = 1;
  struct Case {
    float x;
    float roll;  // Euler z, 0..360
  };
  // The cases fit 60 degrees a unit with the sign turned: 0.2 gives -12, read back as 348. -0.116
  // gives 6.96, which is cut to 6 and not rounded to 7. A reading of 0.1 or less either way gives
  // 0.
  const Case cases[] = {{0.2f, 348}, {-0.2f, 12}, {0.05f, 0}, {0.5f, 330}, {-0.116f, 6}, {0.1f, 0}};
  for (const Case& c : cases) {
    // The y of 0.9 would tilt the object strongly in the other mode; the pitch staying 0 shows
    // that it is ignored here.
    Read({c.x, 0.9f, 0});
    EXPECT_NEAR(Roll(), c.roll, 1e-3f) << c.x;
    EXPECT_NEAR(Pitch(), 0, 1e-3f);
  }
  // The last reading is stored even though it was too small to turn the object.
  EXPECT_FLOAT_EQ(tilt->a, 0.1f);
  // Four lines for six readings: 0.05 and 0.1 turn the object back to 0 without being logged.
  EXPECT_EQ(text->text, "0:左右: 0.2\n0:左右: -0.2\n0:左右: 0.5\n0:左右: -0.116\n");
  EXPECT_EQ(tilt->str, text->text);
}

TEST_F(GravityContralTest, ForwardBackReadingsPitchTheObjectAndLogTheOwnPitch) {
  // The component's own pitch of 10 differs from the 30 it gives `world`, so the logged number
  // shows whose pitch it is.
  tilt->GetTransform().SetEulerAngles({10, 0, 0});
  tilt->isleftright = 2;
  Read({0.9f, 0.5f, 0});
  EXPECT_NEAR(Pitch(), 30, 1e-3f);
  EXPECT_NEAR(Roll(), 0, 1e-3f);
  EXPECT_FLOAT_EQ(tilt->b, 0.5f);
  // The expected text is formatted from the angle read back, because a pass through a quaternion
  // need not return exactly 10.
  EXPECT_EQ(text->text, FormatFloat(tilt->GetTransform().EulerAngles().x) + ":前后: 0.5\n");
  // stof stops at the first colon, so only the leading number is compared.
  EXPECT_NEAR(std::stof(text->text), 10, 1e-4f);
  EXPECT_NEAR(math::Angle(tilt->q, tilt->GetTransform().Rotation()), 0, 1e-3f);
  Read({0.9f, -0.05f, 0});
  EXPECT_NEAR(Pitch(), 0, 1e-3f);
}

TEST_F(GravityContralTest, ModeZeroDoesNothingAndOnClearEmptiesTheLog) {
  // A roll set beforehand: were mode 0 to write a zero rotation, the 45 would be lost.
  world->GetTransform().SetEulerAngles({0, 0, 45});
  Read({0.5f, 0.5f, 0});
  EXPECT_NEAR(Roll(), 45, 1e-3f);
  EXPECT_TRUE(text->text.empty());
  tilt->isleftright = 1;
  Read({0.5f, 0, 0});
  ASSERT_FALSE(text->text.empty());
  tilt->OnClear();
  EXPECT_TRUE(tilt->str.empty());
  EXPECT_TRUE(text->text.empty());
  // Clearing also returns the mode to 0, so the OnTest called by name below leads to 1.
  EXPECT_EQ(tilt->isleftright, 0);
  EXPECT_TRUE(tilt->CallOperation("OnTest"));
  EXPECT_EQ(tilt->isleftright, 1);
}

TEST_F(GravityContralTest, TheLogKeepsItsLatest200Lines) {
  tilt->isleftright = 1;
  // Odd readings are 0.201 and even ones 0.2. Of 250 lines the first 50 go, so the log starts with
  // reading 50 (0.2) and ends with reading 249 (0.201).
  for (int i = 0; i < 250; ++i) Read({0.2f + 0.001f * (i % 2), 0, 0});
  int lines = static_cast<int>(std::count(text->text.begin(), text->text.end(), '\n'));
  EXPECT_EQ(lines, 200);
  EXPECT_TRUE(std::string_view(text->text).ends_with("\n0:左右: 0.201\n"));
  // The newline in the pattern tells 0.2 from 0.201 and shows that the log is cut between whole
  // lines.
  EXPECT_TRUE(std::string_view(text->text).starts_with("0:左右: 0.2\n"));
}

TEST_F(GravityContralTest, AMissingPanelIsAMissingObjectErrorLoggedOnceWhileItRepeats) {
  tilt->tex = nullptr;
  tilt->isleftright = 1;
  size_t mark = Mark();
  Read({0.5f, 0, 0});
  EXPECT_TRUE(HasLog("OnUpdate failed on 'Tilt'", mark));
  // The acceleration and the mode are unchanged, so these frames fail in the same way, and the
  // count must stay at one.
  RunFrames(3);
  EXPECT_EQ(CountLog("OnUpdate failed on 'Tilt'", mark), 1);
}

}  // namespace
