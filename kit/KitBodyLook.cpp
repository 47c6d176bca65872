/*
 * Draws a character as boxes and spheres hung on a small skeleton that is posed by arithmetic
 * rather than by recorded clips. Each Pose builds the body if needed, Read gathers the character's
 * state and the times since its last events, Apply turns that into bone placements, and ShowShots
 * draws the flash, tracer and impacts. The steps share bones_, which Apply fills in model space
 * and Muzzle reads, so the order matters. The walk is driven by distance covered, and arms and
 * legs are solved backwards from where hands and feet must be.
 */
#include "KitBodyLook.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <string>

#include "KitAIController.h"
#include "KitAIMotor.h"
#include "KitLayers.h"
#include "KitMotor.h"
#include "KitShooterInput.h"
#include "engine/engine.h"
#include "engine/modules/animator.h"
#include "engine/modules/physics.h"

namespace kit {

namespace {

using eng::Quat;
using eng::Vec3;

constexpr float kPi = 3.14159265f;
// Limb lengths serve both as the bone offsets in Build and as the sides of the triangles in
// MiddleJoint; the two uses must agree or hands and feet miss their targets.
constexpr float kThigh = 0.41f, kShin = 0.41f, kUpperArm = 0.29f, kForearm = 0.27f;
constexpr float kHipsHeight = 0.92f;
constexpr Vec3 kDown{0, -1, 0};

// These are indices into the skeleton, so the order must match the order of the Add calls in
// Build. Each limb's three bones must also stay consecutive, because the code reaches the next
// joint by adding 1 or 2.
enum BoneId {
  kHips, kSpine, kChest, kNeck, kHead,
  kUpperArmL, kForearmL, kHandL, kUpperArmR, kForearmR, kHandR,
  kThighL, kShinL, kFootL, kThighR, kShinR, kFootR,
  kRifle, kBoneCount
};

eng::Color Hex(uint32_t rgb) {
  // For example 0x6E7B3A gives 110, 123 and 58 out of 255, about 0.43, 0.48 and 0.23, with full
  // opacity.
  return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, 1};
}

Quat Axis(float degrees, Vec3 axis) { return glm::angleAxis(degrees * eng::math::kDeg2Rad, axis); }
Quat Pitch(float degrees) { return Axis(degrees, {1, 0, 0}); }  // positive tips +y towards +z
Quat Yaw(float degrees) { return Axis(degrees, {0, 1, 0}); }
// A positive roll swings a limb hanging along -y towards +x, which is why spread limbs use the
// side's sign times an angle.
Quat Roll(float degrees) { return Axis(degrees, {0, 0, 1}); }

// The shortest rotation taking unit vector a onto unit vector b.
Quat FromTo(Vec3 a, Vec3 b) {
  float d = glm::dot(a, b);
  // For nearly opposite vectors the cross product vanishes and gives no axis, so a half turn about
  // some perpendicular is used. The test on a.x avoids crossing a with an axis almost parallel to
  // it.
  if (d < -0.9999f) {
    Vec3 axis = std::abs(a.x) < 0.9f ? glm::cross(a, Vec3(1, 0, 0)) : glm::cross(a, Vec3(0, 1, 0));
    return glm::angleAxis(kPi, glm::normalize(axis));
  }
  // Normalizing (1 + cos, cross) yields the half-angle quaternion without trigonometry. At a right
  // angle it is 1 and a unit axis, which scales to 0.707 each: half of 90 degrees.
  return glm::normalize(Quat(1 + d, glm::cross(a, b)));
}

float Approach(float value, float target, float rate, float dt) {
  // The exponential makes the easing independent of frame rate: two steps of half the time land
  // where one full step does. At rate 8 and 0.1 s it covers about 55% of the gap.
  float k = 1 - std::exp(-rate * dt);
  return value + (target - value) * k;
}

float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// Where a two-bone limb from `root` reaches towards `target`: the middle joint, bent towards
// the pole.
Vec3 MiddleJoint(Vec3 root, Vec3 target, float a, float b, Vec3 pole) {
  Vec3 to = target - root;
  float length = glm::length(to);
  // With the target on the root there is no direction, so the limb is taken to hang down.
  Vec3 u = length > 1e-5f ? to / length : kDown;
  // Keeps the triangle solvable and the division below away from zero. A target beyond reach
  // leaves the limb a hair short of straight, still aimed at it.
  float d = std::clamp(length, std::abs(a - b) + 1e-3f, a + b - 1e-3f);
  // Law of cosines for the angle at the root. With both bones 0.41 long and the target 0.7 away
  // the cosine is 0.854, so the joint lies 0.35 along the line and about 0.21 out to the side.
  float cosA = std::clamp((a * a + d * d - b * b) / (2 * a * d), -1.0f, 1.0f);
  // Only the part of the pole at right angles to the limb can say which way to bend; if the two
  // are parallel, +z is used instead.
  Vec3 v = pole - u * glm::dot(pole, u);
  float vl = glm::length(v);
  v = vl > 1e-5f ? v / vl : Vec3(0, 0, 1);
  return root + (u * cosA + v * std::sqrt(1 - cosA * cosA)) * a;
}

eng::MeshRenderer& Part(eng::Engine& e, eng::Transform& model, const char* name, eng::PrimitiveShape shape, Vec3 size,
                        eng::Color color) {
  auto& o = e.CreateObject(name, &model);
  o.GetTransform().SetLocalScale(size);
  auto* r = o.AddComponent<eng::MeshRenderer>();
  r->shape = shape;
  r->color = color;
  return *r;
}

}  // namespace

KitOutfit PlayerOutfit() { return {Hex(0x6E7B3A), Hex(0x4A5030), Hex(0xD9A77E), Hex(0x2E2A24), Hex(0xE0892B), true, false}; }
KitOutfit CompanionOutfit() { return {Hex(0x2F6FB3), Hex(0x26344A), Hex(0xC99470), Hex(0x22252B), Hex(0xE8E4D8), false, false}; }
KitOutfit EnemyOutfit() { return {Hex(0xA8322A), Hex(0x4A2A22), Hex(0xC68B63), Hex(0x201A17), Hex(0x2A2624), false, true}; }

KitGait GaitFor(float speed) {
  KitGait g;
  // At speed 3.5 the half stride is 0.375, the planted share 0.39 and the cycle 0.75 / 0.39, about
  // 1.92 units. From speed 5 upwards stride and share sit at their limits, so the cycle stays 3
  // units long and the legs simply turn over faster.
  speed = std::max(0.0f, speed);
  g.halfStride = std::clamp(0.2f + 0.05f * speed, 0.2f, 0.45f);
  g.stance = std::clamp(0.6f - 0.06f * speed, 0.3f, 0.6f);
  // A planted foot travels two half strides while the body moves on at `speed`.
  g.cycleLength = 2 * g.halfStride / g.stance;
  return g;
}

void KitBodyLook::OnCreate() {
  radius = 1.2f;
  centre = {0, 0.9f, 0};
  fullDistance = 70;
  cullDistance = 500;
}

void KitBodyLook::Build() {
  if (built_) return;
  // Set before the work, because the Apply at the end of this method returns at once while it is
  // false.
  built_ = true;
  auto& s = skeleton_;
  // Each Add takes the parent's index and the offset from that parent. A parent is therefore added
  // before its children, and the index returned by Add links the limbs.
  s.Add("Hips", -1, {0, kHipsHeight, 0});
  s.Add("Spine", kHips, {0, 0.1f, 0});
  s.Add("Chest", kSpine, {0, 0.2f, 0});
  s.Add("Neck", kChest, {0, 0.24f, 0});
  s.Add("Head", kNeck, {0, 0.1f, 0});
  // Left comes before right, as in BoneId; -x is the body's left and +z its front.
  for (float side : {-1.0f, 1.0f}) {
    const char* l = side < 0 ? "L" : "R";
    int upper = s.Add(std::string("UpperArm") + l, kChest, {0.2f * side, 0.2f, 0});
    int fore = s.Add(std::string("Forearm") + l, upper, {0, -kUpperArm, 0});
    s.Add(std::string("Hand") + l, fore, {0, -kForearm, 0});
  }
  for (float side : {-1.0f, 1.0f}) {
    const char* l = side < 0 ? "L" : "R";
    int thigh = s.Add(std::string("Thigh") + l, kHips, {0.1f * side, -0.04f, 0});
    int shin = s.Add(std::string("Shin") + l, thigh, {0, -kThigh, 0});
    s.Add(std::string("Foot") + l, shin, {0, -kShin, 0});
  }
  s.Add("Rifle", kChest, {0.12f, -0.05f, 0.3f});
  pose_.Reset(s.Count());

  eng::Engine& e = GetEngine();
  auto& model = e.CreateObject("Body", &GetTransform());
  model_ = &model.GetTransform();
  eng::Transform& m = model.GetTransform();
  const KitOutfit& o = outfit;
  using Shape = eng::PrimitiveShape;
  // The offset and rotation place a part relative to its bone, while the size becomes the part's
  // scale.
  auto add = [&](int bone, const char* name, Shape shape, Vec3 size, Vec3 at, eng::Color c, Quat q = Quat(1, 0, 0, 0)) {
    parts_.Add(bone, Part(e, m, name, shape, size, c).GetTransform(), at, q);
  };
  add(kHips, "Pelvis", Shape::Box, {0.34f, 0.2f, 0.22f}, {0, 0, 0}, o.trousers);
  add(kSpine, "Belly", Shape::Box, {0.36f, 0.24f, 0.22f}, {0, 0.1f, 0}, o.top);
  add(kChest, "Torso", Shape::Box, {0.46f, 0.3f, 0.26f}, {0, 0.11f, 0}, o.top);
  add(kNeck, "NeckPart", Shape::Box, {0.1f, 0.12f, 0.1f}, {0, 0.04f, 0}, o.skin);
  add(kHead, "HeadPart", Shape::Sphere, {0.23f, 0.26f, 0.24f}, {0, 0.12f, 0.01f}, o.skin);
  if (o.helmet) {
    add(kHead, "Helmet", Shape::Sphere, {0.28f, 0.18f, 0.29f}, {0, 0.2f, 0}, o.trousers);
  } else {
    add(kHead, "Hair", Shape::Sphere, {0.245f, 0.15f, 0.25f}, {0, 0.2f, -0.012f}, Hex(0x3A2A1E));
  }
  if (o.scarf) {
    add(kNeck, "Scarf", Shape::Box, {0.27f, 0.09f, 0.25f}, {0, 0.0f, 0}, o.accent);
    add(kChest, "ScarfTail", Shape::Box, {0.1f, 0.24f, 0.03f}, {0.07f, 0.12f, -0.145f}, o.accent, Pitch(8));
  } else {
    add(kChest, "Pack", Shape::Box, {0.3f, 0.3f, 0.14f}, {0, 0.08f, -0.18f}, Hex(0x3B3A2E));
  }
  for (int side = 0; side < 2; ++side) {
    int base = side == 0 ? kUpperArmL : kUpperArmR;
    // A limb bone's origin is its upper joint, so its box is centred half a length down.
    add(base, side ? "UpperArmR" : "UpperArmL", Shape::Box, {0.11f, kUpperArm, 0.11f}, {0, -kUpperArm / 2, 0}, o.top);
    add(base + 1, side ? "ForearmR" : "ForearmL", Shape::Box, {0.09f, kForearm, 0.09f}, {0, -kForearm / 2, 0}, o.top);
    add(base + 2, side ? "HandR" : "HandL", Shape::Box, {0.08f, 0.1f, 0.08f}, {0, -0.05f, 0}, o.skin);
    int leg = side == 0 ? kThighL : kThighR;
    add(leg, side ? "ThighR" : "ThighL", Shape::Box, {0.15f, kThigh, 0.16f}, {0, -kThigh / 2, 0}, o.trousers);
    add(leg + 1, side ? "ShinR" : "ShinL", Shape::Box, {0.12f, kShin, 0.13f}, {0, -kShin / 2, 0}, o.trousers);
    // The box is 0.08 high and centred 0.04 above the sole, so its underside lies exactly
    // kSoleBelowAnkle under the ankle. Apply puts a planted ankle at that same height, which sets
    // the sole on the ground.
    add(leg + 2, side ? "FootR" : "FootL", Shape::Box, {0.11f, 0.08f, 0.25f}, {0, 0.04f - kSoleBelowAnkle, 0.05f}, o.boots);
  }
  if (rifle) {
    eng::Color metal = Hex(0x26272A), wood = Hex(0x5C3A1E);
    add(kRifle, "RifleBody", Shape::Box, {0.05f, 0.1f, 0.46f}, {0, 0.03f, 0.12f}, metal);
    add(kRifle, "RifleBarrel", Shape::Box, {0.03f, 0.03f, 0.34f}, {0, 0.05f, 0.52f}, metal);
    add(kRifle, "RifleStock", Shape::Box, {0.045f, 0.11f, 0.24f}, {0, 0.0f, -0.22f}, wood);
    add(kRifle, "RifleMagazine", Shape::Box, {0.04f, 0.15f, 0.06f}, {0, -0.07f, 0.16f}, metal, Pitch(12));
    // Without a rifle no effect lines exist, and ShowShots finds their handles empty and skips
    // them.
    BuildEffects(m);
  }
  // Gives the new parts a standing pose at once; a time step of zero makes the blends jump to
  // their targets instead of easing.
  Apply({}, 0);
}

namespace {

eng::LineRenderer& Line(eng::Engine& e, eng::Transform& parent, const char* name) {
  auto& o = e.CreateObject(name, &parent);
  auto* line = o.AddComponent<eng::LineRenderer>();
  // World space keeps a tracer or puff where it happened while the body moves on. Zero points draw
  // nothing until a shot fills the line.
  line->useWorldSpace = true;
  line->SetPositionCount(0);
  return *line;
}

eng::Color ImpactColor(KitBodyLook::Impact kind, bool bits) {
  switch (kind) {
    case KitBodyLook::Impact::Dust: return {0.66f, 0.56f, 0.42f, 1};
    // For splinters and sparks the flying bits differ in colour from the cloud; dust and blood use
    // one colour for both.
    case KitBodyLook::Impact::Splinters: return bits ? eng::Color{0.42f, 0.27f, 0.13f, 1} : eng::Color{0.7f, 0.6f, 0.45f, 1};
    case KitBodyLook::Impact::Sparks: return bits ? eng::Color{1, 0.86f, 0.42f, 1} : eng::Color{0.62f, 0.62f, 0.6f, 1};
    case KitBodyLook::Impact::Blood: return {0.55f, 0.08f, 0.06f, 1};
  }
  return eng::Color::White();
}

eng::Color Fade(eng::Color c, float alpha) { return {c.r, c.g, c.b, c.a * std::clamp(alpha, 0.0f, 1.0f)}; }

// A fixed scatter for an impact's bits, from the shot's own number (never the game's random
// generator, which the window must not disturb).
Vec3 Scatter(uint32_t seed, int i) {
  // The same seed and index give the same direction on every call, so a bit keeps its course from
  // one pose to the next although nothing is stored for it.
  uint32_t h = seed ^ (0x9E3779B9u * static_cast<uint32_t>(i + 1));
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  // Maps a byte onto -1 to 1: 0 gives -1 and 255 gives 1.
  auto unit = [&](int shift) { return ((h >> shift) & 255) / 127.5f - 1; };
  return {unit(0), unit(8), unit(16)};
}

}  // namespace

void KitBodyLook::BuildEffects(eng::Transform& model) {
  eng::Engine& e = GetEngine();
  flash_ = &Line(e, model, "MuzzleFlash");
  tracer_ = &Line(e, model, "Tracer");
  for (Puff& p : puffs_) {
    p.cloud = &Line(e, model, "ImpactPuff");
    for (auto& bit : p.bits) bit = &Line(e, model, "ImpactBit");
  }
}

KitBodyLook::Impact KitBodyLook::ImpactOf(const eng::SceneObject* hit) {
  // A hit whose object is null counts as ground too. The tests run from specific to general: a
  // character or a vehicle is settled before names are looked at.
  if (!hit || hit->GetComponent<eng::TerrainCollider>()) return Impact::Dust;
  if (hit->GetComponentInParent<KitCharacter>()) return Impact::Blood;
  if (hit->Layer() == kLayerVehicle) return Impact::Sparks;
  // Names are searched up the hierarchy, so a collider called "Part" under "OakTree" still gives
  // splinters.
  for (const eng::Transform* t = &hit->GetTransform(); t; t = t->Parent()) {
    std::string name = t->Object().Name();
    // tolower is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* wood : {"tree", "trunk", "wood", "log", "fence", "crate", "plank"})
      if (name.find(wood) != std::string::npos) return Impact::Splinters;
  }
  return Impact::Sparks;  // stone, concrete, metal
}

eng::Vec3 KitBodyLook::Muzzle() const {
  // Before the first pose there are no bones, so the object's own position stands in.
  if (bones_.size() <= kRifle) return GetTransform().Position();
  // The barrel is centred at z 0.52 and is 0.34 long, so it ends at 0.69; the muzzle point lies
  // just beyond.
  return GetTransform().TransformPoint(bones_[kRifle].Apply({0, 0.05f, 0.7f}));
}

bool KitBodyLook::Urgent(uint64_t frame) const {
  const KitWeapon* w = weapon_.Get();
  // A shot is new only in the frame it was traced, and only until ShowShots has noted it. After
  // that fxUntil_ keeps the answer true for half a second, longer than the 0.45 s life of a puff.
  bool newShot = w && w->LastTrace().frame == frame && frame != lastTraceFrame_;
  return newShot || GetEngine().Time() < fxUntil_;
}

void KitBodyLook::ShowShots(const eng::PoseContext& c) {
  const KitWeapon* w = weapon_.Get();
  double now = c.time;
  if (w && w->LastTrace().frame != 0 && w->LastTrace().frame != lastTraceFrame_) {
    const KitWeapon::Trace& t = w->LastTrace();
    // Noted even when the round is too old to show, so it is not examined again. A shot from frame
    // 100 is still shown at frame 107 but not at 108.
    lastTraceFrame_ = t.frame;
    // A round from long ago (the body was not posed since) is not shown late.
    if (c.frame - t.frame < 8) {
      fxShot_ = now;
      // The start is stored, so the tracer stays on the line of fire while the rifle moves away.
      fxFrom_ = Muzzle();
      fxTo_ = t.to;
      fxUntil_ = now + 0.5;
      if (t.hit) {
        Puff& p = puffs_[nextPuff_];
        // Two puffs take turns, so a third hit within their lifetime replaces the older one.
        nextPuff_ = (nextPuff_ + 1) % 2;
        p.born = now;
        p.at = t.to;
        // A trace without a usable normal throws its puff straight up.
        p.normal = glm::length(t.normal) > 1e-4f ? glm::normalize(t.normal) : Vec3(0, 1, 0);
        p.kind = ImpactOf(t.hitObject.Get());
        // Fixed once at the hit; every later pose derives the bits' directions from it.
        p.seed = static_cast<uint32_t>(t.frame) * 2654435761u + static_cast<uint32_t>(w->shots);
      }
    }
  }
  float age = static_cast<float>(now - fxShot_);
  if (eng::LineRenderer* f = flash_.Get()) {
    if (age < 0.05f) {
      Vec3 muzzle = Muzzle();
      Vec3 forward = GetTransform().TransformDirection(bones_[kRifle].rotation * Vec3(0, 0, 1));
      f->SetPositions({muzzle, muzzle + forward * 0.22f, muzzle + forward * 0.5f});
      f->startWidth = 0.34f;
      f->endWidth = 0.04f;
      f->startColor = {1, 0.9f, 0.45f, 1};
      f->endColor = {1, 0.5f, 0.08f, 0.7f};
    } else {
      f->SetPositionCount(0);
    }
  }
  if (eng::LineRenderer* tr = tracer_.Get()) {
    if (age < 0.08f) {
      // The streak's tail runs after its head: whole in the frame it is fired.
      Vec3 tail = glm::mix(fxFrom_, fxTo_, std::clamp(age / 0.08f, 0.0f, 1.0f) * 0.7f);
      // The far end stays at the impact while the near end catches up: at 0.04 s the tail is 35%
      // of the way along.
      tr->SetPositions({tail, fxTo_});
      tr->startWidth = 0.035f;
      tr->endWidth = 0.05f;
      tr->startColor = {1, 0.85f, 0.5f, 0.35f};
      tr->endColor = {1, 0.95f, 0.7f, 0.95f};
    } else {
      tr->SetPositionCount(0);
    }
  }
  for (Puff& p : puffs_) {
    // Age as a share of the puff's 0.45 s life. Halfway, the cloud reaches 0.395 along the normal
    // and 0.125 upwards, at half its first opacity.
    float a = static_cast<float>(now - p.born) / 0.45f;
    bool alive = a >= 0 && a < 1;
    if (eng::LineRenderer* cloud = p.cloud.Get()) {
      if (alive) {
        cloud->SetPositions({p.at, p.at + p.normal * (0.12f + 0.55f * a) + Vec3(0, 0.25f * a, 0)});
        cloud->startWidth = 0.2f + 0.5f * a;
        cloud->endWidth = 0.12f + 0.7f * a;
        eng::Color col = ImpactColor(p.kind, false);
        cloud->startColor = Fade(col, 0.85f * (1 - a));
        cloud->endColor = Fade(col, 0.5f * (1 - a));
      } else {
        cloud->SetPositionCount(0);
      }
    }
    // The bits live for the first 60% of the puff, 0.27 s, and dust throws none.
    bool flying = alive && a < 0.6f && p.kind != Impact::Dust;
    for (int i = 0; i < 3; ++i) {
      eng::LineRenderer* bit = p.bits[i].Get();
      if (!bit) continue;
      if (!flying) {
        bit->SetPositionCount(0);
        continue;
      }
      // The surface normal leads and the scatter turns each bit aside from it, with a slight
      // upward bias.
      Vec3 dir = glm::normalize(p.normal + Scatter(p.seed, i) * 0.9f + Vec3(0, 0.2f, 0));
      float travel = 0.05f + 1.6f * a;
      // The squared term acts as gravity: at half life a bit has flown 0.85 outwards and dropped
      // 0.375.
      Vec3 head = p.at + dir * travel + Vec3(0, -1.5f * a * a, 0);
      bit->SetPositions({head - dir * 0.14f, head});
      bit->startWidth = bit->endWidth = p.kind == Impact::Sparks ? 0.025f : 0.035f;
      eng::Color col = ImpactColor(p.kind, true);
      bit->startColor = Fade(col, 0.3f);
      // Reaches zero just as the flight ends at 0.6, so the bits do not vanish abruptly.
      bit->endColor = Fade(col, 1 - a / 0.6f);
    }
  }
}

eng::BoneTransform KitBodyLook::BoneInModel(int bone) const {
  // A bad index, or a call before the first pose, gives a default transform.
  if (bone < 0 || static_cast<size_t>(bone) >= bones_.size()) return {};
  return bones_[static_cast<size_t>(bone)];
}

// Besides copying flags, this turns events into ages. Each call compares health, shot count and
// the reload and death flags with the last reading, keeps the moment of change in a member and
// returns the time since. It is therefore meant to run once per pose.
KitBodyState KitBodyLook::Read(double now, float dt) {
  KitBodyState s;
  // The look sits on the character's object or on a child of it.
  auto* character = GetComponentInParent<KitCharacter>();
  eng::SceneObject& o = character ? character->Object() : Object();
  eng::Transform& t = GetTransform();
  auto* motor = o.GetComponent<KitMotor>();
  auto* ai = o.GetComponent<KitAIMotor>();
  Vec3 velocity(0);
  if (motor) {
    if (auto* body = o.GetComponent<eng::Rigidbody>()) velocity = body->Velocity();
    s.crouching = motor->isCrouching;
    s.freefall = motor->isFreefall;
    s.parachute = motor->isParachute;
    s.grounded = motor->isGrounded;
    if (auto* anim = o.GetComponent<eng::Animator>()) {
      eng::AnimatorStateInfo state = anim->GetCurrentAnimatorStateInfo();
      // The animator's flag replaces the motor's for the ground, whereas for freefall and
      // parachute the animator can only add to what the motor says.
      s.grounded = anim->GetBool("IsGrounded");
      if (state.IsName("Freefall")) s.freefall = true;
      if (anim->GetInteger("ActionState") == 1 || state.IsName("OpenParachute") || state.IsName("Parachute"))
        s.parachute = true;
      // Normalized time times length gives seconds: halfway through a 0.6 s state is 0.3.
      if (state.IsName("OpenParachute")) s.sinceCanopy = state.normalizedTime * state.length;
      // The stick's direction, in the body's own space, while it is pushed.
      Vec3 stick(anim->GetFloat("InputHorizontal"), 0, anim->GetFloat("InputVertical"));
      if (glm::length(stick) > 0.2f) s.move = glm::normalize(stick);
    }
    if (auto* input = o.GetComponent<KitShooterInput>()) s.aiming = input->aimHeld || input->scopeHeld;
  } else if (ai) {
    velocity = ai->Velocity();
    if (auto* mind = o.GetComponent<KitAIController>()) s.aiming = mind->state == KitAIController::State::Attack;
  }
  // Taken into the body's own space, so walking sideways or backwards moves the feet that way
  // while the body keeps its facing. Vertical speed is dropped, since it should not drive the
  // legs.
  Vec3 local = t.InverseTransformDirection(velocity);
  local.y = 0;
  s.speed = glm::length(local);
  // An AI's direction comes from its velocity alone. With a motor the stick's direction stands
  // until the body moves faster than 0.3, and from there the real motion wins.
  if (!motor && s.speed > 0.05f) s.move = local / s.speed;
  if (motor && s.speed > 0.3f) s.move = local / s.speed;
  if (s.parachute) {
    // Remembers when the canopy was first seen; -1 means none, so a later jump starts a new count.
    // That clock is used when the time read above exceeds 90.
    if (canopyTime_ < 0) canopyTime_ = now;
    if (s.sinceCanopy > 90) s.sinceCanopy = static_cast<float>(now - canopyTime_);
  } else {
    canopyTime_ = -1;
  }

  if (character) {
    // A negative last health means no reading yet, so the first pose shows no flinch. The small
    // margin ignores rounding, and healing does not count as a hit.
    if (lastHealth_ >= 0 && character->currentHealth < lastHealth_ - 1e-4f) hitTime_ = now;
    lastHealth_ = character->currentHealth;
    s.dead = character->isDead;
  }
  if (s.dead) {
    if (deathTime_ < 0) deathTime_ = now;
    s.sinceDeath = static_cast<float>(now - deathTime_);
  } else {
    deathTime_ = -1;
  }
  s.sinceHit = static_cast<float>(now - hitTime_);

  KitWeapon* weapon = weapon_.Get();
  // Looked up again whenever the handle is empty, first on the character's object and then among
  // its children.
  if (!weapon) {
    weapon = o.GetComponent<KitWeapon>();
    if (!weapon) weapon = o.GetComponentInChildren<KitWeapon>(true);
    weapon_ = weapon;
  }
  if (weapon) {
    // The first reading only records the count; otherwise a weapon that had already fired would
    // seem to fire now.
    if (lastShots_ >= 0 && weapon->shots != lastShots_) shotTime_ = now;
    lastShots_ = weapon->shots;
    s.reloading = weapon->reloading;
    // Apply divides by this, so a reload time of zero must not get through.
    s.reloadLength = std::max(0.1f, weapon->Data().reloadTime);
    if (s.reloading && reloadStart_ < 0) reloadStart_ = now;
    if (!s.reloading) reloadStart_ = -1;
    s.sinceReload = reloadStart_ < 0 ? 0 : static_cast<float>(now - reloadStart_);
  }
  s.sinceShot = static_cast<float>(now - shotTime_);
  (void)dt;
  return s;
}

void KitBodyLook::Pose(const eng::PoseContext& context) {
  Build();
  // After a long gap without posing, the blends and the stride advance by at most a quarter
  // second.
  float dt = std::min(context.delta, 0.25f);
  Apply(Read(context.time, dt), dt);
  // Must follow Apply, because the flash and the tracer start at the muzzle of the pose just made,
  // and Read has by then found the weapon.
  ShowShots(context);
}

void KitBodyLook::SolveArm(int upper, int fore, int hand, Vec3 target, Vec3 pole) {
  // Needs bones_ already placed for this pose, at least the chest and the shoulder. Works in model
  // space and ends by writing local rotations to pose_, so the arm itself moves only at the next
  // ModelSpace call.
  const eng::BoneTransform& chest = bones_[kChest];
  Vec3 shoulder = bones_[static_cast<size_t>(upper)].position;
  Vec3 elbow = MiddleJoint(shoulder, target, kUpperArm, kForearm, pole);
  // Limbs hang along -y at rest. The chest's rotation is turned by the shortest way until its down
  // axis points at the elbow, which adds no needless twist.
  Quat upperModel = FromTo(chest.rotation * kDown, glm::normalize(elbow - shoulder)) * chest.rotation;
  Vec3 foreDir = target - elbow;
  foreDir = glm::length(foreDir) > 1e-5f ? glm::normalize(foreDir) : upperModel * kDown;
  Quat foreModel = FromTo(upperModel * kDown, foreDir) * upperModel;
  // A local rotation is the parent's inverse times the model rotation; the forearm's parent is the
  // upper arm as just solved, not as it stands in bones_.
  pose_.rotations[static_cast<size_t>(upper)] = glm::inverse(chest.rotation) * upperModel;
  pose_.rotations[static_cast<size_t>(fore)] = glm::inverse(upperModel) * foreModel;
  pose_.rotations[static_cast<size_t>(hand)] = Quat(1, 0, 0, 0);
}

void KitBodyLook::SolveLeg(int thigh, int shin, int foot, Vec3 ankle, float footPitch) {
  const eng::BoneTransform& hips = bones_[kHips];
  Vec3 hip = bones_[static_cast<size_t>(thigh)].position;
  // The hips' forward direction is the pole, so knees bend to the front. Otherwise the leg is
  // solved as the arm is, with the hips as the parent.
  Vec3 knee = MiddleJoint(hip, ankle, kThigh, kShin, hips.rotation * Vec3(0, 0, 1));
  Quat thighModel = FromTo(hips.rotation * kDown, glm::normalize(knee - hip)) * hips.rotation;
  Vec3 shinDir = ankle - knee;
  shinDir = glm::length(shinDir) > 1e-5f ? glm::normalize(shinDir) : thighModel * kDown;
  Quat shinModel = FromTo(thighModel * kDown, shinDir) * thighModel;
  pose_.rotations[static_cast<size_t>(thigh)] = glm::inverse(hips.rotation) * thighModel;
  pose_.rotations[static_cast<size_t>(shin)] = glm::inverse(thighModel) * shinModel;
  // The foot stays level (turned with the hips' heading only), pitched as asked.
  Vec3 heading = hips.rotation * Vec3(0, 0, 1);
  heading.y = 0;
  Quat flat = glm::length(heading) > 1e-4f ? FromTo({0, 0, 1}, glm::normalize(heading)) : Quat(1, 0, 0, 0);
  // Multiplying by the shin's inverse cancels the whole leg's tilt, so the sole stays flat however
  // the knee bends.
  pose_.rotations[static_cast<size_t>(foot)] = glm::inverse(shinModel) * (flat * Pitch(footPitch));
}

void KitBodyLook::Apply(const KitBodyState& s, float dt) {
  if (!built_) return;
  pose_.Reset(skeleton_.Count());
  double time = GetEngine().Time();
  bool onFeet = !s.dead && !s.freefall && !s.parachute;

  // Blends that ease the body from one way of moving into the next.
  auto ease = [&](float& v, float target, float rate) { v = dt > 0 ? Approach(v, target, rate, dt) : target; };
  // The walk is at full strength from speed 1.2; at 0.6 the target is half, which shortens the
  // steps instead of switching them off.
  ease(walkBlend_, onFeet && s.grounded ? std::clamp(s.speed / 1.2f, 0.0f, 1.0f) : 0.0f, 8);
  ease(crouchBlend_, onFeet && s.crouching ? 1.0f : 0.0f, 10);
  ease(airBlend_, onFeet && !s.grounded ? 1.0f : 0.0f, 10);
  KitGait gait = GaitFor(s.speed);
  // Advances by distance, not time: 0.35 units at speed 3.5 is 0.18 of a 1.92 cycle. This keeps
  // the planted foot from sliding over the ground.
  if (onFeet && s.grounded && s.speed > 0.02f) phase_ += s.speed * dt / gait.cycleLength;
  phase_ -= std::floor(phase_);

  Vec3 move = glm::length(s.move) > 1e-4f ? glm::normalize(Vec3(s.move.x, 0, s.move.z)) : Vec3(0, 0, 1);
  Quat hipsRot(1, 0, 0, 0), spineRot(1, 0, 0, 0), chestRot(1, 0, 0, 0), headRot(1, 0, 0, 0);
  Vec3 hipsOffset(0);
  // Full at the moment of a hit and gone 0.3 s later.
  float flinch = std::max(0.0f, 1 - s.sinceHit / 0.3f);

  // Where each ankle goes on the feet: planted ones slide back under the body at its speed,
  // swinging ones lift and come forward.
  Vec3 ankles[2];
  bool planted[2] = {true, true};
  float footPitch[2] = {0, 0};
  float lift = 0.1f + 0.03f * std::min(s.speed, 6.0f);
  for (int side = 0; side < 2; ++side) {
    float sign = side == 0 ? -1.0f : 1.0f;
    // The right foot runs half a cycle behind the left.
    float p = phase_ + (side == 0 ? 0.0f : 0.5f);
    p -= std::floor(p);
    float along, up = 0;
    if (p < gait.stance) {
      // During stance the foot goes from a half stride ahead to a half stride behind, in a
      // straight line to match the body's steady motion. At speed 3.5 that is 0.375 at phase 0, 0
      // at 0.195 and -0.375 at 0.39.
      along = gait.halfStride * (1 - 2 * p / gait.stance);
    } else {
      float t = (p - gait.stance) / (1 - gait.stance);
      // The swing starts where the stance ended and finishes where the next one begins, so the
      // foot never jumps. The sine lifts it most at mid-swing and is zero at both ends.
      along = -gait.halfStride + 2 * gait.halfStride * Smooth(t);
      up = lift * std::sin(kPi * t);
      planted[side] = false;
      // A negative pitch raises the toes, by up to 20 degrees at mid-swing.
      footPitch[side] = -20 * std::sin(kPi * t);
    }
    along *= walkBlend_;
    up *= walkBlend_;
    // Almost standing still, both feet carry weight whatever phase the stride stopped in.
    if (walkBlend_ < 0.05f) planted[side] = true;
    Vec3 rest(sign * (0.11f + 0.06f * crouchBlend_), 0, side == 0 ? 0.04f : -0.02f);
    ankles[side] = rest + move * along + Vec3(0, kSoleBelowAnkle + up, 0);
  }

  if (onFeet) {
    // Running sinks the hips by up to 0.12 and a full crouch by 0.36, from 0.92 to 0.56.
    float hipsY = kHipsHeight - 0.02f * std::min(s.speed, 6.0f) * walkBlend_ - 0.36f * crouchBlend_;
    // Low enough that every planted foot reaches the ground.
    for (int side = 0; side < 2; ++side) {
      if (!planted[side]) continue;
      Vec3 joint(ankles[side].x, 0, 0);
      Vec3 flat = ankles[side] - joint;
      flat.y = 0;
      float reach = kThigh + kShin - 0.01f;
      float horizontal = std::min(glm::length(flat), reach * 0.95f);
      // Pythagoras on the straight leg: with reach 0.81 and the foot 0.415 ahead, the thigh joint
      // may be 0.696 above the ankle, and the hips 0.04 more. The cap on the horizontal part keeps
      // the root's argument positive.
      hipsY = std::min(hipsY, ankles[side].y + 0.04f + std::sqrt(reach * reach - horizontal * horizontal));
    }
    // Jumping: the feet tuck up under the body.
    for (int side = 0; side < 2; ++side) {
      Vec3 tucked(side == 0 ? -0.13f : 0.13f, kHipsHeight - 0.55f, side == 0 ? 0.12f : -0.05f);
      ankles[side] = glm::mix(ankles[side], tucked, airBlend_);
    }
    hipsY = glm::mix(hipsY, kHipsHeight, airBlend_);
    hipsOffset = {0, hipsY - kHipsHeight, -0.12f * crouchBlend_};
    float sway = std::sin(2 * kPi * phase_) * walkBlend_;
    // Pelvis and chest turn against each other once per stride, as in a natural walk.
    hipsRot = Yaw(6 * sway);
    // The spine leans forward with speed, up to 15 degrees, and 25 more in a crouch, while a hit
    // knocks it back. The head's opposite pitch keeps the gaze near level.
    spineRot = Pitch(2.5f * std::min(s.speed, 6.0f) * walkBlend_ + 25 * crouchBlend_ - 12 * flinch);
    chestRot = Yaw(-8 * sway);
    headRot = Pitch(-2.5f * std::min(s.speed, 6.0f) * walkBlend_ - 20 * crouchBlend_ + 6 * flinch);
  } else if (s.freefall) {
    // Face down, arms and legs spread, a little flutter.
    float flutter = std::sin(static_cast<float>(time) * 9) * 3;
    hipsRot = Pitch(78 + flutter);
    hipsOffset = {0, 0.05f, 0};
    headRot = Pitch(-45);
  } else if (s.parachute) {
    float sway = std::sin(static_cast<float>(time) * 1.7f);
    hipsRot = Roll(3 * sway) * Pitch(-4);
    headRot = Pitch(8);
  } else {
    // Dead: falls backwards over 0.8 s and lies still.
    float t = Smooth(s.sinceDeath / 0.8f);
    hipsRot = Pitch(-86 * t);
    // Ends with the hips 0.16 above the ground and 0.75 behind where the character stood.
    hipsOffset = {0, (0.16f - kHipsHeight) * t, -0.75f * t};
    headRot = Pitch(10 * t);
  }
  pose_.rotations[kHips] = hipsRot;
  pose_.rotations[kSpine] = spineRot;
  pose_.rotations[kChest] = chestRot;
  pose_.rotations[kHead] = headRot;
  pose_.rootOffset = hipsOffset;

  // The rifle: ready low, shouldered when aiming or firing, kicked by each shot, tilted for
  // a reload, on the back in the air.
  float recoil = std::max(0.0f, 1 - s.sinceShot / 0.12f);
  // The rifle stays shouldered for 0.8 s after a shot, so single shots do not make it bob up and
  // down.
  float shouldered = s.aiming || s.sinceShot < 0.8f ? 1.0f : 0.0f;
  Vec3 rifleAt = glm::mix(Vec3(0.13f, -0.1f, 0.3f), Vec3(0.12f, 0.1f, 0.22f), shouldered);
  Quat rifleRot = glm::slerp(Pitch(22) * Yaw(-12), Yaw(-4), shouldered);
  rifleAt.z -= 0.06f * recoil;
  // The kick fades within 0.12 s: a negative pitch lifts the muzzle while the line above pushes
  // the rifle back.
  rifleRot = rifleRot * Pitch(-9 * recoil);
  float reload = s.reloading ? std::clamp(s.sinceReload / s.reloadLength, 0.0f, 1.0f) : 0.0f;
  // Zero at the start and the end of the reload and greatest halfway, so the rifle tips over and
  // returns by itself. A 2 s reload is fully tilted at 1 s.
  float reloadTilt = s.reloading ? std::sin(kPi * reload) : 0.0f;
  rifleRot = rifleRot * Roll(-35 * reloadTilt);
  if (!onFeet) {
    rifleAt = {0.0f, 0.05f, -0.2f};
    rifleRot = Roll(40) * Pitch(-90);
  }
  pose_.rotations[kRifle] = rifleRot;
  // A first pass places the trunk and the limb roots; the rifle grips and the limb solvers below
  // start from those positions.
  eng::ModelSpace(skeleton_, pose_, bones_);
  // The rifle's bone moves with the pose: place it by hand from the chest.
  bones_[kRifle].position = bones_[kChest].Apply(rifleAt);
  bones_[kRifle].rotation = bones_[kChest].rotation * rifleRot;

  if (onFeet) {
    const eng::BoneTransform& r = bones_[kRifle];
    // The hands are aimed at points on the rifle, so they follow its aim, recoil and tilt without
    // poses of their own.
    Vec3 gripR = r.Apply({0, -0.04f, -0.02f});
    Vec3 gripL = r.Apply({0, -0.03f, 0.3f});
    // Reloading: the left hand goes down to the magazine and back.
    if (s.reloading) gripL = glm::mix(gripL, r.Apply({0, -0.2f, 0.14f}) + Vec3(0, -0.1f, 0), reloadTilt);
    // Elbows are drawn outwards and down from the chest.
    Vec3 out = bones_[kChest].rotation * Vec3(1, 0, 0), down = bones_[kChest].rotation * kDown;
    SolveArm(kUpperArmR, kForearmR, kHandR, gripR, out + down);
    SolveArm(kUpperArmL, kForearmL, kHandL, gripL, -out + down);
    SolveLeg(kThighL, kShinL, kFootL, ankles[0], footPitch[0]);
    SolveLeg(kThighR, kShinR, kFootR, ankles[1], footPitch[1]);
  } else if (s.freefall) {
    for (int side = 0; side < 2; ++side) {
      float sign = side == 0 ? -1.0f : 1.0f;
      int upper = side == 0 ? kUpperArmL : kUpperArmR, thigh = side == 0 ? kThighL : kThighR;
      // Arms out and bent towards the head; legs apart, knees bent.
      pose_.rotations[static_cast<size_t>(upper)] = FromTo(kDown, glm::normalize(Vec3(sign * 0.95f, 0.3f, 0)));
      pose_.rotations[static_cast<size_t>(upper + 1)] = Roll(sign * 80);
      pose_.rotations[static_cast<size_t>(thigh)] = Roll(sign * 22) * Pitch(-10);
      pose_.rotations[static_cast<size_t>(thigh + 1)] = Pitch(50);
    }
  } else if (s.parachute) {
    // Hands up on the risers, legs hanging a little forward.
    float sway = std::sin(static_cast<float>(time) * 1.7f + 0.5f);
    // With the hands overhead the elbows are drawn outwards and to the back instead.
    Vec3 out = bones_[kChest].rotation * Vec3(1, 0, 0), back = bones_[kChest].rotation * Vec3(0, 0, -1);
    SolveArm(kUpperArmL, kForearmL, kHandL, bones_[kChest].Apply({-0.24f, 0.62f, 0.06f}), -out + back);
    SolveArm(kUpperArmR, kForearmR, kHandR, bones_[kChest].Apply({0.24f, 0.62f, 0.06f}), out + back);
    for (int side = 0; side < 2; ++side) {
      float sign = side == 0 ? -1.0f : 1.0f;
      int thigh = side == 0 ? kThighL : kThighR;
      // A negative pitch brings the hanging leg forward, and the side's sign makes the two swing
      // in opposite directions.
      pose_.rotations[static_cast<size_t>(thigh)] = Pitch(-14 + 5 * sway * sign);
      pose_.rotations[static_cast<size_t>(thigh + 1)] = Pitch(18);
    }
  } else {
    // The same curve as the hips' fall, so the limbs spread as the body goes down and rest when it
    // does.
    float t = Smooth(s.sinceDeath / 0.8f);
    for (int side = 0; side < 2; ++side) {
      float sign = side == 0 ? -1.0f : 1.0f;
      int upper = side == 0 ? kUpperArmL : kUpperArmR, thigh = side == 0 ? kThighL : kThighR;
      pose_.rotations[static_cast<size_t>(upper)] = Roll(sign * 70 * t);
      pose_.rotations[static_cast<size_t>(thigh)] = Roll(sign * 10 * t);
      pose_.rotations[static_cast<size_t>(thigh + 2)] = Pitch(60 * t);
    }
  }
  // The limbs' rotations are set: place every bone again, the rifle as before.
  eng::ModelSpace(skeleton_, pose_, bones_);
  bones_[kRifle].position = bones_[kChest].Apply(rifleAt);
  bones_[kRifle].rotation = bones_[kChest].rotation * rifleRot;
  parts_.Place(bones_);
}

}  // namespace kit
