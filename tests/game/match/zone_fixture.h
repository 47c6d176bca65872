/*
 * Builds a small match in code and gives tests handles to drive it and look inside. A test may
 * first change `data`, then calls Build, which creates the scene, wires the zone manager to it and
 * runs one frame with the match not yet started. AddAI and StartMatch come after that, since
 * StartMatch goes through the `match` that Build sets. The remaining helpers read the zone, its
 * clip material and the icons under the big map through the same handles.
 */
#pragma once
// A small match for the zone and the maps: the match state, the zone manager with every
// reference it reads, a player, an AI icon template, a main camera and the compass.
#include <memory>
#include <string>

#include "engine/modules/camera.h"
#include "engine/modules/render.h"
#include "engine/ui.h"
#include "fixture.h"
#include "match/CircleManager.h"
#include "match/DetectionRotate.h"
#include "match/MapCamera.h"
#include "shell/DataItem.h"

namespace zonetest {

using namespace eng;

class ZoneTest : public lc::test::EngineTest {
 protected:
  ZoneTest() {
    // These statics outlive a test and may point into its scene, so they are cleared both before
    // and after each one.
    MapCamera::ResetStatics();
    DetectionRotate::ResetStatics();
  }
  ~ZoneTest() override {
    MapCamera::ResetStatics();
    DetectionRotate::ResetStatics();
  }

  // Call from the test, after changing `data` or the template, before the first frame.
  void Build(bool withIconTemplate = true) {
    Engine& e = engine();
    if (withIconTemplate)
      e.GetResources().RegisterTemplate(CircleManager::kIconTemplate,
                                        {"npc_icon", true, [](SceneObject& o) { o.AddComponent<Image>(); }});
    e.BeginBuild();
    auto& state = e.CreateObject("DataItem");
    match = state.AddComponent<DataItem>();
    match->dete_obj1 = &e.CreateObject("dete1");
    match->dete_obj2 = &e.CreateObject("dete2");

    player = &e.CreateObject("Player").GetTransform();
    player->SetPosition({500, 3, 500});
    auto& cam = e.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.AddComponent<Camera>();
    camera = &cam;

    auto& canvas = e.CreateUIObject("MapCanvas");
    canvas.AddComponent<Canvas>();
    auto& bigMap = e.CreateUIObject("BigMap", &canvas.GetTransform());
    iconParent = &bigMap.GetTransform();
    auto& clipObject = e.CreateUIObject("Clip", &bigMap.GetTransform());
    clip = clipObject.AddComponent<CircleClip>();
    clip->m_mat = std::make_shared<Material>("Map/ZoneClip");
    auto& arrowBig = e.CreateUIObject("ArrowBig", &bigMap.GetTransform());
    auto& mini = e.CreateUIObject("Mini", &canvas.GetTransform());
    auto& miniContent = e.CreateUIObject("MiniContent", &mini.GetTransform());
    auto& img = e.CreateUIObject("MiniImage", &miniContent.GetTransform());
    // The width sets the minimap's scale: 200 pixels over 100 metres make 2 pixels a metre.
    static_cast<RectTransform&>(img.GetTransform()).sizeDelta = {200, 200};
    auto* raw = img.AddComponent<RawImage>();
    auto& arrow = e.CreateUIObject("Arrow", &mini.GetTransform());
    auto& tip = e.CreateUIObject("Tip", &canvas.GetTransform());
    tipText = tip.AddComponent<Text>();
    auto& compass = e.CreateUIObject("Compass", &canvas.GetTransform());
    auto& tape = e.CreateUIObject("Tape", &compass.GetTransform());
    compass.AddComponent<DetectionRotate>()->detection_object = &tape;
    tapeObject = &tape;

    auto& wall = e.CreateObject("ZoneWall");
    auto& zoneObject = e.CreateObject(CircleManager::kObjectName);
    zone = zoneObject.AddComponent<CircleManager>();
    // Copied here, so later changes to `data` do not reach the zone; use Zone() for those.
    zone->m_circleData = data;
    zone->m_transCircle = &wall.GetTransform();
    // Both maps share one clip, so whatever is written for either ends up in the material Mat()
    // returns.
    zone->m_circleClip_big = clip;
    zone->m_circleClip_min = clip;
    zone->m_imgMap = raw;
    zone->m_player = player;
    zone->m_playerArrow = &arrow.GetTransform();
    zone->m_playerArrow_big = &arrowBig.GetTransform();
    // The same object as m_playerArrow_big, seen as a RectTransform for its anchored position.
    zone->m_playerArrow_rect = static_cast<RectTransform*>(&arrowBig.GetTransform());
    zone->m_minmap = static_cast<RectTransform*>(&miniContent.GetTransform());
    zone->tip_text = tipText;
    e.EndBuild();
    RunFrames(1);
  }

  // An object tagged "AI" at a ground position.
  SceneObject& AddAI(const std::string& name, Vec3 at) {
    // Icons are made once, ten seconds after the start, so an AI added later gets none.
    SceneObject& ai = engine().CreateObject(name);
    ai.SetTag("AI");
    ai.GetTransform().SetPosition(at);
    return ai;
  }

  // The match starts in the next frame; T is that frame.
  void StartMatch() {
    match->isGameStart = true;
    RunFrames(1);
  }
  // Counts 60 frames a second. Adding 0.5 rounds to the nearest frame, so 9.9 seconds are 594
  // frames even if the product falls just short.
  void RunFor(double seconds) { RunFrames(static_cast<int>(seconds * 60 + 0.5)); }
  CircleData& Zone() { return zone->m_circleData; }
  Material& Mat() { return *clip->m_mat; }
  // Icons become children of the big map beside the two that Build puts there; another fixed child
  // would change the 2.
  int IconCount() const { return iconParent->ChildCount() - 2; }  // the clip and the arrow

  // The small circle starts inside the big one: its centre is 10 away and its radius 100, well
  // within 300.
  CircleData data = [] {
    CircleData d;
    d.bigR = 300;
    d.bigPos = {500, 500};
    d.smallR = 100;
    d.smallPos = {500, 490};
    return d;
  }();
  Ref<DataItem> match;
  Ref<CircleManager> zone;
  Ref<CircleClip> clip;
  Ref<Text> tipText;
  // Plain pointers into the current scene: after a scene load they must not be used until Build
  // has set them again.
  Transform* player = nullptr;
  Transform* iconParent = nullptr;
  SceneObject* camera = nullptr;
  SceneObject* tapeObject = nullptr;
};

}  // namespace zonetest
