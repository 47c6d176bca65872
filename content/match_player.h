#pragma once
// The player of the match: the character root (tag "Player") with its kit input, motor,
// animator, free-fall and canopy controllers, its two pivots, its inventory and its canvas
// of on-screen controls. Built inactive under the plane; the jump releases it.
#include "engine/engine.h"
#include "hud.h"

class DataItem;
class InputSimulation;

namespace content {

struct PlayerParts {
  eng::SceneObject* root = nullptr;
};

// `jumpButton` is the flight-phase jump button (outside the player); `camera` the kit camera.
PlayerParts BuildPlayer(eng::Engine& engine, eng::Transform& plane, eng::SceneObject& jumpButton,
                        eng::SceneObject& camera, InputSimulation& buttons, const hud::HudArt& art);

}  // namespace content
