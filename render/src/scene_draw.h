#pragma once
// The 3D part of a frame: every enabled camera, in depth order, draws the mesh, line and
// trail renderers with one sun and an ambient term; cameras with a target texture draw into
// it first, so a raw image can show it.
#include <map>
#include <memory>

#include "engine/modules/camera.h"
#include "engine/modules/render.h"
#include "gl.h"

namespace render {

class SceneDraw {
 public:
  SceneDraw() = default;
  ~SceneDraw();
  SceneDraw(const SceneDraw&) = delete;
  SceneDraw& operator=(const SceneDraw&) = delete;
  // False with `error` when the shaders do not build.
  bool Init(std::string& error);
  // Draws into `screen` (bound by the caller's target); clears it first.
  void Draw(const eng::FrameView& frame, const Target& screen);
  // The GL texture a camera drew a render texture into, or 0.
  GLuint TextureFor(const eng::Texture* texture) const;
  int DrawCalls() const { return drawCalls_; }

 private:
  struct TextureTarget {
    std::weak_ptr<eng::RenderTexture> texture;
    std::unique_ptr<Target> target;
  };
  struct TerrainMesh {
    std::weak_ptr<const eng::HeightField> field;
    std::unique_ptr<Mesh> mesh;
  };
  void DrawCamera(const eng::FrameView& frame, const eng::Camera& camera, int width, int height);
  const Mesh* MeshFor(const eng::MeshRenderer& renderer);
  void DrawLines(const std::vector<ColorVertex>& vertices);

  Program lit_, unlit_;
  Mesh box_, sphere_, capsule_, cylinder_, plane_;
  std::map<const eng::HeightField*, TerrainMesh> terrains_;
  std::map<const eng::Texture*, TextureTarget> textures_;
  GLuint lineVao_ = 0, lineVbo_ = 0;
  int drawCalls_ = 0;
};

}  // namespace render
