#pragma once
// QA's stage for scenarios, beside QA's aim (AimAssist) on the player: operations that stand
// the player at a spot, before a house's wall or before its door, and hold an enemy where a
// check wants it (inside the house, or ahead in the open), so that a scenario can show what
// walls and doors do to walkers and shots. A normal match never calls them. Each takes its
// numbers as one text in the scenario number grammar ("747 620"); a malformed text, or a
// stage that cannot be set (the player in the air, driving or dead, no house, no live enemy,
// no ground), is a warning and changes nothing.
#include <string>
#include <vector>

#include "KitAIMotor.h"
#include "KitMotor.h"
#include "engine/handle.h"
#include "engine/math.h"
#include "engine/object.h"

class QaStage : public eng::Component {
 public:
  // A building with a door as the scenery lays it: its foot on the ground, its turn about
  // world up (its front wall, the one with the door, faces its local +z), its footprint's
  // half-sizes (local x, z), its walls' thickness, and the doorway's middle (local x) and width.
  struct House {
    eng::Vec3 position{0};
    float yaw = 0;
    eng::Vec2 halfSize{1};
    float wall = 0.2f;
    float doorX = 0, doorWidth = 1;
  };
  std::vector<House> houses;  // set by the scene
  float standOff = 3;         // the player stands this far out from the front wall
  float heldInside = 1.5f;    // an enemy is held this far in behind the front wall
  float defaultAhead = 8;     // EnemyAhead's distance without an argument

  // "X Z" or "X Z YAW": on the highest ground at world (X, Z), facing YAW degrees about world
  // up (0 is +z), the camera behind.
  void StandAt(const std::string& where);
  // Before the front wall of the house nearest "X Z" (without it, nearest the player), off
  // the doorway, or before the doorway itself, facing the house.
  void StandBeforeWall(const std::string& near);
  void StandBeforeDoor(const std::string& near);
  // The nearest live enemy (or the one already held) held inside the house the player last
  // stood before, just behind the front wall, straight ahead of the player.
  void EnemyInside();
  // The same enemy held "D" units (0.5 to 100; without it defaultAhead) ahead of the player.
  void EnemyAhead(const std::string& distance);

  const eng::OperationTable* Operations() const override;

 private:
  kit::KitMotor* StandingPlayer(const char* operation) const;
  const House* HouseNear(const std::string& near, const char* operation) const;
  void StandBefore(const std::string& near, bool door, const char* operation);
  void Place(kit::KitMotor& player, eng::Vec3 foot, float yaw);
  void Hold(eng::Vec3 foot, const char* operation);
  bool GroundAt(float x, float z, float& height) const;

  int house_ = -1;  // the house the player last stood before
  eng::Ref<kit::KitAIMotor> held_;
};
