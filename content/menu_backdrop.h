#pragma once
// The 3D view behind the title and the main menu: the island seen from the sky under the
// title, then, once the main menu shows, the player's character on a shore with the camera
// slowly circling it. Only a window builds or moves any of it: the island, the scenery
// near the shore and the character are made by the first pose (headless runs never pose),
// and the camera is moved each drawn frame.
#include <vector>

#include "engine/handle.h"
#include "engine/modules/camera.h"
#include "engine/modules/skeleton.h"
#include "engine/ui.h"

namespace content {

class MenuBackdrop : public eng::Poser {
 public:
  eng::Ref<eng::Camera> view;      // draws the view into a picture (made by the first pose)
  eng::Ref<eng::RawImage> shown;   // shows that picture behind the menus
  // 0: the view from the sky, 1: the shore; it eases towards the shore while the title is
  // not shown.
  float Blend() const { return blend_; }
  bool Built() const { return built_; }
  eng::Vec3 Shore() const { return shore_; }

  void OnCreate() override;
  bool Urgent(uint64_t) const override { return true; }
  void Pose(const eng::PoseContext& context) override;

 private:
  void Build();
  void PlaceCamera(float dt);

  bool built_ = false;
  float blend_ = 0;
  float turn_ = 0;  // degrees the view has turned
  eng::Vec3 shore_{0}, seaward_{0, 0, 1};
  std::vector<float> orbitGround_;  // the ground's height round the orbit
};

// The menu scene's backdrop: the screen's camera "BackdropCamera" carrying the MenuBackdrop,
// the view's camera under it, and the canvas "BackdropCanvas" showing the view.
void BuildMenuBackdrop(eng::Engine& engine);

}  // namespace content
