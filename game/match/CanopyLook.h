#pragma once
// The canopy as the window shows it: a curved wing of cells that unfolds over 0.6 s from a
// bundle above the harness (folded, billowing, taut), cords from its cells down to the
// character's hands, and a slow sway on top of the steering's tilt. Built by its first pose;
// headless runs have none of it.
#include <vector>

#include "engine/handle.h"
#include "engine/modules/skeleton.h"

class CanopyLook : public eng::Poser {
 public:
  static constexpr float kOpenSeconds = 0.6f;
  static constexpr int kCells = 9;

  void OnCreate() override;
  void OnEnable() override;
  void Pose(const eng::PoseContext& context) override;
  // How far the canopy has opened at that game time: 0 folded .. 1 taut.
  float Opened(double time) const;
  int CordCount() const { return static_cast<int>(cords_.size()); }

 private:
  void Build();
  double openedAt_ = 0;
  bool built_ = false;
  std::vector<eng::Ref<eng::Transform>> cells_;
  std::vector<eng::Ref<eng::LineRenderer>> cords_;
};
