#pragma once
// The 3D view behind the title and the main menu: the island seen from the sky under the
// title, then, once the main menu shows, the player's character on a shore with the camera
// slowly circling it. Only a window builds or moves any of it: the island, the scenery
// near the shore and the character are made by the first pose (headless runs never pose),
// and the camera is moved each drawn frame.
#include <memory>
#include <vector>

#include "engine/handle.h"
#include "engine/modules/camera.h"
#include "engine/modules/mesh.h"
#include "engine/modules/render.h"
#include "engine/modules/skeleton.h"
#include "engine/ui.h"

namespace content {

// The main menu's shade along the bottom of the screen, at its darkest (the lower edge); it
// fades to clear at its upper edge.
inline constexpr eng::Color kMenuShade{0.01f, 0.02f, 0.05f, 0.8f};

class MenuBackdrop : public eng::Poser {
 public:
  eng::Ref<eng::Camera> view;      // draws the view into a picture (made by the first pose)
  eng::Ref<eng::MeshRenderer> shown;  // shows that picture behind the menus (made by the first pose)
  // Tints laid over the view inside its picture, where they cost a fifth of the pixels they
  // would over the window: the sky's blue over the upper half, and, while the main menu
  // shows, its shade "Background/Shade" (whose own picture is switched off meanwhile, and
  // on again when the backdrop goes). Made by the first pose.
  eng::Ref<eng::MeshRenderer> sky, shade;
  // 0: the view from the sky, 1: the shore; it eases towards the shore while the title is
  // not shown.
  float Blend() const { return blend_; }
  bool Built() const { return built_; }
  eng::Vec3 Shore() const { return shore_; }

  void OnCreate() override;
  bool Urgent(uint64_t) const override { return true; }
  void Pose(const eng::PoseContext& context) override;
  void OnDestroy() override { ReleaseShade(); }

 private:
  void Build();
  void PlaceCamera(float dt);
  void FollowShade();
  void ReleaseShade();
  void ShowPicture();

  bool built_ = false;
  float blend_ = 0;
  float turn_ = 0;  // degrees the view has turned
  eng::Vec3 shore_{0}, seaward_{0, 0, 1};
  std::vector<float> orbitGround_;  // the ground's height round the orbit
  float aspect_ = 16.0f / 9.0f;      // the view's picture, width over height
  std::shared_ptr<eng::Mesh> pictureQuad_;  // what `shown` draws
  eng::Ref<eng::Environment> environment_;  // the island's light, which the picture undoes
  eng::Ref<eng::Image> heldShade_;   // the main menu's shade picture while `shade` draws it
  eng::Vec3 shadeSpan_{-1};          // the shade's span (low, high) and alpha `shade` was built for
};

// The menu scene's backdrop: the screen's camera "BackdropCamera" carrying the MenuBackdrop,
// the view's camera "BackdropView" under it (its tints "Sky" and "Shade" under that); the
// first pose adds the view's picture "BackdropPicture" to the screen's camera.
void BuildMenuBackdrop(eng::Engine& engine);

}  // namespace content
