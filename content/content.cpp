/*
 * Registers the sounds, then the scenes in turn; all but the touch scene also receive the run's
 * options.
 */
#include "content.h"

#include "sounds.h"
#include "touch_scene.h"

namespace content {

void RegisterAll(eng::Engine& engine, const Options& options) {
  RegisterSounds(engine);
  RegisterStartScene(engine, options);
  RegisterMenuScene(engine, options);
  RegisterMatchScene(engine, options);
  RegisterArmoryScene(engine, options);
  RegisterTouchScene(engine);
}

}  // namespace content
