#pragma once
// A character's body as the window shows it: one low-poly human (about 1.8 m, feet at the
// object's origin, facing +z) of rigid parts on a skeleton, in the clothes of its side, with
// its rifle in its hands. Each drawn frame it reads what the character does (the motor's
// flags and speed, the animator's state and parameters, the AI's state, the weapon's shots
// and reloads, health lost) and poses the skeleton: idle, walk, run and sprint cycles whose
// stride follows the speed so the planted foot does not slide, crouch, jump, free fall,
// hanging under the canopy, aiming, recoil, reload, hit flinch, and death (falls over
// 0.8 s, then lies still).
//
// Nothing of it exists headless: the model is built by the first pose, which only a window
// asks for (engine/modules/skeleton.h).
#include <vector>

#include "KitWeapon.h"
#include "engine/handle.h"
#include "engine/modules/skeleton.h"

namespace kit {

struct KitOutfit {
  eng::Color top, trousers, skin, boots, accent;
  bool scarf = false;   // the accent as a scarf (else as a helmet band)
  bool helmet = false;  // a helmet in the trousers' colour
};
KitOutfit PlayerOutfit();     // olive with an orange scarf
KitOutfit CompanionOutfit();  // blue
KitOutfit EnemyOutfit();      // red-brown with a dark helmet

// What the body does this frame.
struct KitBodyState {
  float speed = 0;           // horizontal, units a second
  eng::Vec3 move{0, 0, 1};   // the direction of travel in the body's own space (flat)
  bool grounded = true;
  bool crouching = false;
  bool freefall = false;
  bool parachute = false;
  bool aiming = false;
  bool reloading = false;
  bool dead = false;
  float sinceShot = 99;      // game seconds since the last shot
  float sinceHit = 99;       // since health was last lost
  float sinceDeath = 0;
  float sinceCanopy = 99;    // since the canopy began to open
  float reloadLength = 2;
  float sinceReload = 0;
};

// The walking cycle at a speed: the distance of one whole cycle (two steps) and the share of
// it each foot is planted.
struct KitGait {
  float cycleLength = 1;
  float stance = 0.5f;
  float halfStride = 0.25f;  // how far ahead of and behind the hip a planted foot travels
};
KitGait GaitFor(float speed);

class KitBodyLook : public eng::Poser {
 public:
  KitOutfit outfit = PlayerOutfit();
  bool rifle = true;

  // What a round's impact throws up, from what it hit.
  enum class Impact { Dust, Splinters, Sparks, Blood };
  static Impact ImpactOf(const eng::SceneObject* hit);

  // Bone names: "Hips", "Spine", "Chest", "Neck", "Head", "UpperArmL", "ForearmL", "HandL",
  // (R alike), "ThighL", "ShinL", "FootL" (R alike), "Rifle".
  static constexpr float kSoleBelowAnkle = 0.06f;

  void Pose(const eng::PoseContext& context) override;
  bool Urgent(uint64_t frame) const override;
  // Builds the model now if it is not there (the first pose does it).
  void Build();
  bool Built() const { return built_; }
  // Reads the character this frame (`dt` game seconds since the last read).
  KitBodyState Read(double now, float dt);
  // Poses the skeleton from a state and places the parts.
  void Apply(const KitBodyState& state, float dt);

  const eng::Skeleton& GetSkeleton() const { return skeleton_; }
  // The bone's place in the model's space from the last pose.
  eng::BoneTransform BoneInModel(int bone) const;
  float CyclePhase() const { return phase_; }
  // Sets the cycle's phase (0..1), for tools and tests that pose a given moment.
  void SetCyclePhase(float phase) { phase_ = phase; }

  void OnCreate() override;

  // The shot effects' lines (for tests): muzzle flash, tracer, and the impact puffs' clouds.
  const eng::LineRenderer* Flash() const { return flash_.Get(); }
  const eng::LineRenderer* Tracer() const { return tracer_.Get(); }
  eng::Vec3 Muzzle() const;

 private:
  struct Puff {
    eng::Ref<eng::LineRenderer> cloud;
    eng::Ref<eng::LineRenderer> bits[3];
    double born = -99;
    eng::Vec3 at{0}, normal{0, 1, 0};
    Impact kind = Impact::Dust;
    uint32_t seed = 0;
  };
  void BuildEffects(eng::Transform& model);
  void ShowShots(const eng::PoseContext& context);

  void SolveArm(int upper, int fore, int hand, eng::Vec3 target, eng::Vec3 pole);
  void SolveLeg(int thigh, int shin, int foot, eng::Vec3 ankle, float footPitch);

  eng::Skeleton skeleton_;
  eng::SkeletonPose pose_;
  std::vector<eng::BoneTransform> bones_;
  eng::RigidParts parts_;
  eng::Ref<eng::Transform> model_;
  eng::Ref<KitWeapon> weapon_;
  bool built_ = false;
  float phase_ = 0;
  float walkBlend_ = 0;
  float crouchBlend_ = 0;
  float airBlend_ = 0;
  float lastHealth_ = -1;
  double hitTime_ = -99, deathTime_ = -1, canopyTime_ = -1, reloadStart_ = -1;
  int lastShots_ = -1;
  uint64_t lastTraceFrame_ = 0;
  eng::Ref<eng::LineRenderer> flash_, tracer_;
  Puff puffs_[2];
  int nextPuff_ = 0;
  double fxShot_ = -99, fxUntil_ = -99;
  eng::Vec3 fxFrom_{0}, fxTo_{0};
  double shotTime_ = -99;
};

}  // namespace kit
