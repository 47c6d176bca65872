/*
 * Sets up test scenes by moving the player and one enemy on request. Each operation parses its
 * text, finds its house, ground or enemy, and only then moves anything, so a refusal leaves the
 * scene as it was. The player's operations end in Place and the enemy's in Hold. Two things are
 * remembered between calls: house_, which EnemyInside needs from an earlier StandBeforeWall or
 * StandBeforeDoor, and held_, which keeps later calls on the same enemy.
 */
#include "match/QaStage.h"

#include <cmath>

#include "KitAIController.h"
#include "KitCamera.h"
#include "KitInput.h"
#include "KitLayers.h"
#include "engine/engine.h"
#include "engine/modules/physics.h"
#include "engine/number_text.h"
#include "match/AimAssist.h"

namespace {

// Any world coordinate or angle the stage takes lies within this, as a scenario's do.
constexpr double kLimit = 1e6;

void Refuse(const char* operation, const std::string& why) {
  eng::Log::Warning(std::string("QaStage ") + operation + ": " + why + "; nothing changed");
}

// A text of `counts` numbers (one of the counts given) by the number grammar, or nothing.
std::optional<std::vector<double>> Numbers(const std::string& text, std::initializer_list<size_t> counts) {
  // The limits apply to each number, and a count not in the list is refused like a malformed text,
  // so callers can index the result without checking again.
  auto v = eng::ParseNumbers(text, -kLimit, kLimit);
  if (!v) return std::nullopt;
  for (size_t n : counts)
    if (v->size() == n) return v;
  return std::nullopt;
}

// Turns a point in the house's own axes into a world point: rotated by the house's yaw, then moved
// to its foot. InHouse is the exact inverse.
eng::Vec3 AtHouse(const QaStage::House& h, eng::Vec3 local) {
  return h.position + eng::math::Euler(0, h.yaw, 0) * local;
}

eng::Vec3 InHouse(const QaStage::House& h, eng::Vec3 world) {
  return glm::inverse(eng::math::Euler(0, h.yaw, 0)) * (world - h.position);
}

// An operation taking an optional text: without one it gets "".
std::pair<std::string, eng::OperationTable::Fn> TextOp(std::string name, void (QaStage::*method)(const std::string&)) {
  return {std::move(name), [method](eng::Component& c, const eng::OpArg& a) {
            (static_cast<QaStage&>(c).*method)(eng::OpArgString(a).value_or(""));
          }};
}

}  // namespace

const eng::OperationTable* QaStage::Operations() const {
  static const eng::OperationTable table{
      TextOp("StandAt", &QaStage::StandAt), TextOp("StandBeforeWall", &QaStage::StandBeforeWall),
      TextOp("StandBeforeDoor", &QaStage::StandBeforeDoor), eng::Op("EnemyInside", &QaStage::EnemyInside),
      TextOp("EnemyAhead", &QaStage::EnemyAhead)};
  return &table;
}

// Returns the player's motor, or null after a warning that names the reason. The null test comes
// first because the later branches read the motor.
kit::KitMotor* QaStage::StandingPlayer(const char* operation) const {
  auto* input = GetComponent<kit::KitInput>();
  kit::KitMotor* motor = input ? input->cc.Get() : nullptr;
  if (!motor || !Object().ActiveInHierarchy()) Refuse(operation, "the player is not on foot in the scene");
  else if (motor->isDead) Refuse(operation, "the player is dead");
  else if (motor->isFreefall || motor->isParachute) Refuse(operation, "the player is still in the air");
  else return motor;
  return nullptr;
}

// Casts down from 2000 to -2000, so the first hit is the topmost surface, which may be a roof. On
// a miss height is left untouched, and StandBefore relies on that.
bool QaStage::GroundAt(float x, float z, float& height) const {
  eng::RaycastHit hit;
  constexpr float kFrom = 2000;
  if (!eng::PhysicsWorld::Of(GetEngine()).Raycast({x, kFrom, z}, {0, -1, 0}, hit, 2 * kFrom, kit::kGroundLayers))
    return false;
  height = hit.point.y;
  return true;
}

// Moves the player and clears what would carry on from the old spot: velocity and move input. Call
// it only with the motor from StandingPlayer, which has shown that the KitInput used below exists.
void QaStage::Place(kit::KitMotor& player, eng::Vec3 foot, float yaw) {
  // A little above the ground, so the body starts clear of it and settles.
  player.GetTransform().SetPositionAndRotation(foot + eng::Vec3(0, 0.05f, 0), eng::math::Euler(0, yaw, 0));
  player.Body().SetVelocity({0, 0, 0});
  player.SetMoveInput({0, 0}, {0, 0, 0});
  if (auto* camera = GetComponent<kit::KitInput>()->tpCamera.Get()) {
    // Brought into one turn, as callers may pass more: a house at yaw 270 gives 450, which becomes
    // 90.
    camera->lerpYaw = eng::math::Repeat(yaw, 360);
    camera->lerpPitch = 10;
  }
}

void QaStage::StandAt(const std::string& where) {
  auto v = Numbers(where, {2, 3});
  if (!v) return Refuse("StandAt", "wants \"X Z\" or \"X Z YAW\", got \"" + where + "\"");
  kit::KitMotor* player = StandingPlayer("StandAt");
  if (!player) return;
  float x = static_cast<float>((*v)[0]), z = static_cast<float>((*v)[1]);
  float height = 0;
  if (!GroundAt(x, z, height))
    return Refuse("StandAt", "no ground at " + eng::NumberText(x) + " " + eng::NumberText(z));
  // Without a YAW the player keeps the present heading.
  float yaw = v->size() == 3 ? static_cast<float>((*v)[2]) : player->GetTransform().EulerAngles().y;
  Place(*player, {x, height, z}, yaw);
  // In the open the player stands before no house, so EnemyInside refuses until the next
  // StandBefore.
  house_ = -1;
}

const QaStage::House* QaStage::HouseNear(const std::string& near, const char* operation) const {
  eng::Vec3 at = GetTransform().Position();
  if (!near.empty()) {
    auto v = Numbers(near, {2});
    if (!v) {
      Refuse(operation, "wants nothing or \"X Z\", got \"" + near + "\"");
      return nullptr;
    }
    // The height is irrelevant here, because the distances below use only x and z.
    at = {static_cast<float>((*v)[0]), 0, static_cast<float>((*v)[1])};
  }
  const House* best = nullptr;
  float bestDistance = 1e30f;
  for (const House& h : houses) {
    float d = glm::length(eng::Vec2(h.position.x - at.x, h.position.z - at.z));
    // Strictly less, so of two equally near houses the earlier in the list wins.
    if (d < bestDistance) {
      best = &h;
      bestDistance = d;
    }
  }
  if (!best) Refuse(operation, "the scene has no house with a door");
  return best;
}

void QaStage::StandBeforeWall(const std::string& near) { StandBefore(near, false, "StandBeforeWall"); }
void QaStage::StandBeforeDoor(const std::string& near) { StandBefore(near, true, "StandBeforeDoor"); }

void QaStage::StandBefore(const std::string& near, bool door, const char* operation) {
  const House* house = HouseNear(near, operation);
  if (!house) return;
  kit::KitMotor* player = StandingPlayer(operation);
  if (!player) return;
  // Off the doorway: the middle of the longer stretch of the front wall beside it.
  float x = house->doorX;
  if (!door) {
    // The wall's lengths to either side of the doorway. With a half-width of 5 and a door 2 wide
    // at x = 1, left is 5 and right is 3, so x becomes -5 + 2.5 = -2.5, the middle of the left
    // stretch.
    float left = house->doorX - house->doorWidth / 2 + house->halfSize.x;
    float right = house->halfSize.x - (house->doorX + house->doorWidth / 2);
    x = left > right ? -house->halfSize.x + left / 2 : house->halfSize.x - right / 2;
  }
  eng::Vec3 foot = AtHouse(*house, {x, 0, house->halfSize.y + standOff});
  // The house's own foot is the fallback height when the ray below finds no ground.
  float height = house->position.y;
  GroundAt(foot.x, foot.z, height);
  // The front wall faces the house's local +z, so a half turn from its yaw looks back at it.
  Place(*player, {foot.x, height, foot.z}, house->yaw + 180);
  // Kept as an index into houses; EnemyInside checks its range again before use, since the list is
  // public.
  house_ = static_cast<int>(house - houses.data());
}

void QaStage::Hold(eng::Vec3 foot, const char* operation) {
  kit::KitAIMotor* enemy = held_.Get();
  // A held enemy that has died is replaced by the nearest live one.
  if (!enemy || enemy->isDead) enemy = NearestLiveEnemy(GetEngine(), GetTransform().Position());
  if (!enemy) return Refuse(operation, "no live enemy");
  // Held: its mind off, so it neither walks away nor fires back; its body stays a target.
  if (auto* mind = enemy->GetComponent<kit::KitAIController>()) mind->SetEnabled(false);
  enemy->Stop();
  enemy->GetTransform().SetPosition(foot + eng::Vec3(0, 0.05f, 0));
  enemy->Face(GetTransform().Position());
  held_ = enemy;
}

void QaStage::EnemyInside() {
  if (house_ < 0 || house_ >= static_cast<int>(houses.size()))
    return Refuse("EnemyInside", "the player stands before no house (StandBeforeWall or StandBeforeDoor first)");
  const House& house = houses[house_];
  // The player's sideways position along the wall is carried over to the enemy, so the two face
  // each other straight through it.
  eng::Vec3 local = InHouse(house, GetTransform().Position());
  // Keeps the enemy half a unit clear of the side walls: a half-width of 5 with walls of 0.2
  // allows x from -4.3 to 4.3.
  float room = house.halfSize.x - house.wall - 0.5f;
  float x = eng::math::Clamp(local.x, -room, room);
  // The depth is measured inwards from the outer face of the front wall: a half-depth of 4, a wall
  // of 0.2 and the default 1.5 give a local z of 2.3.
  Hold(AtHouse(house, {x, 0, house.halfSize.y - house.wall - heldInside}), "EnemyInside");
}

void QaStage::EnemyAhead(const std::string& distance) {
  double d = defaultAhead;
  if (!distance.empty()) {
    auto v = eng::ParseNumber(distance, 0.5, 100);
    if (!v) return Refuse("EnemyAhead", "wants nothing or a distance of 0.5 to 100, got \"" + distance + "\"");
    d = *v;
  }
  // Only the check matters here; the position and heading come from this component's own
  // transform.
  if (!StandingPlayer("EnemyAhead")) return;
  eng::Vec3 at = GetTransform().Position() + GetTransform().Forward() * static_cast<float>(d);
  float height = at.y;
  // The enemy is put on the ground at that spot, not at the player's height, so slopes work.
  if (!GroundAt(at.x, at.z, height)) return Refuse("EnemyAhead", "no ground ahead");
  Hold({at.x, height, at.z}, "EnemyAhead");
}
