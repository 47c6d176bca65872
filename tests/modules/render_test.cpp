// Cameras and rendering data: conversions, the main camera, screen reads, materials, lines.
#include <cmath>
#include <string>

#include "engine/modules/camera.h"
#include "engine/modules/render.h"
#include "fixture.h"

namespace {

using namespace eng;

// Checks cameras, textures, sprites, materials, line and trail renderers and the screen buffer
// against hand-worked numbers. Each test builds its own objects in the fixture's engine, acts on
// them, then reads the results back directly or, where time matters, after RunFrames. Tests of
// refused input take Mark() first, so that a log check covers only what the calls after it wrote.
// The expected pixel positions rely on the engine starting with a 1920 by 1080 screen, unless a
// test sets a size or gives the camera a target texture.
class RenderTest : public lc::test::EngineTest {
 protected:
  Camera& MakeCamera(const std::string& name, Vec3 at, Vec3 euler = Vec3(0), bool main = true) {
    SceneObject& o = engine().CreateObject(name);
    o.GetTransform().SetPosition(at);
    o.GetTransform().SetEulerAngles(euler);
    if (main) o.SetTag("MainCamera");
    return *o.AddComponent<Camera>();
  }
  static void ExpectNear(Vec3 a, Vec3 b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
  }
};

TEST_F(RenderTest, AnOrthographicCameraMapsTheScreenOntoItsViewAtDepthZero) {
  Camera& cam = MakeCamera("Cam", {1, 2, -10});
  cam.orthographic = true;
  cam.orthographicSize = 5;
  float aspect = 1920.0f / 1080.0f;
  ExpectNear(cam.ScreenToWorldPoint({960, 540, 0}), {1, 2, -10}, 1e-4f);
  // Screen origin is the bottom left. The size of 5 is half the view's height, so half its width
  // is 5 * 1.778 = 8.889, which puts this corner at x = 1 - 8.889 and y = 2 - 5.
  ExpectNear(cam.ScreenToWorldPoint({0, 0, 0}), {1 - 5 * aspect, -3, -10}, 1e-4f);
  // The z of a screen point is the distance in front of the camera: 10 from z = -10 gives world z
  // 0.
  ExpectNear(cam.ScreenToWorldPoint({1920, 1080, 10}), {1 + 5 * aspect, 7, 0}, 1e-4f);
  // This tolerance is in pixels. One pixel here spans 10 / 1080 world units, so 0.01 pixel is
  // about as strict as the 1e-4 above.
  ExpectNear(cam.WorldToScreenPoint({1 + 5 * aspect, 7, 0}), {1920, 1080, 10}, 1e-2f);
}

TEST_F(RenderTest, APerspectiveCameraConvertsBothWaysAndCastsRaysThroughPixels) {
  Camera& cam = MakeCamera("Cam", {0, 10, 0}, {30, 45, 0});
  cam.fieldOfView = 60;
  // All four points lie in front of the camera. The trip back works because the screen point
  // carries its depth in z.
  const Vec3 points[] = {{3, 2, 7}, {-5, 0, 20}, {0, 10, 1}, {12, -4, 30}};
  for (Vec3 p : points) {
    Vec3 s = cam.WorldToScreenPoint(p);
    ExpectNear(cam.ScreenToWorldPoint(s), p, 1e-3f);
  }
  // Straight ahead lands in the middle at its distance; the top edge is half the field of view up.
  Vec3 ahead = cam.GetTransform().Position() + cam.GetTransform().Forward() * 10.0f;
  ExpectNear(cam.WorldToScreenPoint(ahead), {960, 540, 10}, 1e-2f);
  Vec3 top = cam.ViewportToWorldPoint({0.5f, 1, 10});
  EXPECT_NEAR(math::Angle(top - cam.GetTransform().Position(), cam.GetTransform().Forward()), 30, 1e-2f);
  Ray ray = cam.ScreenPointToRay({960, 540, 0});
  ExpectNear(ray.direction, cam.GetTransform().Forward(), 1e-4f);
  // The ray starts on the near plane, not at the camera's own position.
  ExpectNear(ray.origin, cam.GetTransform().Position() + cam.GetTransform().Forward() * cam.nearClipPlane, 1e-4f);
  // A target texture gives the pixel size.
  cam.targetTexture = std::make_shared<RenderTexture>(256, 128);
  EXPECT_EQ(cam.PixelWidth(), 256);
  EXPECT_FLOAT_EQ(cam.Aspect(), 2);
  // The same point stays in the middle, now of 256 by 128, and its depth of 10 does not depend on
  // the pixel size.
  ExpectNear(cam.WorldToScreenPoint(ahead), {128, 64, 10}, 1e-2f);
}

TEST_F(RenderTest, TheMainCameraIsTheFirstActiveEnabledOneTaggedMainCamera) {
  EXPECT_EQ(Camera::Main(), nullptr);
  MakeCamera("Minimap", {0, 100, 0}, {90, 0, 0}, false);
  Camera& off = MakeCamera("Off", {0, 0, 0});
  off.SetEnabled(false);
  Camera& hidden = MakeCamera("Hidden", {0, 0, 0});
  hidden.Object().SetActive(false);
  // Each of the three cameras fails exactly one condition: no tag, component disabled, object
  // inactive.
  EXPECT_EQ(Camera::Main(), nullptr);
  Camera& main = MakeCamera("Main", {0, 0, 0});
  EXPECT_EQ(Camera::Main(), &main);
  EXPECT_EQ(Camera::Main(engine()), &main);
  // Hidden was created before Main, so once active it takes over: creation order decides, not the
  // order of activation.
  hidden.Object().SetActive(true);
  EXPECT_EQ(Camera::Main(), &hidden);
}

TEST_F(RenderTest, ReadPixelsCopiesTheScreenRectangleClippedToTheScreen) {
  engine().SetScreenSize(64, 32);
  ScreenBuffer& screen = Graphics::Of(engine()).Screen();
  ASSERT_EQ(screen.Width(), 64);
  EXPECT_EQ(screen.GetPixel(10, 10), Color::Black());  // headless: blank
  // Every pixel gets its own colour, so a copy that is off by one column or row shows up as a
  // mismatch.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) screen.SetPixel(x, y, {x / 63.0f, y / 31.0f, 0, 1});

  struct Case {
    Rect source;
    int firstX, firstY;  // where the copied block starts in the texture
    int width, height;   // how much was copied
  };
  // At the left edge, x = -3 loses three columns, so the remaining five land at texture column 3,
  // not 0. At the top right, 64 - 60 = 4 columns and 32 - 30 = 2 rows remain. In the fractional
  // case the corner floors to (10, 5) and the size to 8 by 4.
  const Case cases[] = {
      {{10, 5, 8, 4}, 0, 0, 8, 4},    // inside
      {{-3, 2, 8, 4}, 3, 0, 5, 4},    // off the left edge
      {{60, 30, 8, 4}, 0, 0, 4, 2},   // off the top right
      {{10.7f, 5.2f, 8.9f, 4.5f}, 0, 0, 8, 4},  // whole pixels
  };
  for (const Case& c : cases) {
    // A new texture for each case keeps pixels copied earlier from passing as this case's result.
    Texture tex(8, 4, TextureFormat::RGB24);
    tex.ReadPixels(screen, c.source, 0, 0);
    int sx0 = static_cast<int>(std::floor(c.source.x)), sy0 = static_cast<int>(std::floor(c.source.y));
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) {
        bool copied = x >= c.firstX && x < c.firstX + c.width && y >= c.firstY && y < c.firstY + c.height;
        // Pixels outside the copied block keep the starting value, which reads as black in RGB24.
        // The default format used further down starts clear instead.
        Color expect = copied ? screen.GetPixel(sx0 + x, sy0 + y) : Color::Black();
        ASSERT_EQ(tex.GetPixel(x, y), expect) << c.source.x << " at " << x << "," << y;
      }
  }
  size_t mark = Mark();
  Texture tex(8, 4);
  // Nothing is left to copy in any of these: a width of 0.5 and a height of 0.9 floor to zero, x =
  // 70 is past the 64-pixel screen, and -20 + 8 ends left of it.
  const Rect tiny[] = {{10, 5, 0.5f, 4}, {10, 5, 8, 0.9f}, {70, 5, 8, 4}, {-20, 5, 8, 4}};
  for (Rect r : tiny) tex.ReadPixels(screen, r, 0, 0);
  EXPECT_EQ(CountLog("ReadPixels", mark), 4);  // one warning each
  EXPECT_EQ(tex.GetPixel(0, 0), Color::Clear());
  // Through the current engine's screen.
  tex.ReadPixels({0, 0, 8, 4}, 0, 0);
  EXPECT_EQ(tex.GetPixel(7, 3), screen.GetPixel(7, 3));
}

TEST_F(RenderTest, ARowOfPixelsWritesWhatPixelByPixelWritesAndKeepsToTheTexture) {
  // Colours out of range, half-way between bytes and not finite, in both formats.
  const Color row[] = {{0, 0.5f, 1, 1},          {-0.2f, 1.7f, 0.3f, 0.25f}, {127.5f / 255, 0.5f / 255, 254.5f / 255, 0},
                       {NAN, INFINITY, 0.999f, 1}, {0.1f, 0.2f, 0.3f, 0.4f},   {1, 1, 1, 1}};
  for (TextureFormat format : {TextureFormat::RGB24, TextureFormat::RGBA32}) {
    Texture byRow(4, 3, format), byPixel(4, 3, format);
    uint64_t before = byRow.Version();
    // Only the first four colours fit. Comparing the whole textures afterwards also catches the
    // extra two spilling into the next row.
    byRow.SetPixels(1, row, 6);  // two more than the texture is wide
    byRow.SetPixels(3, row, 6);  // above the texture: ignored
    byRow.SetPixels(-1, row, 6);
    // Runs to 6 on purpose: SetPixel has to ignore x = 4 and 5 just as the row write does.
    for (int x = 0; x < 6; ++x) byPixel.SetPixel(x, 1, row[x]);
    EXPECT_EQ(byRow.Pixels(), byPixel.Pixels());
    EXPECT_GT(byRow.Version(), before);
  }
}

TEST_F(RenderTest, TexturesAndPicturesCheckTheirSizes) {
  size_t mark = Mark();
  Texture bad(0, -3);
  EXPECT_EQ(bad.Width(), 1);
  EXPECT_TRUE(HasLog("texture size", mark));
  auto tex = std::make_shared<Texture>(16, 16);
  auto sprite = Sprite::Create(tex, {0, 0, 16, 16}, {0.5f, 0.5f});
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->texture, tex);
  // The rectangle would end at 8 + 16 = 24 on a 16-pixel texture, so no sprite is made.
  EXPECT_EQ(Sprite::Create(tex, {8, 8, 16, 16}), nullptr);
  EXPECT_EQ(Sprite::Create(nullptr, {0, 0, 1, 1}), nullptr);
}

TEST_F(RenderTest, MaterialsHoldNamedPropertiesAndEachRendererCopiesItsOwn) {
  auto shared = std::make_shared<Material>("Unlit");
  shared->SetColor("_EmissionColor", {1, 0, 0, 1});
  EXPECT_EQ(Material::PropertyToID("_EmissionColor"), NameHash("_EmissionColor"));
  EXPECT_EQ(shared->GetColor(Material::PropertyToID("_EmissionColor")), (Color{1, 0, 0, 1}));
  shared->SetVector("_Center", {1, 2, 0, 0});
  shared->SetFloat("_BigRSquare", 300000);
  EXPECT_EQ(shared->GetVector("_Center"), Vec4(1, 2, 0, 0));
  EXPECT_FLOAT_EQ(shared->GetFloat("_BigRSquare"), 300000);
  // Reading a property that was never set gives zero, while an unset main colour is white.
  EXPECT_FLOAT_EQ(shared->GetFloat("_Missing"), 0);
  EXPECT_EQ(shared->MainColor(), Color::White());

  SceneObject& a = engine().CreateObject("A");
  SceneObject& b = engine().CreateObject("B");
  auto* ra = a.AddComponent<LineRenderer>();
  auto* rb = b.AddComponent<LineRenderer>();
  ra->sharedMaterial = shared;
  rb->sharedMaterial = shared;
  // The first GetMaterial() gives this renderer its own copy, and later calls return that same
  // copy, so the keyword and colour set here add up without reaching `shared` or rb.
  ra->GetMaterial().EnableKeyword("_EMISSION");
  ra->GetMaterial().SetColor("_EmissionColor", {0, 1, 0, 1});
  EXPECT_TRUE(ra->GetMaterial().IsKeywordEnabled("_EMISSION"));
  EXPECT_FALSE(shared->IsKeywordEnabled("_EMISSION"));
  EXPECT_EQ(rb->sharedMaterial->GetColor("_EmissionColor"), (Color{1, 0, 0, 1}));
  EXPECT_EQ(ra->GetMaterial().shader, "Unlit");
  auto* rc = b.AddComponent<MeshRenderer>();
  rc->GetMaterial().SetMainColor({0, 0, 1, 1});  // no material yet: a default one
  // The material made on demand is stored in sharedMaterial, which is why the colour can be read
  // there.
  EXPECT_EQ(rc->sharedMaterial->MainColor(), (Color{0, 0, 1, 1}));
}

TEST_F(RenderTest, ALineRendererKeepsItsPointsAndRefusesOutOfRangeWrites) {
  SceneObject& o = engine().CreateObject("Line");
  o.GetTransform().SetPosition({10, 0, 0});
  auto* line = o.AddComponent<LineRenderer>();
  // The count comes first because SetPosition writes only to points that already exist.
  line->SetPositionCount(2);
  line->SetPosition(0, {0, 0, 0});
  line->SetPosition(1, {1, 2, 0});
  size_t mark = Mark();
  line->SetPosition(2, {5, 5, 5});
  EXPECT_TRUE(HasLog("point 2 is outside 0..1", mark));
  EXPECT_EQ(line->PositionCount(), 2);
  EXPECT_EQ(line->WorldPosition(1), Vec3(1, 2, 0));
  line->useWorldSpace = false;
  // With world space off, the stored point is taken relative to the object: 10 + 1 = 11. The point
  // itself is not rewritten.
  EXPECT_EQ(line->WorldPosition(1), Vec3(11, 2, 0));
  line->SetPositionCount(-1);
  EXPECT_EQ(line->PositionCount(), 0);
}

TEST_F(RenderTest, ATrailGrowsWhileEmittingAndForgetsOldPoints) {
  engine().SetFrameDuration(0.1);
  SceneObject& o = engine().CreateObject("Wheel");
  auto* trail = o.AddComponent<TrailRenderer>();
  // At 0.1 seconds a frame, a point lives for about ten frames.
  trail->time = 1;
  trail->emitting = false;
  for (int i = 0; i < 5; ++i) {
    o.GetTransform().Translate({1, 0, 0}, Space::World);
    RunFrames(1);
  }
  EXPECT_EQ(trail->PositionCount(), 0);
  trail->emitting = true;
  for (int i = 0; i < 5; ++i) {
    o.GetTransform().Translate({1, 0, 0}, Space::World);
    RunFrames(1);
  }
  EXPECT_EQ(trail->PositionCount(), 5);
  EXPECT_EQ(trail->Points().back().position, Vec3(10, 0, 0));
  // The oldest point is about 0.7 seconds old after these frames, so none has expired yet and the
  // count would reveal any added point.
  RunFrames(3);  // standing still adds nothing
  EXPECT_EQ(trail->PositionCount(), 5);
  trail->emitting = false;
  // Another second takes even the newest point past its lifetime of 1, to about 1.3 seconds.
  RunFrames(10);
  EXPECT_EQ(trail->PositionCount(), 0);
}

TEST_F(RenderTest, TheScreenBufferFollowsTheScreenSize) {
  Graphics& g = Graphics::Of(engine());
  EXPECT_EQ(&g, &Graphics::Of(engine()));
  EXPECT_EQ(g.Screen().Width(), 1920);
  engine().SetScreenSize(800, 600);
  // A frame runs between the resize and the check, because the buffer was already in use at the
  // old size. It is also the single frame counted below.
  RunFrames(1);
  EXPECT_EQ(g.Screen().Height(), 600);
  EXPECT_EQ(g.FramesRendered(), 1u);
}

}  // namespace
