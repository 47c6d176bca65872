#include "canvas_layers.h"
#include "content.h"
#include "shell/DataItem.h"
#include "shell_templates.h"

namespace content {

// The match's frame: the match state, its pause button and the two objects shown after
// landing. The island, the plane and the characters come with the match content.
void RegisterMatchScene(eng::Engine& engine, const Options&) {
  RegisterShellTemplates(engine);
  engine.RegisterScene(2, "Match", [](eng::Engine& e) {
    auto& stateObject = e.CreateObject("DataItem");
    auto* state = stateObject.AddComponent<DataItem>();

    auto& canvas = e.CreateUIObject("MatchCanvas");
    canvas.AddComponent<eng::Canvas>()->sortingOrder = layer::kSceneInterface;
    auto& pause = MakeButton(canvas, "PauseBtn", {860, 440}, {120, 120}, "II");
    pause.GetComponent<eng::Button>()->onClick.AddPersistentListener(
        [item = eng::Ref<DataItem>(state)] { item->PauseGame(); });
    auto& counters = Label(canvas, "dete_obj1", {0, 470}, {500, 80}, "");
    auto& minimap = Widget(canvas, "dete_obj2", {-800, 380}, {240, 240});
    minimap.AddComponent<eng::Image>()->raycastTarget = false;
    state->dete_obj1 = &counters;
    state->dete_obj2 = &minimap;

    CreatePromptLayer(e);
  });
}

}  // namespace content
