#include "content.h"

namespace content {

void RegisterAll(eng::Engine& engine, const Options& options) {
  RegisterStartScene(engine, options);
  RegisterMenuScene(engine, options);
  RegisterMatchScene(engine, options);
  RegisterArmoryScene(engine, options);
}

}  // namespace content
