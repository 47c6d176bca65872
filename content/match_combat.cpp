#include "match_combat.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "KitAIController.h"
#include "KitBodyLook.h"
#include "KitAIMotor.h"
#include "KitCharacterSounds.h"
#include "KitHUD.h"
#include "KitItemManager.h"
#include "KitLayers.h"
#include "KitMotor.h"
#include "KitShooterInput.h"
#include "KitSpawnPoint.h"
#include "KitWeapon.h"
#include "canvas_layers.h"
#include "engine/modules/camera.h"
#include "engine/modules/render.h"
#include "hud.h"
#include "island.h"
#include "match_feedback.h"
#include "match_parts.h"
#include "match/AimAssist.h"
#include "match/CanvasScreenShot.h"
#include "match/CircleManager.h"
#include "match/CopyImage.h"
#include "match/DetectionRotate.h"
#include "match/MapCamera.h"
#include "match/MatchHUD.h"
#include "match/MatchSpawner.h"
#include "match/QaStage.h"
#include "match/vInputUIController.h"
#include "scenery_meshes.h"
#include "screen_art.h"
#include "shell_templates.h"
#include "sounds.h"

namespace content {

namespace {

constexpr int kPlayerRifle = 1, kEnemyRifle = 2, kAllyRifle = 3;
constexpr const char* kEnemyTemplate = "Prefabs/AI_Enemy";
constexpr const char* kCompanionTemplate = "Prefabs/AI_Companion";

// The enemies' fight: they notice the player and open fire from far enough that a player who
// walks up to them is answered, and they miss often enough that an attentive one wins.
constexpr float kEnemyDetectRange = 90;
constexpr float kEnemyAttackRange = 75;
constexpr float kEnemyAccuracySpread = 2;  // degrees

eng::RectTransform& Rect(eng::SceneObject& o) { return static_cast<eng::RectTransform&>(o.GetTransform()); }

// A character the spawners make: tagged "AI" and counted when it is an enemy.
void BuildAI(eng::SceneObject& o, kit::KitFaction faction) {
  o.SetLayer(kit::kLayerCharacter);
  if (faction == kit::KitFaction::Enemy) o.SetTag("AI");
  auto* motor = o.AddComponent<kit::KitAIMotor>();
  motor->faction = faction;
  // The ground cast starts a little above a step, below the houses' eaves and roofs, so a
  // character beside a house is never lifted onto it.
  motor->groundCastHeight = motor->maxStepUp + 0.4f;
  motor->zoneObjectName = CircleManager::kObjectName;
  auto* weapon = o.AddComponent<kit::KitWeapon>();
  weapon->weaponId = faction == kit::KitFaction::Enemy ? kEnemyRifle : kAllyRifle;
  GiveWeaponSounds(*weapon);
  // Others' steps: near, and gone a few tens of metres off.
  GiveBodySounds(o, 1.5f, 60).stepVolume = 0.8f;
  auto* mind = o.AddComponent<kit::KitAIController>();
  if (faction == kit::KitFaction::Enemy) {
    mind->detectRange = kEnemyDetectRange;
    mind->attackRange = kEnemyAttackRange;
    mind->accuracySpread = kEnemyAccuracySpread;
  }
  auto& model = o.GetEngine().CreateObject("Model", &o.GetTransform());
  model.AddComponent<kit::KitBodyLook>()->outfit =
      faction == kit::KitFaction::Enemy ? kit::EnemyOutfit() : kit::CompanionOutfit();
}

void RegisterCombatTemplates(eng::Engine& e) {
  auto& r = e.GetResources();
  if (r.FindTemplate(kEnemyTemplate)) return;
  r.RegisterTemplate(kEnemyTemplate, {"AI_Enemy", false, [](eng::SceneObject& o) { BuildAI(o, kit::KitFaction::Enemy); }});
  r.RegisterTemplate(kCompanionTemplate,
                     {"AI_Companion", false, [](eng::SceneObject& o) { BuildAI(o, kit::KitFaction::Ally); }});
  r.RegisterTemplate(CircleManager::kIconTemplate, {"npc_icon", true, [](eng::SceneObject& o) {
                                                      Rect(o).sizeDelta = {14, 14};
                                                      auto* img = o.AddComponent<eng::Image>();
                                                      img->color = {0.9f, 0.1f, 0.1f, 1};
                                                      img->raycastTarget = false;
                                                    }});
}

const eng::Color kArrowColor{1, 0.85f, 0.2f, 1};  // the player's marks on maps and gauges

// A widget whose anchors and pivot sit at its parent's lower-left corner, placed `offset`
// from that corner. Its children's local positions are then measured from its own corner, as
// the map code writes them.
eng::SceneObject& CornerWidget(eng::SceneObject& parent, const std::string& name, eng::Vec2 size,
                               eng::Vec2 offset = {0, 0}) {
  auto& o = parent.GetEngine().CreateUIObject(name, &parent.GetTransform());
  auto& rt = Rect(o);
  rt.anchorMin = rt.anchorMax = rt.pivot = {0, 0};
  rt.sizeDelta = size;
  rt.SetAnchoredPosition(offset);
  return o;
}

// CanvasScreenShot reads its element's position as x from the left and y up from the top of
// the screen (negative on it); the canvases here measure y up from the bottom. This mark
// stands where the followed element is, in the capture's frame, after every update.
class CaptureMark : public eng::Component {
 public:
  eng::Ref<eng::Transform> follow;
  void OnLateUpdate() override {
    eng::Vec3 at = follow->Position();
    GetTransform().SetPosition({at.x, at.y - static_cast<float>(GetEngine().ScreenHeight()), 0});
  }
};

// Where the enemies start. The first kEnemyCount stand on a ring round the landing, 95 to 140 m
// out; more are spread over the zone between kSpreadNear and kSpreadFar from the landing, on
// a sunflower spiral (even cover whatever their number), every spot clear of trunks, rocks,
// walls and the sea, so nobody starts inside one.
constexpr float kSpotClearance = 1.2f;
constexpr float kSpreadNear = 160, kSpreadFar = 400;

std::vector<eng::Vec2> EnemySpots(const IslandLayout& island, const FlatSpot& landing, int count) {
  std::vector<eng::Vec2> spots;
  const int ring = std::min(count, kEnemyCount);
  for (int i = 0; i < ring; ++i) {
    float angle = 360.0f / kEnemyCount * i * eng::math::kDeg2Rad;
    float radius = 95 + 15 * (i % 4);
    spots.push_back(island.ClearSpotNear({landing.x + std::cos(angle) * radius, landing.z + std::sin(angle) * radius},
                                         kSpotClearance));
  }
  const int more = count - ring;
  if (more <= 0) return spots;
  // Twice the spots wanted, so those the sea or the scenery takes still leave enough; the
  // clear ones are then taken evenly along the spiral.
  const int candidates = 2 * more;
  constexpr float kGoldenAngle = 2.39996323f;
  std::vector<eng::Vec2> clear;
  for (int k = 0; k < candidates; ++k) {
    float t = std::sqrt((k + 0.5f) / static_cast<float>(candidates));
    float radius = kSpreadNear + (kSpreadFar - kSpreadNear) * t;
    float angle = kGoldenAngle * static_cast<float>(k);
    eng::Vec2 at = island.ClearSpotNear({landing.x + std::cos(angle) * radius, landing.z + std::sin(angle) * radius},
                                        kSpotClearance);
    if (island.IsClear(at, kSpotClearance)) clear.push_back(at);
  }
  for (int i = 0; i < more; ++i) {
    if (clear.empty()) {
      spots.push_back(spots[static_cast<size_t>(i % ring)]);  // an island all sea: share the ring's spots
      continue;
    }
    size_t pick = static_cast<size_t>(static_cast<int64_t>(i) * static_cast<int64_t>(clear.size()) / more);
    spots.push_back(clear[pick]);
  }
  return spots;
}

}  // namespace

void BuildMatchCombat(eng::Engine& e, eng::SceneObject& player, const IslandLayout& island,
                      const std::shared_ptr<eng::Texture>& islandPicture, const hud::HudArt& art, int enemyCount) {
  RegisterCombatTemplates(e);
  const FlatSpot& landing = kLandingFlat;

  // --- the zone and its wall ---
  eng::SceneObject* zoneObject = e.FindAnyByName(CircleManager::kObjectName);
  if (!zoneObject) zoneObject = &e.CreateObject(CircleManager::kObjectName);
  auto* zone = zoneObject->AddComponent<CircleManager>();
  GiveZoneSounds(*zoneObject);
  zone->m_circleData.bigR = 420;
  zone->m_circleData.bigPos = {landing.x, landing.z};
  zone->m_circleData.smallR = 150;
  zone->m_circleData.smallPos = {landing.x - 30, landing.z + 20};
  zone->m_circleData.time = 10;
  auto& wall = e.CreateObject("ZoneWall");
  auto& wallShape = e.CreateObject("Wall", &wall.GetTransform());
  wallShape.GetTransform().SetLocalScale({1, 150, 1});  // a tall, unit-diameter cylinder
  // An energy wall: see-through cyan (half clear, so that it still reads over the bright
  // haze of the horizon), brightest at its foot and fading out by 60 m up, with bands
  // drifting up it.
  auto& wallMesh = AddMesh(wallShape, eng::PrimitiveShape::Cylinder, {0.22f, 0.776f, 0.957f, 0.5f});
  wallMesh.color = eng::Color::White();  // the material carries the colour; both would square it
  wallMesh.castShadows = false;
  eng::Material& energy = wallMesh.GetMaterial();
  energy.shader = "Zone/EnergyWall";
  energy.SetFloat("_FadeHeight", 60);
  energy.SetFloat("_BaseGlow", 1.5f);
  energy.SetFloat("_BandCount", 14);
  energy.SetFloat("_BandSpeed", 0.35f);
  energy.EnableKeyword("_EMISSION");
  zone->m_transCircle = &wall.GetTransform();

  // --- the maps ---
  auto& canvas = e.CreateUIObject("MapCanvas");
  canvas.AddComponent<eng::Canvas>()->sortingOrder = layer::kSceneInterface;
  // The zone's text over its banner's bar (ZoneBanner): the bar first, so it is drawn below.
  auto& tip = Widget(canvas, "tip_text", hud::CentreOf(hud::kZoneBanner), hud::SizeOf(hud::kZoneBanner));
  auto* tipBar = tip.AddComponent<eng::Image>();
  tipBar->picture = hud::PillPicture(175, 14);
  tipBar->color = eng::Color::Clear();
  tipBar->raycastTarget = false;
  auto* tipText = tip.AddComponent<eng::Text>();
  tipText->fontSize = 36;
  tipText->raycastTarget = false;
  zone->tip_text = tipText;

  // The big map: 700 x 700 map pixels over the 1000 x 1000 island, shown on demand.
  auto& bigMap = Widget(canvas, "BigMap", {0, 0}, {720, 720});
  bigMap.AddComponent<eng::Image>()->color = {0, 0, 0, 0.6f};
  auto& content = CornerWidget(bigMap, "MapContent", {700, 700}, {10, 10});
  auto& mapImage = CornerWidget(content, "MapImage", {700, 700});
  auto* mapPicture = mapImage.AddComponent<eng::Image>();
  mapPicture->picture =
      eng::Sprite::Create(islandPicture, {0, 0, static_cast<float>(islandPicture->Width()), static_cast<float>(islandPicture->Height())});
  mapPicture->color = {1, 1, 1, 0.95f};
  mapPicture->raycastTarget = false;
  auto* clip = mapImage.AddComponent<CircleClip>();
  clip->m_mat = std::make_shared<eng::Material>("Map/ZoneClip");
  clip->m_mat->name = "BigMapZone";
  // The window draws the zone's rings from the clip's values: centres in the island's metres,
  // radii in the big map's pixels.
  clip->m_mat->SetVector("_MapTransform", {1 / zone->m_widthScene, 1 / zone->m_heightScene, 0, 0});
  clip->m_mat->SetFloat("_MapRadiusScale", 1 / zone->m_widthPixel);
  mapPicture->material = clip->m_mat;
  zone->m_circleClip_big = clip;
  zone->m_circleClip_min = clip;
  auto& arrowBig = CornerWidget(content, "m_playerArrow_big", {24, 24});
  Rect(arrowBig).pivot = {0.5f, 0.5f};
  auto* arrowBigImage = arrowBig.AddComponent<eng::Image>();
  arrowBigImage->color = kArrowColor;
  arrowBigImage->raycastTarget = false;
  zone->m_playerArrow_big = &arrowBig.GetTransform();
  zone->m_playerArrow_rect = &Rect(arrowBig);
  bigMap.SetActive(false);
  auto& mapButton = hud::RoundButton(canvas, "map_btn", hud::kMapButton, "地图", hud::icon::kMap, art.buttons);
  mapButton.GetComponent<eng::Button>()->onClick.AddPersistentListener(
      [m = eng::ObjectRef(&bigMap)] { m->SetActive(!m->ActiveSelf()); });

  // The minimap: a 0.7 copy of the big map slid under a 240 x 240 window on the player, on
  // the scene's overlay beside the landing objects. It shows from the start, so the descent
  // has the island under it too; the flight's map lies in the window over it until the jump,
  // and the landing frame (dete_obj2) rings it from the landing on.
  eng::SceneObject* frame = e.FindAnyByName("dete_obj2");
  eng::SceneObject* flightMap = e.FindAnyByName("mapKorpus");
  eng::Transform* overlay = frame ? frame->GetTransform().Parent() : nullptr;
  auto& mini = Widget(overlay ? overlay->Object() : canvas, "MiniMap", hud::CentreOf(hud::kMinimap),
                      hud::SizeOf(hud::kMinimap));
  mini.AddComponent<eng::RectMask2D>();  // the map shows only through the window
  // Past the picture's edge the window shows open sea, not the view behind it.
  auto* openSea = mini.AddComponent<eng::Image>();
  openSea->color = kMapDeepWater;
  openSea->raycastTarget = false;
  auto& miniContent = CornerWidget(mini, "m_minmap", {490, 490});
  Rect(miniContent).anchorMin = Rect(miniContent).anchorMax = {0.5f, 0.5f};
  auto& miniImage = CornerWidget(miniContent, "m_imgMap", {490, 490});
  auto* raw = miniImage.AddComponent<eng::RawImage>();
  raw->raycastTarget = false;
  raw->texture = islandPicture;
  raw->material = clip->m_mat;  // the same zone rings
  auto& arrow = Widget(mini, "m_playerArrow", {0, 0}, {20, 20});
  auto* arrowImage = arrow.AddComponent<eng::Image>();
  arrowImage->color = kArrowColor;
  arrowImage->raycastTarget = false;
  auto* miniLook = mini.AddComponent<ScreenArt>();
  for (eng::SceneObject* part : {frame, flightMap}) {
    if (!part) continue;
    part->GetTransform().SetParent(&mini.GetTransform(), false);
    Rect(*part).SetAnchoredPosition({0, 0});
    Rect(*part).sizeDelta = hud::SizeOf(hud::kMinimap);
  }
  if (auto* ring = frame ? frame->GetComponent<eng::Image>() : nullptr) {
    ring->color = eng::Color::Clear();  // until a window makes its picture
    miniLook->Add(*ring, [] { return hud::FramePicture(120, 120, 2); }, {1, 1, 1, 0.55f});
  }
  zone->m_imgMap = raw;
  zone->m_minmap = &Rect(miniContent);
  zone->m_playerArrow = &arrow.GetTransform();
  zone->m_player = &player.GetTransform();

  // The compass tape slides 3 screen units a degree.
  auto& compass = Widget(canvas, "Compass", hud::CentreOf(hud::kCompass), hud::SizeOf(hud::kCompass));
  compass.AddComponent<eng::RectMask2D>();  // the tape shows only inside the strip
  auto& tape = Widget(compass, "Tape", {0, 0}, {1080, 30});
  auto* tapeImage = tape.AddComponent<eng::Image>();
  tapeImage->color = {0.05f, 0.06f, 0.08f, 0.4f};
  tapeImage->raycastTarget = false;
  compass.AddComponent<DetectionRotate>()->detection_object = &tape;
  BuildCompassMarks(compass, tape, canvas);

  // Four captures a second of the minimap around the player's arrow. The pictures are kept
  // under the minimap's window, which covers them: a copy of the map beside the map only
  // confuses the player.
  auto& captured = Widget(canvas, "CaptureImage", hud::CentreOf(hud::kMinimap), {120, 120});
  captured.GetTransform().SetAsFirstSibling();
  auto* capturedImage = captured.AddComponent<eng::Image>();
  capturedImage->color = {0.04f, 0.06f, 0.09f, 0.6f};  // until the first capture lands
  capturedImage->raycastTarget = false;
  auto& shown = Widget(canvas, "CaptureShown", hud::CentreOf(hud::kMinimap), {120, 120});
  shown.GetTransform().SetAsFirstSibling();
  auto* shownImage = shown.AddComponent<eng::Image>();
  shownImage->raycastTarget = false;
  shownImage->color = eng::Color::Clear();
  auto* shot = canvas.AddComponent<CanvasScreenShot>();
  shot->canvas = canvas.GetComponent<eng::Canvas>();
  shot->targetImage = capturedImage;
  shot->captureRect = {0, 0, 96, 96};
  // Centred on the mark: the area's top-left corner half its size left of and above it.
  shot->offset_x = -shot->captureRect.width / 2;
  shot->offset_y = shot->captureRect.height / 2;
  auto& mark = e.CreateUIObject("CaptureMark", &canvas.GetTransform());
  mark.AddComponent<CaptureMark>()->follow = &arrow.GetTransform();
  shot->player = &Rect(mark);
  auto* copy = canvas.AddComponent<CopyImage>();
  copy->slot_current = capturedImage;
  copy->slot_target = shownImage;

  auto& mapCameraObject = e.CreateObject("MapCamera");
  mapCameraObject.GetTransform().SetPosition({landing.x, 400, landing.z});
  mapCameraObject.GetTransform().SetEulerAngles({90, 0, 0});
  auto* mapCam = mapCameraObject.AddComponent<eng::Camera>();
  mapCam->orthographic = true;
  mapCam->orthographicSize = 60;
  mapCam->targetTexture = std::make_shared<eng::RenderTexture>(256, 256);
  // The maps show the island's picture, made once; the camera follows but draws nothing.
  mapCam->SetEnabled(false);
  auto& heading = e.CreateObject("targetObject_map", &mapCameraObject.GetTransform());
  mapCameraObject.AddComponent<MapCamera>()->targetObject_map = &heading.GetTransform();

  // --- spawners: the enemies round the landing inside the zone, a companion by the player ---
  auto& spawners = e.CreateObject("Spawners");
  auto* enemies = spawners.AddComponent<MatchSpawner>();
  enemies->templatePath = kEnemyTemplate;
  enemies->maxSpawned = enemyCount;
  enemies->countDeaths = true;
  // Each enemy gets a name for the kill feed, in spawn order.
  enemies->onSpawn.Subscribe({enemies, "Name"}, [s = eng::Ref<MatchSpawner>(enemies)](kit::KitCharacter& c) {
    if (s) c.displayName = EnemyName(s->spawnedCount - 1);
  });
  const std::vector<eng::Vec2> spots = EnemySpots(island, landing, enemyCount);
  for (size_t i = 0; i < spots.size(); ++i) {
    float x = spots[i].x, z = spots[i].y;
    float y = island.field->SampleHeight(x, z);
    auto& p = e.CreateObject("EnemyPoint" + std::to_string(i), &spawners.GetTransform());
    p.GetTransform().SetPosition({x, y + 0.2f, z});
    enemies->spawnPoints.emplace_back(p.AddComponent<kit::KitSpawnPoint>());
  }
  auto* friends = spawners.AddComponent<MatchSpawner>();
  friends->templatePath = kCompanionTemplate;
  friends->maxSpawned = 1;
  auto& companionPoint = e.CreateObject("CompanionPoint", &spawners.GetTransform());
  auto* cp = companionPoint.AddComponent<kit::KitSpawnPoint>();
  cp->isCompanionSpawnWithPlayer = true;
  friends->spawnPoints.emplace_back(cp);
  friends->onSpawn.Subscribe({friends, "Follow"}, [p = eng::ObjectRef(&player)](kit::KitCharacter& c) {
    if (auto* mind = c.GetComponent<kit::KitAIController>()) mind->leader = &p->GetTransform();
  });

  // --- the player: weapon, zone damage, the match's display and QA's aim ---
  auto* motor = player.GetComponent<kit::KitMotor>();
  motor->poisonCircleDamage = kPlayerZoneDamage;
  auto* input = player.GetComponent<kit::KitShooterInput>();
  kit::KitItemManager& items = input->itemManager.Checked();
  items.startWeaponId = kPlayerRifle;
  auto* weapon = items.Object().AddComponent<kit::KitWeapon>();
  GiveWeaponSounds(*weapon);
  GivePlayerSounds(player, *weapon);
  player.AddComponent<AimAssist>();
  auto* stage = player.AddComponent<QaStage>();
  for (const Placed& b : island.buildings) {
    auto kind = static_cast<BuildingKind>(b.kind);
    DoorOpening door = DoorOf(kind);
    if (door.width <= 0) continue;  // towers, walls and fences have none
    eng::Vec3 e = BuildingExtent(kind);
    stage->houses.push_back({b.position, b.yaw, eng::Vec2(e.x, e.z) * b.scale, kWallThickness, door.x, door.width});
  }

  eng::Transform* canvasT = player.GetTransform().Find("PlayerCanvas");
  if (!canvasT) eng::ThrowMissing("the player's canvas");
  eng::SceneObject& hudCanvas = canvasT->Object();
  auto* baseHud = hudCanvas.GetComponent<kit::KitHUD>();
  auto* hud = hudCanvas.AddComponent<MatchHUD>();
  if (baseHud) {
    hud->healthSlider = baseHud->healthSlider;
    hud->staminaSlider = baseHud->staminaSlider;
    hud->damageImage = baseHud->damageImage;
    hud->fadeText = baseHud->fadeText;
    e.Destroy(*baseHud);
  }
  input->hud = hud;
  auto& ammo = Label(hudCanvas, "ammo_text", hud::CentreOf(hud::kAmmo), hud::SizeOf(hud::kAmmo), "");
  weapon->ammoText = ammo.GetComponent<eng::Text>();

  auto& still = Widget(hudCanvas, "still_obejct", hud::CentreOf(hud::kAlive), hud::SizeOf(hud::kAlive));
  auto& stillText = Label(still, "stillCount_text", {0, 0}, hud::SizeOf(hud::kAlive), "");
  auto& killed = Widget(hudCanvas, "kill_obejct", hud::CentreOf(hud::kEliminated), hud::SizeOf(hud::kEliminated));
  auto& killedText = Label(killed, "killedCount_text", {0, 0}, hud::SizeOf(hud::kEliminated), "");
  still.SetActive(false);
  killed.SetActive(false);
  hud->still_obejct = &still;
  hud->kill_obejct = &killed;
  hud->stillCount_text = stillText.GetComponent<eng::Text>();
  hud->killedCount_text = killedText.GetComponent<eng::Text>();
  auto& gauge = Widget(hudCanvas, "height_object", hud::CentreOf(hud::kAltitude), hud::SizeOf(hud::kAltitude));
  auto* gaugeImage = gauge.AddComponent<eng::Image>();
  gaugeImage->color = {0.05f, 0.06f, 0.08f, 0.5f};
  gaugeImage->raycastTarget = false;
  auto& cursor = Widget(gauge, "height_cursor", {0, -101}, {50, 12});
  auto* cursorImage = cursor.AddComponent<eng::Image>();
  cursorImage->color = kArrowColor;
  cursorImage->raycastTarget = false;
  gauge.SetActive(false);
  hud->height_object = &gauge;
  hud->height_cursor = &cursor;

  if (eng::SceneObject* strip = hudCanvas.GetComponent<vInputUIController>()->vInvotory_object.Get())
    BuildInventoryStrip(*strip, items, *weapon);
  BuildCombatFeedback({hudCanvas, player, *weapon, hudCanvas.GetComponent<vInputUIController>()->shoot_btn.Get(), &bigMap, &mapButton, &tip});
}

}  // namespace content
