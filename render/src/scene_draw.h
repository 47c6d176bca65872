#pragma once
// The 3D part of a frame: every enabled camera, in depth order, draws the mesh, line and
// trail renderers lit by the scene's Environment (sun, sky and ground ambient, fog), with
// the sun's shadows of what moves, the sky and the sea; cameras with a target texture draw
// into it first, so a raw image can show it.
//
// A camera's frame goes in three steps: gather what it sees (culled against its frustum,
// the level of detail chosen, copies of one mesh and material batched into one instanced
// draw), set the frame's state (matrices, light, fog, shadow map), draw the passes (solid,
// sky, sea, see-through, lines).
#include <map>
#include <memory>
#include <unordered_map>

#include "engine/modules/camera.h"
#include "engine/modules/mesh.h"
#include "engine/modules/render.h"
#include "gl.h"
#include "render/primitives.h"
#include "summed_grid.h"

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
  void Draw(eng::Engine& engine, const eng::FrameView& frame, const Target& screen);
  // The GL texture a camera drew a render texture into, or 0.
  GLuint TextureFor(const eng::Texture* texture) const;
  int DrawCalls() const { return drawCalls_; }
  // Triangles of the meshes drawn in the last frame, shadow maps included.
  long long Triangles() const { return triangles_; }

 private:
  // A mesh on the GPU with its bounds.
  struct GpuMesh {
    Mesh mesh;
    eng::Vec3 centre{0}, halfExtent{0};
  };
  struct TextureTarget {
    std::weak_ptr<eng::RenderTexture> texture;
    std::unique_ptr<Target> target;
    bool refused = false;
  };
  struct MeshEntry {
    std::weak_ptr<const eng::Mesh> mesh;
    uint64_t version = 0;
    std::unique_ptr<GpuMesh> gpu;
  };
  struct TerrainEntry {
    std::weak_ptr<const eng::HeightField> field;
    std::unique_ptr<GpuMesh> gpu;
  };
  // A terrain in chunks: their bounds, and each chunk's levels on the GPU, level by level.
  struct ChunkedTerrain {
    std::weak_ptr<const eng::HeightField> field;
    std::weak_ptr<const eng::Mesh> source;  // the renderer's mesh the chunks were cut from
    uint64_t sourceVersion = 0;
    bool chunked = false;  // false: the source is not the field's grid, drawn whole
    float spacing = 1;     // between the grid's samples, in its own space
    std::vector<TerrainChunk> chunks;
    std::vector<GpuMesh> gpu;
  };
  struct TextureEntry {
    std::weak_ptr<eng::Texture> texture;
    uint64_t version = 0;
    GLuint name = 0;
  };
  // A static renderer's pose, kept: it never moves.
  struct StaticPose {
    eng::HandleId id;
    eng::Mat4 model;
  };
  struct View {
    eng::Mat4 view, projection, viewProjection;
    eng::Vec3 eye{0};
    eng::Vec4 planes[6];
    bool orthographic = false, sky = false;
    float nearClip = 0.3f, farClip = 1000;
    float pixelsAtOneMetre = 1;  // a perspective view's pixels per metre across, one metre away
  };
  // Copies drawn by one instanced draw: one mesh, one material's look.
  struct Batch {
    const GpuMesh* mesh = nullptr;
    GLuint texture = 0;
    eng::Vec4 uvTransform{1, 1, 0, 0};
    eng::Vec3 emission{0};
    float alphaCut = 0;
    bool twoSided = false;
    bool shadowed = false;  // within the shadow map's reach: drawn with its shade
    bool ground = false;    // the terrain
    // An energy wall's look (material "Zone/EnergyWall").
    bool energy = false;
    float fadeHeight = 60, baseGlow = 0, bandCount = 0, bandSpeed = 0;
    float distance = 0;  // see-through ones: from the camera, to sort far to near
    std::vector<Instance> instances;
  };
  struct Visible {
    std::vector<Batch> opaque, blended;
    std::vector<ColorVertex> lines;
    // The terrain the sea compares its depth with.
    const eng::MeshRenderer* terrain = nullptr;
  };
  struct Shadow {
    bool on = false;
    eng::Mat4 viewProjection{1};
    eng::Mat4 lightView{1};  // the sun's view: x, y across its light, z along it
    // What was drawn into the map, seen from the sun: the centre's x and y, the depth of its
    // side facing the sun, the radius; in order of x.
    std::vector<eng::Vec4> casters;
    float casterRadius = 0;  // the largest
    eng::Vec4 planes[6];
  };

  View MakeView(const eng::Camera& camera, int width, int height) const;
  void Gather(const eng::FrameView& frame, const View& view, Visible& out);
  void GatherCasters(const eng::FrameView& frame, const View& main, std::vector<Batch>& out);
  void DrawShadowMap(const eng::FrameView& frame, const View& main);
  // Whether a sphere may lie in the shadow of something drawn into the shadow map.
  bool InCastersShadow(eng::Vec3 centre, float radius) const;
  void SetState(const View& view);
  void DrawPasses(const View& view, Visible& visible);
  void DrawCamera(const eng::FrameView& frame, const eng::Camera& camera, int width, int height);
  void DrawBatch(const Batch& batch);
  void DrawSky(const View& view);
  void DrawEnergyWall(const Batch& batch);
  void DrawSea(const View& view, const Visible& visible);
  // Whether the sea over the box `low`..`high` lies wholly under dry land.
  bool UnderDryLand(eng::Vec3 low, eng::Vec3 high) const;

  // The renderer's mesh; a primitive's at `detail`.
  const GpuMesh* MeshFor(const eng::MeshRenderer& renderer, Detail detail = Detail::Full);
  // Whether a mesh is one of the closed primitives (box, sphere, capsule, cylinder).
  bool ClosedPrimitive(const GpuMesh* mesh) const;
  // The renderer's terrain cut into chunks, or null when it is drawn as one mesh.
  const ChunkedTerrain* ChunksFor(const eng::MeshRenderer& renderer);
  const GpuMesh* MeshOf(const std::shared_ptr<const eng::Mesh>& mesh);
  const eng::Mat4& PoseOf(const eng::MeshRenderer& renderer, eng::Mat4& scratch);
  GLuint MaterialTexture(const std::shared_ptr<eng::Texture>& texture);
  void UpdateSeaDepth(const eng::MeshRenderer* terrain);
  void DrawLines(const std::vector<ColorVertex>& vertices);

  static constexpr int kTerrainChunksPerSide = 8;
  // A round primitive whose bounding radius is fewer pixels than these takes its coarse, then
  // its tiny level.
  static constexpr float kCoarseBelowPixels = 12, kTinyBelowPixels = 4;
  static constexpr int kSeaDryCell = 4;
  // The lit shader's variants, by these bits.
  static constexpr int kLitTexture = 1, kLitShadow = 2, kLitCutout = 4, kLitVariants = 8;
  std::vector<Program*> LitPrograms();
  Program lit_[kLitVariants], depth_, unlit_, sky_, sun_, sea_, seaDeep_, energy_;
  GpuMesh primitives_[3][5], billboard_, skyDome_, seaDisc_;
  eng::Mesh seaDiscShape_;  // the disc's rings, kept to sort its triangles by where they lie
  std::unordered_map<const eng::Mesh*, MeshEntry> meshes_;
  std::map<const eng::HeightField*, TerrainEntry> terrains_;
  std::map<const eng::HeightField*, ChunkedTerrain> chunkedTerrains_;
  std::map<const eng::Texture*, TextureTarget> textures_;
  std::unordered_map<const eng::Texture*, TextureEntry> materialTextures_;
  std::unordered_map<const eng::MeshRenderer*, StaticPose> statics_;

  eng::EnvironmentSettings env_;
  bool hasEnvironment_ = false;
  eng::Ref<eng::Environment> environment_;
  DepthTarget shadowMap_;
  int refusedShadowSize_ = 0;
  Shadow shadow_;
  GLuint clouds_ = 0;
  GLuint seaDepth_ = 0;
  const eng::HeightField* seaDepthField_ = nullptr;
  float seaDepthLevel_ = 0;
  eng::Vec4 seaDepthRect_{0};
  // The world's x0, z0, x1, z1 about the depth map's shallower samples, and the deep water's
  // share of the shallows' colour elsewhere.
  eng::Vec4 seaShallowRect_{-1e30f, -1e30f, 1e30f, 1e30f};
  float seaDeepShare_ = 0;
  // Cells of the terrain's square, kSeaDryCell samples a side, by whether the ground over and
  // about them dips to within the waves' reach of the sea: the sea's triangles over none of
  // those lie hidden under the land and are left out.
  SummedGrid seaWet_;
  eng::Vec2 seaWetOrigin_{0}, seaWetExtent_{0}, seaWetCell_{1};
  GLuint instanceVbo_ = 0, lineVao_ = 0, lineVbo_ = 0, emptyVao_ = 0;
  double time_ = 0;
  int drawCalls_ = 0;
  long long triangles_ = 0;
};

}  // namespace render
