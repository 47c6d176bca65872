/*
 * Registers a scene with two sticks and a look area, plus three labels that print their values
 * each frame. The movement stick and the look area are read directly through handles; the strider
 * stick's label reads the engine's virtual axes instead. The builder creates the controls first,
 * then the readout that points at them.
 */
#include "touch_scene.h"

#include <cstdio>
#include <string>

#include "canvas_layers.h"
#include "input/Joystick.h"
#include "input/StriderJoystick.h"
#include "shell/GameApp.h"
#include "vehicle/MoveCamera.h"

namespace content {

namespace {

// Two decimals each: 0.5 and -1 give "0.50 -1.00", and -0.001 gives "-0.00". snprintf stops at 63
// characters, so very large values are cut short instead of overrunning the buffer.
std::string Pair(float a, float b) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f", a, b);
  return text;
}

// Shows the controls' published values after all updates, where their readers take them.
class TouchReadout : public eng::Component {
 public:
  // The builder must set these handles and the text ones below before the first frame, since
  // OnLateUpdate uses them untested.
  eng::Ref<Joystick> stick;
  eng::Ref<MoveCamera> look;
  eng::Ref<eng::Text> stickText, striderText, lookText;

  // Pointer events are dispatched after this hook, so a value that a control changes while
  // handling one shows in the next frame.
  void OnLateUpdate() override {
    auto& registry = GetEngine().GetVirtualInput();
    stickText->text = Pair(stick->GetHorizontal(), stick->GetVertical());
    // There is no handle to the strider stick: the text shows whatever is published under these
    // axis names.
    striderText->text = Pair(registry.GetAxisValue("Horizontal"), registry.GetAxisValue("Vertical"));
    lookText->text = Pair(look->GetHorizontal(), look->GetVertical());
  }
};

eng::SceneObject& Widget(eng::Engine& e, const std::string& name, eng::Transform& parent, eng::Vec2 pos, eng::Vec2 size,
                         eng::Color color, bool raycastTarget = true) {
  auto& o = e.CreateUIObject(name, &parent);
  auto& rt = static_cast<eng::RectTransform&>(o.GetTransform());
  rt.sizeDelta = size;
  rt.SetAnchoredPosition(pos);
  auto* image = o.AddComponent<eng::Image>();
  image->raycastTarget = raycastTarget;
  image->color = color;
  return o;
}

constexpr eng::Color kBase{0.3f, 0.32f, 0.36f, 1}, kHandle{0.9f, 0.55f, 0.1f, 1};
constexpr eng::Color kArea{0.16f, 0.22f, 0.32f, 1}, kMarker{1, 1, 1, 0.8f};

eng::Text* Label(eng::Engine& e, const std::string& name, eng::Transform& parent, eng::Vec2 pos) {
  auto& o = e.CreateUIObject(name, &parent);
  auto& rt = static_cast<eng::RectTransform&>(o.GetTransform());
  rt.sizeDelta = {300, 40};
  rt.SetAnchoredPosition(pos);
  auto* text = o.AddComponent<eng::Text>();
  // The labels reach x = 150 from the centre while the look area starts at x = 0, so a label
  // taking raycasts could catch touches meant for the area.
  text->raycastTarget = false;
  text->text = "0.00 0.00";
  return text;
}

}  // namespace

// Screen 1920 x 1080: the movement stick centred at (300, 300), the registry stick at
// (300, 800), the look area over the right half.
void RegisterTouchScene(eng::Engine& engine) {
  engine.RegisterScene(4, "TouchTest", [](eng::Engine& e) {
    e.CreateObject("GameApp").AddComponent<GameApp>()->inputMode = InputMode::Joystick;

    auto& canvas = e.CreateUIObject("Canvas");
    canvas.AddComponent<eng::Canvas>()->sortingOrder = layer::kSceneInterface;
    auto& root = canvas.GetTransform();
    // Positions count from the canvas centre: (960 - 660, 540 - 240) is screen point (300, 300).
    auto& stickBase = Widget(e, "StickBase", root, {-660, -240}, {200, 200}, kBase);
    auto* stick = Widget(e, "Handle", stickBase.GetTransform(), {0, 0}, {80, 80}, kHandle).AddComponent<Joystick>();
    auto& striderBase = Widget(e, "StriderBase", root, {-660, 260}, {200, 200}, kBase);
    Widget(e, "Handle", striderBase.GetTransform(), {0, 0}, {80, 80}, kHandle).AddComponent<StriderJoystick>();

    auto& area = Widget(e, "LookArea", root, {480, 0}, {960, 1080}, kArea);
    // Raycasts are off for the marker because it overlaps the look area and would otherwise take
    // touches from it.
    auto& marker = Widget(e, "TouchPointer", root, {0, 0}, {40, 40}, kMarker, false);
    auto* look = area.AddComponent<MoveCamera>();
    look->touchArea = static_cast<eng::RectTransform*>(&area.GetTransform());
    look->touchPointer = static_cast<eng::RectTransform*>(&marker.GetTransform());

    auto& readout = e.CreateUIObject("Readout", &root);
    auto* shown = readout.AddComponent<TouchReadout>();
    shown->stick = stick;
    shown->look = look;
    shown->stickText = Label(e, "Stick", readout.GetTransform(), {0, 100});
    shown->striderText = Label(e, "Strider", readout.GetTransform(), {0, 50});
    shown->lookText = Label(e, "Look", readout.GetTransform(), {0, 0});
  });
}

}  // namespace content
