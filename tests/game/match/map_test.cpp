// The maps: the big-map arrow and minimap offset, the AI icons, the map camera, the compass,
// the screen capture and the copied picture.
#include "match/CanvasScreenShot.h"
#include "match/CopyImage.h"
#include "zone_fixture.h"

namespace zonetest {
namespace {

void ExpectNear(Vec3 a, Vec3 b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(ZoneTest, ArrowMinimapAndConversions) {
  Build();
  player->SetEulerAngles({0, 90, 0});
  RunFrames(1);
  ExpectNear(zone->m_playerArrow_big->LocalPosition(), {350, 350, 0});
  EXPECT_NEAR(zone->m_playerArrow_big->EulerAngles().z, 270, 1e-3f);  // -90 about z
  EXPECT_NEAR(zone->m_playerArrow_big->EulerAngles().x, 0, 1e-3f);
  // The minimap content moves against the arrow's anchored position by the fixed factor.
  Vec2 a = zone->m_playerArrow_rect->AnchoredPosition();
  EXPECT_NEAR(zone->m_minmap->AnchoredPosition().x, -a.x * 0.7f, 1e-3f);
  EXPECT_NEAR(zone->m_minmap->AnchoredPosition().y, -a.y * 0.7f, 1e-3f);

  EXPECT_FLOAT_EQ(zone->m_scale, 0.7f);
  EXPECT_FLOAT_EQ(zone->m_totalMeter, 100);
  EXPECT_FLOAT_EQ(zone->m_meter2Pixel, 2);  // a 200 px wide minimap image
  EXPECT_EQ(zone->PosWorld2Local({500, 500}), Vec2(0, 0));
  ExpectNear(zone->GetTarget2MiniMapPoint({510, 7, 500}, {500, 0, 500}), {20, 0, 0});

  zone->SetMeInMini();
  Rect uv = zone->m_imgMap->uvRect;
  EXPECT_FLOAT_EQ(uv.x, 0.45f);
  EXPECT_FLOAT_EQ(uv.y, 0.45f);
  EXPECT_FLOAT_EQ(uv.width, 0.1f);
  EXPECT_NEAR(zone->m_playerArrow->EulerAngles().z, 270, 1e-3f);
}

TEST_F(ZoneTest, IconsForTheAIPresentTenSecondsAfterTheStart) {
  Build();
  SceneObject& a = AddAI("A", {100, 0, 200});
  SceneObject& b = AddAI("B", {300, 0, 400});
  SceneObject& c = AddAI("C", {10, 0, 20});
  RunFor(3);
  EXPECT_TRUE(zone->m_aiObjects.empty());  // before the start no icon is touched
  StartMatch();
  RunFor(9.9);
  EXPECT_EQ(IconCount(), 0);
  RunFor(0.2);
  ASSERT_EQ(zone->m_aiIcons.size(), 3u);
  EXPECT_EQ(IconCount(), 3);
  AddAI("Late", {0, 0, 0});
  RunFrames(1);
  ExpectNear(zone->m_aiIcons[1]->GetTransform().LocalPosition(), {210, 280, 0});
  EXPECT_EQ(zone->m_aiIcons[0]->GetTransform().Parent(), iconParent);

  engine().Destroy(b);
  RunFrames(1);  // removed at the end of this frame
  EXPECT_TRUE(zone->m_aiIcons[1]);
  RunFrames(2);
  EXPECT_FALSE(zone->m_aiIcons[1]);
  EXPECT_EQ(IconCount(), 2);
  a.GetTransform().SetPosition({0, 0, 100});
  RunFrames(1);
  ExpectNear(zone->m_aiIcons[0]->GetTransform().LocalPosition(), {0, 70, 0});
  ExpectNear(zone->m_aiIcons[2]->GetTransform().LocalPosition(), {7, 14, 0});
  RunFor(30);
  EXPECT_EQ(IconCount(), 2);  // never re-created, never added for the late one
  (void)c;
}

TEST_F(ZoneTest, AMissingIconTemplateLeavesTheZoneRunning) {
  Build(false);
  AddAI("A", {100, 0, 200});
  AddAI("B", {300, 0, 400});
  StartMatch();
  RunFor(10.1);
  EXPECT_TRUE(HasLog("template not found: Prefabs/npc_icon"));
  EXPECT_EQ(IconCount(), 0);
  std::string before = tipText->text;
  RunFor(2);
  EXPECT_NE(tipText->text, before);
  RunFor(20);
  EXPECT_TRUE(zone->can_move);
  EXPECT_LT(Zone().bigR, 300);
  EXPECT_TRUE(NoLog("missing object"));
}

TEST_F(ZoneTest, MapCameraFollowsItsTargetOverTheGround) {
  Build();
  SceneObject& camObject = engine().CreateObject("MapCamera");
  camObject.GetTransform().SetPosition({0, 200, 0});
  auto* mapCamera = camObject.AddComponent<MapCamera>();
  SceneObject& marker = engine().CreateObject("Marker");
  mapCamera->targetObject_map = &marker.GetTransform();
  RunFrames(1);
  ExpectNear(camObject.GetTransform().Position(), {0, 200, 0});  // no target yet
  MapCamera::SetTargetObject(player);
  player->SetEulerAngles({0, 30, 0});
  RunFrames(1);
  ExpectNear(camObject.GetTransform().Position(), {500, 200, 500});
  EXPECT_NEAR(marker.GetTransform().EulerAngles().z, 330, 1e-3f);
}

TEST_F(ZoneTest, CompassTakesTheMainCameraAtTheStart) {
  Build();
  camera->GetTransform().SetEulerAngles({0, 90, 0});
  tapeObject->GetTransform().SetPosition({5, 6, 7});
  RunFrames(2);
  EXPECT_FALSE(DetectionRotate::player);
  ExpectNear(tapeObject->GetTransform().Position(), {5, 6, 7});
  StartMatch();
  EXPECT_EQ(DetectionRotate::player.Get(), camera);
  ExpectNear(tapeObject->GetTransform().Position(), {270, 6, 7});
}

// The statics of one match point at objects of its scene; in the next match they count as
// unset, so the compass takes the new main camera and the map camera waits for its target.
TEST_F(ZoneTest, ASecondMatchStartsWithTheMapStaticsUnset) {
  int builds = 0;
  engine().RegisterScene(2, "Match", [&](Engine&) { ++builds; });
  Build();
  MapCamera::SetTargetObject(player);
  StartMatch();
  ASSERT_TRUE(DetectionRotate::player);
  engine().LoadScene(2);
  RunFrames(1);
  EXPECT_FALSE(DetectionRotate::player);
  EXPECT_FALSE(MapCamera::targetObject);
  Build();
  camera->GetTransform().SetEulerAngles({0, 10, 0});
  StartMatch();
  EXPECT_EQ(DetectionRotate::player.Get(), camera);
  EXPECT_NEAR(tapeObject->GetTransform().Position().x, 30, 1e-3f);
  EXPECT_EQ(builds, 1);
}

TEST_F(ZoneTest, ScreenCaptureFourTimesASecondAndCopied) {
  Build();
  Engine& e = engine();
  auto& canvas = e.CreateUIObject("CaptureCanvas");
  canvas.AddComponent<Canvas>();
  auto& target = e.CreateUIObject("Target", &canvas.GetTransform());
  auto* targetImage = target.AddComponent<Image>();
  auto& shown = e.CreateUIObject("Shown", &canvas.GetTransform());
  auto* shownImage = shown.AddComponent<Image>();
  shownImage->color = Color::Clear();
  auto& follow = e.CreateUIObject("Follow", &canvas.GetTransform());
  auto* shot = canvas.AddComponent<CanvasScreenShot>();
  shot->targetImage = targetImage;
  shot->player = static_cast<RectTransform*>(&follow.GetTransform());
  shot->captureRect = {0, 0, 64.7f, 32};
  auto* copy = canvas.AddComponent<CopyImage>();
  copy->slot_current = targetImage;
  copy->slot_target = shownImage;
  // On a screen-space canvas the area lies on the screen while the element is below it.
  follow.GetTransform().SetPosition({100, -600, 0});
  RunFor(0.2);
  EXPECT_FALSE(targetImage->picture);
  RunFor(0.1);
  ASSERT_TRUE(targetImage->picture);
  auto first = targetImage->picture;
  EXPECT_EQ(first->texture->Width(), 64);
  EXPECT_EQ(first->texture->Height(), 32);
  EXPECT_EQ(first->texture->Format(), TextureFormat::RGB24);
  EXPECT_EQ(first->pivot, Vec2(0.5f));
  EXPECT_FLOAT_EQ(shot->captureRect.x, 120);
  EXPECT_FLOAT_EQ(shot->captureRect.y, 580);
  RunFrames(1);
  EXPECT_EQ(shownImage->picture, first);
  EXPECT_EQ(shownImage->color, Color::White());
  RunFor(0.25);
  EXPECT_NE(targetImage->picture, first);  // only the latest is kept by the image

  // A rectangle partly off the screen is clipped by the read; one wholly off it, or an empty
  // one, is skipped with one warning.
  follow.GetTransform().SetPosition({1880, -600, 0});
  RunFor(0.25);
  auto clipped = targetImage->picture;
  EXPECT_NE(clipped, first);
  follow.GetTransform().SetPosition({5000, -9000, 0});
  size_t off = Mark();
  RunFor(1);
  EXPECT_EQ(targetImage->picture, clipped);
  EXPECT_EQ(CountLog("lies off the screen", off), 1);
  shot->captureRect.width = 0.5f;
  size_t from = Mark();
  RunFor(1);
  EXPECT_EQ(CountLog("nothing is captured", from), 1);
}

}  // namespace
}  // namespace zonetest
