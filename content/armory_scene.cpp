#include "armory_layout.h"
#include "content.h"
#include "engine/modules/camera.h"

namespace content {

void RegisterArmoryScene(eng::Engine& engine, const Options&) {
  engine.RegisterScene(3, "Armory", [](eng::Engine& e) {
    // The turntable's camera: beside the weapons' container, looking at it.
    auto& camera = e.CreateObject("Main Camera");
    camera.SetTag("MainCamera");
    camera.GetTransform().SetPosition({-2.6f, 1.5f, 3.0f});
    camera.GetTransform().LookAt({0, 1, 3});
    auto* c = camera.AddComponent<eng::Camera>();
    c->fieldOfView = 40;
    c->backgroundColor = {0.08f, 0.09f, 0.11f, 1};
    BuildArmory(e, WeaponItemSO::Load(e.GetResources()));
  });
}

}  // namespace content
