#pragma once
// Looks that move: skeletons with rigid parts on their bones, and posers that set them.
//
// A skeleton is a tree of bones, each at an offset from its parent in the bind pose. A pose
// gives each bone a rotation in its parent's space and moves the root; ModelSpace turns it
// into each bone's place and rotation in the model's space. Rigid parts (low-poly pieces
// drawn by mesh renderers) ride on bones: RigidParts places their objects, which are direct
// children of the model's root, so moving one never moves another.
//
// A poser is a component that sets such a look each drawn frame. It is a renderer in the
// render seam's sense (it sits in FrameView::renderers) but draws nothing itself. Headless
// runs never call it, so they pay nothing for posing: the window calls PoseVisible once a
// frame before drawing, which poses only what the camera can see, fully when near and the
// cheaper way when far.
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "engine/handle.h"
#include "engine/modules/render.h"

namespace eng {

class Camera;

struct Bone {
  std::string name;
  int parent = -1;  // -1: the root
  Vec3 offset{0};   // from the parent's origin in the bind pose, in the parent's space
};

class Skeleton {
 public:
  // The bone's index; a parent that does not exist yet makes it a root, with an error.
  int Add(std::string name, int parent, Vec3 offset);
  int Find(std::string_view name) const;  // -1 when there is none
  const std::vector<Bone>& Bones() const { return bones_; }
  int Count() const { return static_cast<int>(bones_.size()); }

 private:
  std::vector<Bone> bones_;
};

struct SkeletonPose {
  std::vector<Quat> rotations;  // per bone, in the parent's space; identity is the bind pose
  Vec3 rootOffset{0};           // moves the root bones

  void Reset(int bones) {
    rotations.assign(static_cast<size_t>(bones), Quat(1, 0, 0, 0));
    rootOffset = Vec3(0);
  }
};

struct BoneTransform {
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
  Vec3 Apply(Vec3 local) const { return position + rotation * local; }
};

// Each bone's place in model space. Bones come after their parents (Add guarantees it).
void ModelSpace(const Skeleton& skeleton, const SkeletonPose& pose, std::vector<BoneTransform>& out);

// Pieces on bones: each an object under the model's root, at a fixed place and rotation in
// its bone's space.
class RigidParts {
 public:
  struct Part {
    int bone = 0;
    Ref<Transform> object;
    Vec3 offset{0};
    Quat rotation{1, 0, 0, 0};
  };
  void Add(int bone, Transform& object, Vec3 offset, Quat rotation = Quat(1, 0, 0, 0)) {
    parts_.push_back({bone, Ref<Transform>(&object), offset, rotation});
  }
  // Sets each part's local pose from the bones'.
  void Place(const std::vector<BoneTransform>& bones) const;
  const std::vector<Part>& Parts() const { return parts_; }

 private:
  std::vector<Part> parts_;
};

struct PoseContext {
  uint64_t frame = 0;
  double time = 0;      // the engine's scaled game time
  float delta = 0;      // game time since this poser was last posed (0 the first time)
  Vec3 eye{0};          // the camera's position
  float distance = 0;   // from the camera to the poser's object
  bool full = true;     // false: far away, pose the cheap way
};

class Poser : public Renderer {
 public:
  // Bounds for culling: a sphere of `radius` about the object's position raised by `centre`.
  float radius = 1.5f;
  Vec3 centre{0, 0.9f, 0};
  float fullDistance = 60;   // posed fully within this distance of the camera
  float cullDistance = 600;  // beyond it (or off screen) not posed at all
  // A cheap pose runs on every `cheapInterval`-th frame only.
  int cheapInterval = 4;

  virtual void Pose(const PoseContext& context) = 0;
  // True when this frame must be posed even off screen or between a far pose's frames (a
  // shot fired this frame, whose tracer may cross the view).
  virtual bool Urgent(uint64_t frame) const { return false; }

  // The last frame this poser was posed in (0: never); PoseVisible keeps it.
  uint64_t LastPosed() const { return lastPosed_; }

 private:
  friend int PoseVisible(const FrameView&, const Camera&);
  uint64_t lastPosed_ = 0;
  double lastTime_ = 0;
};

// Turns its object about a local axis at a steady rate (a propeller), from the rotation it
// had when first posed.
class Spin : public Poser {
 public:
  Vec3 axis{0, 0, 1};
  float degreesPerSecond = 1500;
  void OnCreate() override { radius = 3; centre = Vec3(0); }
  void Pose(const PoseContext& context) override;

 private:
  Quat base_{1, 0, 0, 0};
  bool hasBase_ = false;
};

// Poses every active poser the camera sees; the number posed. Window only.
int PoseVisible(const FrameView& view, const Camera& camera);
// The camera that draws last onto the screen (the player's view), or null.
Camera* ScreenCamera(const FrameView& view);

}  // namespace eng
