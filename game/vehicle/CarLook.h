#pragma once
// A car as the window shows it, beyond its parts: the body (the "Shell" pivot's children)
// leans a little out of turns, and the wheels throw dust behind them on the ground at speed.
// The wheels themselves are placed, spun and steered from their colliders by the vehicle
// controller. Built and posed only in a window.
#include <vector>

#include "engine/handle.h"
#include "engine/modules/physics.h"
#include "engine/modules/skeleton.h"

class CarLook : public eng::Poser {
 public:
  eng::Ref<eng::Transform> shell;  // leans with the turn
  float maxLeanDegrees = 5;
  float dustSpeed = 4;             // units a second from which the wheels raise dust
  float dustInterval = 0.07f;      // seconds between puffs of each wheel
  static constexpr float kDustLife = 0.9f;

  void OnCreate() override;
  void Pose(const eng::PoseContext& context) override;
  float Lean() const { return lean_; }
  // Puffs of dust alive at that game time.
  int DustAlive(double time) const;

 private:
  struct Dust {
    eng::Ref<eng::LineRenderer> line;
    double born = -99;
    eng::Vec3 at{0};
  };
  std::vector<Dust> dust_;
  std::vector<eng::Ref<eng::WheelCollider>> wheels_;
  size_t next_ = 0;
  double lastPuff_ = -99;
  float lean_ = 0;
  bool built_ = false;
};
