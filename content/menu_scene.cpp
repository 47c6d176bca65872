#include "canvas_layers.h"
#include "content.h"
#include "shell/GameApp.h"
#include "shell/UIManager.h"
#include "menu_backdrop.h"
#include "shell_templates.h"
#include "sounds.h"

namespace content {

namespace {
// The control scheme: the run's option, else the stored "InputMode", else touch, the phone's own.
InputMode ChosenInputMode(eng::Engine& e, const std::string& option) {
  if (auto chosen = ParseInputMode(option)) return *chosen;
  std::string stored = e.GetSettings().GetString("InputMode", "touch");
  if (auto chosen = ParseInputMode(stored)) return *chosen;
  eng::Log::Warning("stored InputMode \"" + stored + "\" is neither touch nor keyboard; touch controls");
  return InputMode::Joystick;
}
}  // namespace

void BuildShellRoot(eng::Engine& e, const std::string& inputOption, bool openTitle) {
  auto& app = e.CreateObject("GameApp");
  auto* store = app.AddComponent<GameApp>();
  store->inputMode = ChosenInputMode(e, inputOption);
  store->openTitle = openTitle;
  GiveCoinsSound(*store);
  app.AddComponent<UIManager>();
  auto& canvas = e.CreateUIObject("CanvasUI", &app.GetTransform());
  canvas.AddComponent<eng::Canvas>()->sortingOrder = layer::kShellScreens;
  CreatePromptLayer(e);
}

// The main menu: the progress store and the screen manager share one object that survives
// every later scene load, with the screen container "CanvasUI" under it, so the screens
// survive with them; a later copy of this scene removes its own copies at creation. The 3D
// view behind the title and the menu belongs to the scene and is built again with it.
void RegisterMenuScene(eng::Engine& engine, const Options& options) {
  RegisterShellTemplates(engine);
  engine.RegisterScene(1, "Menu", [inputOption = options.inputMode](eng::Engine& e) {
    BuildShellRoot(e, inputOption, true);
    BuildMenuBackdrop(e);
  });
}

}  // namespace content
