#include "content.h"

namespace content {

// Placeholder until the scene's content is built: a canvas with the scene's name.
void RegisterArmoryScene(eng::Engine& engine, const Options&) {
  engine.RegisterScene(3, "Armory", [](eng::Engine& e) {
    auto& canvas = e.CreateUIObject("Canvas");
    canvas.AddComponent<eng::Canvas>();
    auto& label = e.CreateUIObject("Title", &canvas.GetTransform());
    label.AddComponent<eng::Text>()->text = "Armory";
  });
}

}  // namespace content
