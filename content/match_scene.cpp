#include <algorithm>

#include "KitCamera.h"
#include "KitLayers.h"
#include "canvas_layers.h"
#include "content.h"
#include "engine/modules/camera.h"
#include "engine/modules/mesh.h"
#include "engine/modules/physics.h"
#include "engine/modules/render.h"
#include "input/HandlerSimulation.h"
#include "input/InputSimulation.h"
#include "hud.h"
#include "island.h"
#include "scenery.h"
#include "match/BigFly.h"
#include "match/PlaneController.h"
#include "match_cars.h"
#include "match_combat.h"
#include "match_looks.h"
#include "match_player.h"
#include "shell/DataItem.h"
#include "shell/GameApp.h"
#include "shell_templates.h"
#include "engine/modules/audio.h"
#include "sounds.h"

namespace content {

namespace {

// The plane's route: its local z runs down through the jump window (300..200) while the
// route's root puts that window over the island's middle.
constexpr eng::Vec3 kRouteOrigin{0, 0, 500};
constexpr eng::Vec3 kPlaneStart{500, 400, 330};

}  // namespace

// The match: the island, the plane with the player under it, the kit camera, the input root,
// the match state and the scene interface. The zone's object is a placeholder until the
// zone comes; cars, spawners and the map widgets find their places beside these.
void RegisterMatchScene(eng::Engine& engine, const Options& options) {
  RegisterShellTemplates(engine);
  engine.RegisterScene(2, "Match", [inputOption = options.inputMode, participants = std::max(options.participants, 2)](eng::Engine& e) {
    // Started on its own (the QA path), the match builds the shell the menu would have left.
    if (!GameApp::Instance) BuildShellRoot(e, inputOption, false);
    kit::SetUpLayerCollisions(eng::PhysicsWorld::Of(e));

    e.CreateObject("CircleManager");
    auto& stateObject = e.CreateObject("DataItem");
    auto* state = stateObject.AddComponent<DataItem>();
    state->participants = participants;

    // One input root for the whole match, never under the player or a car, so a timed
    // release of a button always runs.
    auto& inputRoot = e.CreateObject("InputRoot");
    auto* buttons = inputRoot.AddComponent<InputSimulation>();
    inputRoot.AddComponent<HandlerSimulation>();

    // The island's terrain carries the scene's sun, sky, fog and sea (its Environment).
    const IslandLayout island = MakeIsland();
    BuildIsland(e, island);
    BuildScenery(e, island);

    auto& cameraObject = e.CreateObject("KitCamera");
    cameraObject.SetTag("MainCamera");
    cameraObject.AddComponent<eng::Camera>()->farClipPlane = 1500;
    cameraObject.AddComponent<kit::KitCamera>();
    cameraObject.AddComponent<eng::AudioListener>();
    cameraObject.GetTransform().SetPosition(kRouteOrigin + kPlaneStart + eng::Vec3(0, 4, 10));

    // The scene interface: pause, the landing objects, the flight's jump button and map.
    auto& canvas = e.CreateUIObject("MatchCanvas");
    canvas.AddComponent<eng::Canvas>()->sortingOrder = layer::kSceneOverlay;
    const hud::HudArt art;
    auto& pause = hud::RoundButton(canvas, "PauseBtn", hud::kPause, "II", hud::icon::kPause, art.buttons);
    pause.GetComponent<eng::Button>()->onClick.AddPersistentListener(
        [item = eng::Ref<DataItem>(state)] { item->PauseGame(); });
    // The landing objects: the kill feed's column and the minimap's frame (the match's maps
    // put the frame round the minimap's window).
    auto& counters = Label(canvas, "dete_obj1", hud::CentreOf(hud::kKillFeed), hud::SizeOf(hud::kKillFeed), "");
    auto& minimap = Widget(canvas, "dete_obj2", hud::CentreOf(hud::kMinimap), hud::SizeOf(hud::kMinimap));
    auto* minimapFrame = minimap.AddComponent<eng::Image>();
    minimapFrame->color = {0.04f, 0.06f, 0.09f, 0.7f};
    minimapFrame->raycastTarget = false;
    state->dete_obj1 = &counters;
    state->dete_obj2 = &minimap;
    auto& jump = hud::RoundButton(canvas, "freefall_btn", hud::kFire, "跳伞", hud::icon::kFreeFall, art.buttons);
    jump.SetActive(false);
    auto& flightMap = Widget(canvas, "mapKorpus", hud::CentreOf(hud::kFlightMap), hud::SizeOf(hud::kFlightMap));
    auto* flightMapImage = flightMap.AddComponent<eng::Image>();
    const auto mapPicture = MakeMapPicture(island, kMapPictureSize);
    flightMapImage->picture = eng::Sprite::Create(mapPicture, {0, 0, kMapPictureSize, kMapPictureSize});
    flightMapImage->color = {1, 1, 1, 0.9f};  // the island seen from the plane
    flightMapImage->raycastTarget = false;

    // The plane; the flight-phase set is a sibling, so hiding it never stops the plane's
    // controller.
    auto& planeRoot = e.CreateObject("PlaneRoot");
    planeRoot.GetTransform().SetPosition(kRouteOrigin);
    auto& flightSet = e.CreateObject("planeController", &planeRoot.GetTransform());
    auto& plane = e.CreateObject("plane", &planeRoot.GetTransform());
    plane.GetTransform().SetLocalPosition(kPlaneStart);
    plane.GetTransform().SetLocalEulerAngles({0, 180, 0});
    BuildPlaneModel(e, plane);
    GivePlaneSounds(plane);

    PlayerParts player = BuildPlayer(e, plane.GetTransform(), jump, cameraObject, *buttons, art);
    BuildMatchCars(e, *player.root, cameraObject, *buttons, art);
    state->player = &player.root->GetTransform();
    BuildMatchCombat(e, *player.root, island, mapPicture, art, participants - 1);
    // Ahead of and above the plane, looking back at it, so the flight shows the plane and the
    // island below (the yaw stays the one walking after the landing is measured from).
    auto* followCamera = cameraObject.GetComponent<kit::KitCamera>();
    followCamera->SetTarget(&plane.GetTransform());
    followCamera->initialState = "Plane";
    followCamera->lerpPitch = 22;

    auto& director = e.CreateObject("PlaneDirector");
    auto* flight = director.AddComponent<PlaneController>();
    director.AddComponent<BigFly>();
    flight->plane = &plane;
    flight->indicatorObject = player.root;
    flight->mapKorpus = &flightMap;
    flight->freefall_btn = &jump;
    flight->planeController = &flightSet;
    jump.GetComponent<eng::Button>()->onClick.AddPersistentListener(
        [f = eng::Ref<PlaneController>(flight)] { f->StartFreefall(); });

    CreatePromptLayer(e);
  });
}

}  // namespace content
