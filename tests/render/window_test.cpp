// The window's behaviour beyond the pictures: what screen reads see, 3D through cameras and
// render textures, touch emulation, and the faults (missing font, a 1 x 1 window, an
// unwritable screenshot path).
#include <imgui.h>

#include "engine/modules/camera.h"
#include "render/pointer_input.h"
#include "window_fixture.h"

// LeakSanitizer does not follow the GL driver's dynamic thread-local blocks: with that on, its
// scan at exit crashed in its own tracer, depending on how this binary happened to be laid out.
// It reads these options when the process starts; leak checking itself stays on.
extern "C" const char* __lsan_default_options() { return "intercept_tls_get_addr=0"; }

namespace lc::test {
namespace {

bool Near(eng::Color a, eng::Color b, float tolerance = 0.06f) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

std::string Text(eng::Color c) {
  return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b);
}

class WindowBehaviour : public WindowTest {
 protected:
  // A camera clearing to blue and a root canvas over it.
  eng::SceneObject& CameraAndCanvas() {
    auto& cam = engine().CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<eng::Camera>()->backgroundColor = {0.1f, 0.2f, 0.6f, 1};
    auto& canvas = engine().CreateUIObject("Canvas");
    canvas.AddComponent<eng::Canvas>();
    return canvas;
  }

  // The box scene's main view: the lit box in the middle, the camera's background in a corner.
  static void ExpectBoxOnBackground(const render::Image& shot) {
    const int w = kWidth, h = kHeight;
    eng::Color centre = shot.At(w / 2, h / 2), corner = shot.At(w - 5, h - 5);
    EXPECT_GT(centre.r, 0.4f) << Text(centre);
    EXPECT_LT(centre.g, 0.15f) << Text(centre);
    EXPECT_TRUE(Near(corner, {0.1f, 0.2f, 0.6f, 1})) << Text(corner);
  }
};

// A red box in front of a camera, and a second camera drawing the same box into a render
// texture that a raw image in the corner shows.
void BuildBoxScene(eng::Engine& e, std::shared_ptr<eng::RenderTexture> texture) {
  auto& box = e.CreateObject("Box");
  box.GetTransform().SetPosition({0, 0, 5});
  box.AddComponent<eng::MeshRenderer>()->color = {0.9f, 0.1f, 0.1f, 1};
  auto& cam = e.CreateObject("Main Camera");
  cam.SetTag("MainCamera");
  auto* main = cam.AddComponent<eng::Camera>();
  main->backgroundColor = {0.1f, 0.2f, 0.6f, 1};
  auto& mapCam = e.CreateObject("MapCamera");
  mapCam.GetTransform().SetPosition({0, 10, 5});
  mapCam.GetTransform().LookAt({0, 0, 5}, {0, 0, 1});
  auto* map = mapCam.AddComponent<eng::Camera>();
  map->orthographic = true;
  map->orthographicSize = 2;
  map->backgroundColor = {0.1f, 0.6f, 0.1f, 1};
  map->targetTexture = texture;
  auto& canvas = e.CreateUIObject("Canvas");
  canvas.AddComponent<eng::Canvas>();
  auto& minimap = e.CreateUIObject("Minimap", &canvas.GetTransform());
  auto& rect = static_cast<eng::RectTransform&>(minimap.GetTransform());
  rect.sizeDelta = {400, 400};
  rect.SetAnchoredPosition({-760, 340});
  minimap.AddComponent<eng::RawImage>()->texture = texture;
}

TEST_F(WindowBehaviour, CamerasDrawTheSceneAndScreenReadsSeeIt) {
  ASSERT_TRUE(Open());
  auto texture = std::make_shared<eng::RenderTexture>(128, 128);
  BuildBoxScene(engine(), texture);
  RunFrames(2);
  render::Image shot = Shot();
  ExpectBoxOnBackground(shot);
  eng::Color centre = shot.At(kWidth / 2, kHeight / 2), corner = shot.At(kWidth - 5, kHeight - 5);
  // The minimap (top left) shows the map camera's view: green around, the red box inside.
  Box map = BoxOf("Canvas/Minimap");
  EXPECT_TRUE(Near(shot.At(map.x + 4, map.y + 4), {0.1f, 0.6f, 0.1f, 1})) << Text(shot.At(map.x + 4, map.y + 4));
  eng::Color mapCentre = shot.At(map.x + map.width / 2, map.y + map.height / 2);
  EXPECT_GT(mapCentre.r, 0.4f) << Text(mapCentre);
  // The engine's screen buffer holds the same frame (bottom-left origin).
  eng::ScreenBuffer& screen = eng::Graphics::Of(engine()).Screen();
  ASSERT_EQ(screen.Width(), kWidth);
  EXPECT_TRUE(Near(screen.GetPixel(kWidth / 2, kHeight / 2), centre, 0.01f));
  EXPECT_TRUE(Near(screen.GetPixel(kWidth - 5, 4), corner, 0.01f));
  // Later reads see the newest frame drawn, never the one read before: after three frames
  // nobody read, and after one.
  engine().Find("Main Camera")->GetComponent<eng::Camera>()->backgroundColor = {0.7f, 0.6f, 0.1f, 1};
  RunFrames(3);
  EXPECT_TRUE(Near(eng::Graphics::Of(engine()).Screen().GetPixel(kWidth - 5, 4), {0.7f, 0.6f, 0.1f, 1}, 0.01f));
  engine().Find("Main Camera")->GetComponent<eng::Camera>()->backgroundColor = {0.2f, 0.7f, 0.3f, 1};
  RunFrames(1);
  EXPECT_TRUE(Near(eng::Graphics::Of(engine()).Screen().GetPixel(kWidth - 5, 4), {0.2f, 0.7f, 0.3f, 1}, 0.01f));
}

// The developer overlay, shown but not asked into shots, stays out of what screen reads and
// screenshots see; once it is hidden again reads see the newest frame as before.
TEST_F(WindowBehaviour, TheOverlayStaysOutOfScreenReads) {
  ASSERT_TRUE(Open());
  auto texture = std::make_shared<eng::RenderTexture>(128, 128);
  BuildBoxScene(engine(), texture);
  view().SetOverlayVisible(true);
  RunFrames(2);
  // Inside the overlay's panel at the top left, left of the minimap: the view's background.
  const int x = 20, y = kHeight - 500;  // bottom-left origin
  EXPECT_TRUE(Near(eng::Graphics::Of(engine()).Screen().GetPixel(x, y), {0.1f, 0.2f, 0.6f, 1}, 0.01f))
      << Text(eng::Graphics::Of(engine()).Screen().GetPixel(x, y));
  EXPECT_TRUE(Near(Shot().At(x, kHeight - 1 - y), {0.1f, 0.2f, 0.6f, 1}, 0.01f));
  view().SetOverlayVisible(false);
  engine().Find("Main Camera")->GetComponent<eng::Camera>()->backgroundColor = {0.7f, 0.6f, 0.1f, 1};
  RunFrames(1);
  EXPECT_TRUE(Near(eng::Graphics::Of(engine()).Screen().GetPixel(x, y), {0.7f, 0.6f, 0.1f, 1}, 0.01f));
  EXPECT_TRUE(Near(Shot().At(x, kHeight - 1 - y), {0.7f, 0.6f, 0.1f, 1}, 0.01f));
}

// The 3D view at half size each way still fills the window, scaled up, while the UI stays
// sharp at the window's size.
TEST_F(WindowBehaviour, AScaledViewFillsTheWindowUnderAFullSizeUi) {
  render::ViewOptions options;
  options.renderScale = 0.5f;
  ASSERT_TRUE(Open(options));
  auto texture = std::make_shared<eng::RenderTexture>(128, 128);
  BuildBoxScene(engine(), texture);
  RunFrames(2);
  EXPECT_FLOAT_EQ(view().RenderScale(), 0.5f);
  render::Image shot = Shot();
  ExpectBoxOnBackground(shot);
  // The minimap's edge falls between two neighbouring pixels, as at full size: the map's
  // green on one side, the view's blue on the other, nothing blended between them.
  Box map = BoxOf("Canvas/Minimap");
  int y = map.y + 4;
  EXPECT_TRUE(Near(shot.At(map.x + map.width - 1, y), {0.1f, 0.6f, 0.1f, 1})) << Text(shot.At(map.x + map.width - 1, y));
  EXPECT_TRUE(Near(shot.At(map.x + map.width, y), {0.1f, 0.2f, 0.6f, 1})) << Text(shot.At(map.x + map.width, y));
}

TEST_F(WindowBehaviour, MissingFontWarnsAndFallsBackToAChineseFace) {
  render::ViewOptions options;
  options.fontFile = (dataDir() / "no-such-font.ttf").string();
  ASSERT_TRUE(Open(options));
  WithContent();
  engine().LoadScene(1);
  RunFrames(3);
  EXPECT_TRUE(HasLog("no-such-font.ttf"));
  EXPECT_TRUE(HasLog("using the system's Chinese face"));
  // The start screen's Chinese caption is drawn: white pixels inside the orange button.
  render::Image shot = Shot();
  Box b = BoxOf("Background/StartGame");
  EXPECT_GE(render::CountColor(shot, b.x, b.y, b.width, b.height, eng::Color::White(), 0.3f), 20);
}

// The overlay's log shows Chinese that no game text holds: the face gets those glyphs, so
// they are drawn as themselves, not as "?".
TEST_F(WindowBehaviour, TheOverlayDrawsTheChineseOfItsLogLines) {
  render::ViewOptions options;
  options.overlay = true;
  ASSERT_TRUE(Open(options));
  WithContent();
  engine().LoadScene(1);
  RunFrames(1);
  engine().GetLog().Write(eng::LogLevel::Info, "罕见字 龘靐齉");
  RunFrames(2);
  ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  ASSERT_TRUE(atlas && atlas->Fonts.Size > 0);
  for (ImWchar c : {ImWchar{0x9F98}, ImWchar{0x9750}, ImWchar{0x9F49}})
    EXPECT_TRUE(atlas->Fonts[0]->FindGlyphNoFallback(c)) << "no glyph for U+" << std::hex << c;
}

TEST_F(WindowBehaviour, TinyWindowKeepsStepping) {
  ASSERT_TRUE(Open());
  WithContent();
  engine().LoadScene(1);
  RunFrames(2);
  StepAtOneByOne();
  // The layout came back with the size: the start button is where a tap finds it.
  ASSERT_TRUE(Tap("Background/StartGame"));
  RunFrames(2);
  EXPECT_TRUE(Find("MainUI"));
}

TEST_F(WindowBehaviour, ScreenshotToAnUnwritablePathFails) {
  ASSERT_TRUE(Open());
  std::string error;
  EXPECT_FALSE(view().WriteScreenshot((dataDir() / "x.png").string(), error));  // nothing drawn yet
  EXPECT_NE(error.find("no frame"), std::string::npos) << error;
  RunFrames(1);
  EXPECT_FALSE(view().WriteScreenshot((dataDir() / "missing" / "x.png").string(), error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

TEST_F(WindowBehaviour, TheCanvasScalesItsLayoutToTheWindow) {
  ASSERT_TRUE(Open());
  WithContent();
  engine().LoadScene(1);
  RunFrames(2);
  // 960 x 540 is half of the 1920 x 1080 layout: the button is half its size, in place.
  Box b = BoxOf("Background/StartGame");
  EXPECT_EQ(b.width, 240);
  EXPECT_EQ(b.height, 70);
  EXPECT_EQ(b.x + b.width / 2, kWidth / 2);
}

// A yellow picture much larger than the masked window it lies under shows only inside it.
TEST_F(WindowBehaviour, AMaskedPictureShowsOnlyInsideItsWindow) {
  ASSERT_TRUE(Open());
  eng::SceneObject& canvas = CameraAndCanvas();
  auto widget = [&](const char* name, eng::Transform& parent, eng::Vec2 size) -> eng::SceneObject& {
    auto& o = engine().CreateUIObject(name, &parent);
    static_cast<eng::RectTransform&>(o.GetTransform()).sizeDelta = size;
    return o;
  };
  auto& window = widget("Window", canvas.GetTransform(), {400, 400});  // 200 x 200 pixels here
  window.AddComponent<eng::RectMask2D>();
  widget("Picture", window.GetTransform(), {1600, 1000}).AddComponent<eng::Image>()->color = {0.9f, 0.9f, 0.1f, 1};
  RunFrames(2);
  render::Image shot = Shot();
  const eng::Color yellow{0.9f, 0.9f, 0.1f, 1}, background{0.1f, 0.2f, 0.6f, 1};
  EXPECT_TRUE(Near(shot.At(kWidth / 2, kHeight / 2), yellow)) << Text(shot.At(kWidth / 2, kHeight / 2));
  EXPECT_TRUE(Near(shot.At(kWidth / 2 + 95, kHeight / 2 - 95), yellow));
  EXPECT_TRUE(Near(shot.At(kWidth / 2 + 110, kHeight / 2), background)) << Text(shot.At(kWidth / 2 + 110, kHeight / 2));
  EXPECT_TRUE(Near(shot.At(kWidth / 2, kHeight / 2 - 110), background));
}

// A map picture with the zone material: the zone's ring (cyan) and the target's ring (white)
// where the material's values put them; a circle that holds the whole picture is not drawn.
TEST_F(WindowBehaviour, AMapWithTheZoneMaterialShowsTheZoneAndTargetRings) {
  ASSERT_TRUE(Open());
  eng::SceneObject& canvas = CameraAndCanvas();
  auto& map = engine().CreateUIObject("Map", &canvas.GetTransform());
  static_cast<eng::RectTransform&>(map.GetTransform()).sizeDelta = {700, 700};  // 350 x 350 pixels here
  auto* picture = map.AddComponent<eng::Image>();
  picture->color = {0.2f, 0.36f, 0.2f, 1};
  auto zone = std::make_shared<eng::Material>("Map/ZoneClip");
  // As the match sets it: centres in metres of a 1000 m island, radii in the map's pixels.
  zone->SetVector("_MapTransform", {0.001f, 0.001f, 0, 0});
  zone->SetFloat("_MapRadiusScale", 1.0f / 700);
  zone->SetVector("_Center", {500, 500, 0, 0});
  zone->SetFloat("_BigRSquare", 280 * 280);  // 400 m
  zone->SetVector("_CenterSmall", {600, 500, 0, 0});
  zone->SetFloat("_SmallR", 70);  // 100 m
  picture->material = zone;
  RunFrames(2);
  render::Image shot = Shot();
  // Half a map pixel is a screen pixel here; the map's centre is the screen's.
  int cx = kWidth / 2, cy = kHeight / 2;
  auto ringAt = [&](int x, int y) {
    for (int d = -3; d <= 3; ++d)
      if (eng::Color c = shot.At(x + d, y); c.b > 0.7f) return c;
    return shot.At(x, y);
  };
  eng::Color zoneRing = ringAt(cx - 140, cy), targetRing = ringAt(cx + 35 + 35, cy), inside = shot.At(cx - 70, cy - 40);
  EXPECT_GT(zoneRing.b, 0.8f) << Text(zoneRing);
  EXPECT_LT(zoneRing.r, 0.5f) << Text(zoneRing);
  EXPECT_GT(targetRing.r, 0.8f) << Text(targetRing);
  EXPECT_GT(targetRing.b, 0.8f) << Text(targetRing);
  EXPECT_TRUE(Near(inside, {0.2f, 0.36f, 0.2f, 1})) << Text(inside);

  // The values before the zone moves (centre 0, 0 and a radius past every corner) clip
  // nothing: no ring.
  zone->SetVector("_MapTransform", {1.0f / 700, 1.0f / 700, 0.5f, 0.5f});
  zone->SetVector("_Center", {0, 0, 0, 0});
  zone->SetFloat("_BigRSquare", 300000);
  zone->SetFloat("_SmallR", 0);
  RunFrames(1);
  shot = Shot();
  for (int x = cx - 175; x < cx + 175; x += 3)
    ASSERT_TRUE(Near(shot.At(x, cy), {0.2f, 0.36f, 0.2f, 1})) << x << ": " << Text(shot.At(x, cy));
}

// --- touch emulation, on the engine's input alone ---

class PointerInputTest : public EngineTest {
 protected:
  render::PointerInput pointers{engine().GetInput()};
  const eng::Touch* Finger(int id) {
    RunFrames(1);
    return engine().GetInput().FindTouch(id);
  }
};

TEST_F(PointerInputTest, LeftButtonIsOneFinger) {
  pointers.MouseDown({100, 100}, false);
  ASSERT_TRUE(Finger(0));
  pointers.MouseMove({150, 120});
  const eng::Touch* t = Finger(0);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->position, eng::Vec2(150, 120));
  pointers.MouseUp({150, 120});
  t = Finger(0);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->phase, eng::TouchPhase::Ended);
  EXPECT_FALSE(Finger(0));
}

TEST_F(PointerInputTest, PinnedFingerStaysWhileTheOtherMoves) {
  // Ctrl held: press the stick, drag it, let go; the finger stays where it was let go.
  pointers.MouseDown({300, 300}, true);
  pointers.MouseMove({340, 300});
  pointers.MouseUp({340, 300});
  const eng::Touch* stick = Finger(0);
  ASSERT_TRUE(stick);
  EXPECT_EQ(stick->position, eng::Vec2(340, 300));
  // A plain press now is a second finger, on the look area.
  pointers.MouseDown({1400, 500}, false);
  pointers.MouseMove({1450, 520});
  RunFrames(1);
  const eng::Input& in = engine().GetInput();
  ASSERT_EQ(in.TouchCount(), 2);
  EXPECT_EQ(in.FindTouch(0)->position, eng::Vec2(340, 300));
  EXPECT_NE(in.FindTouch(0)->phase, eng::TouchPhase::Ended);
  EXPECT_EQ(in.FindTouch(1)->position, eng::Vec2(1450, 520));
  // Releasing Ctrl lifts the pinned finger only.
  pointers.PinReleased();
  RunFrames(1);
  EXPECT_EQ(in.FindTouch(0)->phase, eng::TouchPhase::Ended);
  EXPECT_NE(in.FindTouch(1)->phase, eng::TouchPhase::Ended);
}

TEST_F(PointerInputTest, RealFingersTakeFreeIdsAndFocusLossLiftsAll) {
  pointers.MouseDown({10, 10}, false);
  pointers.FingerDown(777, {500, 500});
  pointers.FingerDown(778, {600, 600});
  RunFrames(1);
  const eng::Input& in = engine().GetInput();
  ASSERT_EQ(in.TouchCount(), 3);
  EXPECT_EQ(in.FindTouch(1)->position, eng::Vec2(500, 500));
  EXPECT_EQ(in.FindTouch(2)->position, eng::Vec2(600, 600));
  pointers.LiftAll();
  RunFrames(1);
  for (const eng::Touch& t : in.Touches()) EXPECT_EQ(t.phase, eng::TouchPhase::Ended);
  RunFrames(1);
  EXPECT_EQ(in.TouchCount(), 0);
}

}  // namespace
}  // namespace lc::test
