#pragma once
// Widgets on a screen-space canvas and the progress store's control scheme, for the touch
// control tests.
#include <string>

#include "engine/engine.h"
#include "fixture.h"
#include "shell/GameApp.h"

namespace lc::test {

class TouchTest : public EngineTest {
 protected:
  TouchTest() {
    canvas_ = &engine().CreateUIObject("Canvas");
    canvas_->AddComponent<eng::Canvas>();
  }

  eng::Transform& CanvasTransform() { return canvas_->GetTransform(); }

  // A widget whose centre sits `pos` pixels from its parent's centre.
  eng::SceneObject& Widget(const std::string& name, eng::Vec2 pos, eng::Vec2 size, eng::Transform* parent = nullptr,
                           bool raycastTarget = true) {
    auto& o = engine().CreateUIObject(name, parent ? parent : &CanvasTransform());
    auto& rt = Rect(o);
    rt.sizeDelta = size;
    rt.SetAnchoredPosition(pos);
    o.AddComponent<eng::Image>()->raycastTarget = raycastTarget;
    return o;
  }
  static eng::RectTransform& Rect(eng::SceneObject& o) { return static_cast<eng::RectTransform&>(o.GetTransform()); }

  // The progress store with the given control scheme.
  void UseMode(InputMode mode) {
    if (!app_) {
      app_ = engine().CreateObject("GameApp").AddComponent<GameApp>();
      GameApp::Instance = app_;
    }
    app_->inputMode = mode;
  }

  void Down(int finger, eng::Vec2 p) { engine().GetInput().TouchDown(finger, p); }
  void Move(int finger, eng::Vec2 p) { engine().GetInput().TouchMove(finger, p); }
  void Up(int finger, eng::Vec2 p) { engine().GetInput().TouchUp(finger, p); }
  void Step() { engine().Step(); }

 private:
  eng::SceneObject* canvas_ = nullptr;
  GameApp* app_ = nullptr;
};

}  // namespace lc::test
