#include "armory_layout.h"
#include "content.h"
#include "engine/modules/camera.h"

namespace content {

void RegisterArmoryScene(eng::Engine& engine, const Options&) {
  engine.RegisterScene(3, "Armory", [](eng::Engine& e) {
    // The turntable's camera: beside the weapons' container, looking at it, far enough for
    // the longest gun to fit between the list and the description.
    auto& camera = e.CreateObject("Main Camera");
    camera.SetTag("MainCamera");
    camera.GetTransform().SetPosition({-4.1f, 1.75f, 3.0f});
    camera.GetTransform().LookAt({0, 1, 3});
    auto* c = camera.AddComponent<eng::Camera>();
    c->fieldOfView = 40;
    c->backgroundColor = {0.27f, 0.31f, 0.37f, 1};  // light enough for the dark guns to stand out
    BuildArmory(e, WeaponItemSO::Load(e.GetResources()));
  });
}

}  // namespace content
