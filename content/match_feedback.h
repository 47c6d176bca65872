#pragma once
// The player's view of the fight on the HUD canvas: the crosshair with its markers, the damage
// direction indicator, the edge vignette (the kit's damage image), the kill feed, the health
// figure, the counters' icons, the zone banner's look and the styled altitude gauge.
#include "engine/engine.h"
#include "KitItemManager.h"
#include "KitWeapon.h"

class MatchHUD;

namespace content {

struct FeedbackParts {
  eng::SceneObject& hudCanvas;    // the player's canvas, with its MatchHUD
  eng::SceneObject& player;
  kit::KitWeapon& weapon;
  eng::SceneObject* shootButton;  // the crosshair shows with it
  eng::SceneObject* bigMap;       // and hides while it is open
  eng::SceneObject* mapButton;    // what opens it
  eng::SceneObject* zoneText;     // the zone's countdown text, in the banner
};

void BuildCombatFeedback(const FeedbackParts& parts);

// The compass strip's look: a dark bar, the marks and letters sliding in it, the centre mark
// and the heading in degrees under it (on `canvas`). The turning tape
// keeps its place and rotation for whoever reads it, but is not drawn.
void BuildCompassMarks(eng::SceneObject& compass, eng::SceneObject& tape, eng::SceneObject& canvas);

// The inventory strip's slots in `strip` (the HUD's vInvotory_object): the weapon in hand
// with its picture and name, and its spare rounds with their number (InventoryStrip keeps
// them current). The pictures are made the first time a window draws the strip.
void BuildInventoryStrip(eng::SceneObject& strip, kit::KitItemManager& items, kit::KitWeapon& weapon);

// The enemies' names in the kill feed, in spawn order (repeating past the list).
const char* EnemyName(int spawnIndex);

}  // namespace content
