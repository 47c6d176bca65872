#include "canvas_layers.h"
#include "content.h"
#include "shell/GameApp.h"
#include "shell/UIManager.h"
#include "shell_templates.h"

namespace content {

// The main menu: the progress store and the screen manager share one object that survives
// every later scene load, with the screen container "CanvasUI" under it, so the screens
// survive with them; a later copy of this scene removes its own copies at creation.
void RegisterMenuScene(eng::Engine& engine, const Options&) {
  RegisterShellTemplates(engine);
  engine.RegisterScene(1, "Menu", [](eng::Engine& e) {
    auto& app = e.CreateObject("GameApp");
    app.AddComponent<GameApp>();
    app.AddComponent<UIManager>();
    auto& canvas = e.CreateUIObject("CanvasUI", &app.GetTransform());
    canvas.AddComponent<eng::Canvas>()->sortingOrder = layer::kShellScreens;
    CreatePromptLayer(e);
  });
}

}  // namespace content
