#include "armory_layout.h"
#include "content.h"

namespace content {

void RegisterArmoryScene(eng::Engine& engine, const Options&) {
  engine.RegisterScene(3, "Armory", [](eng::Engine& e) { BuildArmory(e, WeaponItemSO::Load(e.GetResources())); });
}

}  // namespace content
