#include "content.h"

namespace content {

// Placeholder until the scene's content is built: a canvas with the scene's name.
void RegisterMatchScene(eng::Engine& engine, const Options&) {
  engine.RegisterScene(2, "Match", [](eng::Engine& e) {
    auto& canvas = e.CreateUIObject("Canvas");
    canvas.AddComponent<eng::Canvas>();
    auto& label = e.CreateUIObject("Title", &canvas.GetTransform());
    label.AddComponent<eng::Text>()->text = "Match";
  });
}

}  // namespace content
