#pragma once
// The armory's guns as low-poly meshes made in code, one set per weapon class: the receiver
// with its pistol grip, trigger guard, magazine and rail; the barrel with its handguard; the
// stock; and the attachments (red dot and scopes, suppressor, compensator, foregrip).
//
// The turntable's models are built from plain shapes (all headless runs need: their parts
// and attachment groups by name); GunLooks dresses them with these meshes the first time a
// window draws the armory.
#include <memory>
#include <vector>

#include "armory/WeaponItemSO.h"
#include "engine/handle.h"
#include "engine/modules/mesh.h"
#include "engine/modules/render.h"
#include "engine/modules/skeleton.h"

namespace content {

// Body and barrel lengths (metres) by weapon class, so each class reads differently.
eng::Vec2 GunProportions(WeaponType type);

struct GunMeshes {
  // Centred where the model's parts "Body", "Barrel" and "Stock" stand; null: no such part.
  std::shared_ptr<eng::Mesh> body, barrel, stock;
};
GunMeshes MakeGunMeshes(WeaponType type);

struct AttachmentMeshes {
  std::shared_ptr<eng::Mesh> sights[5];  // 2x (a red dot), 3x, 4x, 6x, 8x
  std::shared_ptr<eng::Mesh> suppressor, compensator, grip;
};
AttachmentMeshes MakeAttachmentMeshes();

// A weapon card's picture of its class: the gun's side in light grey with a dark outline on
// clear, 128 x 64 texels.
std::shared_ptr<eng::Sprite> GunPicture(WeaponType type);

// An attachment item's picture: the attachment's side in the cards' grey with its lens, dot
// or ports in colour, on clear, 128 x 64 texels.
std::shared_ptr<eng::Sprite> AttachmentPicture(EquipType type);

// On the weapons' container: each model's parts get their class's meshes when first posed.
class GunLooks : public eng::Poser {
 public:
  void Add(eng::SceneObject& model, WeaponType type);
  bool Dressed() const { return dressed_; }

  void OnCreate() override;
  bool Urgent(uint64_t) const override { return !dressed_; }
  void Pose(const eng::PoseContext& context) override;

 private:
  struct Entry {
    eng::Ref<eng::SceneObject> model;
    WeaponType type;
  };
  std::vector<Entry> models_;
  bool dressed_ = false;
};

}  // namespace content
