#pragma once
// Rendering data: materials, textures and pictures, mesh, line and trail renderers, and the
// screen's pixel buffer. Headless runs hold all of it as data; the window draws the same
// components later and fills the screen buffer. Cameras are in camera.h.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/engine.h"
#include "engine/modules/geometry.h"
#include "engine/modules/name_hash.h"
#include "engine/object.h"

namespace eng {

// --- the screen ---

// The screen's pixels, RGBA, rows from the bottom up. Headless runs keep it blank (opaque
// black); with a window it holds the last frame drawn.
class ScreenBuffer {
 public:
  int Width() const { return width_; }
  int Height() const { return height_; }
  void Resize(int width, int height);  // blank again
  Color GetPixel(int x, int y) const;  // clear outside the screen
  void SetPixel(int x, int y, Color c);  // ignored outside the screen
  // Takes a whole frame: width x height RGBA pixels, rows from the bottom up.
  void Assign(int width, int height, const uint8_t* rgba);
  const uint8_t* Data() const { return rgba_.data(); }  // RGBA, rows from the bottom up

 private:
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> rgba_;
};

// The rendering module: the screen buffer, kept at the engine's screen size.
class Graphics : public EngineModule {
 public:
  explicit Graphics(Engine& engine);
  static Graphics& Of(Engine& engine);
  // The last frame's pixels; a window's frame is read into the buffer here, at the first
  // call after it was drawn, so that frames nobody reads cost no read-back.
  ScreenBuffer& Screen();
  // A window that draws frames names how its last frame is read (`read` fills the buffer),
  // and marks each new frame drawn; an empty `read` goes back to the blank buffer.
  void SetFrameReader(std::function<void(ScreenBuffer&)> read);
  void FrameDrawn() { unread_ = static_cast<bool>(read_); }
  void Render(const FrameView& view) override;
  uint64_t FramesRendered() const { return frames_; }

 private:
  void KeepScreenSize();
  Engine& engine_;
  ScreenBuffer screen_;
  std::function<void(ScreenBuffer&)> read_;
  bool unread_ = false;
  uint64_t frames_ = 0;
};

// --- textures and pictures ---

enum class TextureFormat { RGB24, RGBA32 };

class Texture {
 public:
  // A size below 1 is made 1, with a warning.
  Texture(int width, int height, TextureFormat format = TextureFormat::RGBA32, bool mipmaps = false);
  virtual ~Texture() = default;
  std::string name;
  int Width() const { return width_; }
  int Height() const { return height_; }
  TextureFormat Format() const { return format_; }
  bool HasMipmaps() const { return mipmaps_; }
  Color GetPixel(int x, int y) const;  // clear outside the texture; alpha 1 without alpha
  void SetPixel(int x, int y, Color c);  // ignored outside the texture
  // `count` pixels of row y from x = 0 on, as SetPixel writes each: what lies outside the
  // texture is ignored.
  void SetPixels(int y, const Color* row, int count);
  // The pixels, rows from the bottom up, 3 or 4 bytes each by the format.
  const std::vector<uint8_t>& Pixels() const { return pixels_; }
  // Changes whenever a pixel may have changed, so a drawer knows to upload it again.
  uint64_t Version() const { return version_; }
  // Copies the screen's pixels in `source` (bottom-left origin, whole pixels) to the
  // texture at (destX, destY). The rectangle is clipped to the screen and to the texture; a
  // rectangle that keeps less than one pixel each way is skipped with one warning.
  void ReadPixels(const ScreenBuffer& screen, Rect source, int destX, int destY);
  // The same from the current engine's screen.
  void ReadPixels(Rect source, int destX, int destY);

 private:
  int width_, height_;
  TextureFormat format_;
  bool mipmaps_;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
};

// A texture a camera draws into.
class RenderTexture : public Texture {
 public:
  RenderTexture(int width, int height, int depth = 24) : Texture(width, height), depth_(depth) {}
  int Depth() const { return depth_; }

 private:
  int depth_;
};

// A picture: a rectangle of a texture with a pivot (0..1 of the rectangle).
struct Sprite {
  std::shared_ptr<Texture> texture;
  Rect rect;
  Vec2 pivot{0.5f};
  // Null, with an error logged, without a texture or for a rectangle outside it.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot = Vec2(0.5f));
};

// --- materials ---

// A shader by name with named properties (floats, vectors, colours, textures) and keywords.
class Material {
 public:
  Material() = default;
  explicit Material(std::string shaderName) : shader(std::move(shaderName)) {}
  std::string name;
  std::string shader = "Standard";
  std::shared_ptr<Texture> mainTexture;

  static constexpr int PropertyToID(std::string_view property) { return NameHash(property); }
  static constexpr int kColor = NameHash("_Color");

  bool HasProperty(int id) const { return values_.count(id) > 0; }
  bool HasProperty(std::string_view name) const { return HasProperty(PropertyToID(name)); }
  void SetFloat(int id, float v) { values_[id] = v; }
  void SetFloat(std::string_view name, float v) { SetFloat(PropertyToID(name), v); }
  float GetFloat(int id) const;  // 0 when unset or not a float
  float GetFloat(std::string_view name) const { return GetFloat(PropertyToID(name)); }
  void SetVector(int id, Vec4 v) { values_[id] = v; }
  void SetVector(std::string_view name, Vec4 v) { SetVector(PropertyToID(name), v); }
  Vec4 GetVector(int id) const;  // zero when unset; a colour reads as its r, g, b, a
  Vec4 GetVector(std::string_view name) const { return GetVector(PropertyToID(name)); }
  void SetColor(int id, Color c) { values_[id] = c; }
  void SetColor(std::string_view name, Color c) { SetColor(PropertyToID(name), c); }
  Color GetColor(int id) const;  // clear when unset; a vector reads as a colour
  Color GetColor(std::string_view name) const { return GetColor(PropertyToID(name)); }
  // The main colour, "_Color"; white until set.
  Color MainColor() const { return HasProperty(kColor) ? GetColor(kColor) : Color::White(); }
  void SetMainColor(Color c) { SetColor(kColor, c); }

  void EnableKeyword(const std::string& keyword) { keywords_.insert(keyword); }
  void DisableKeyword(const std::string& keyword) { keywords_.erase(keyword); }
  bool IsKeywordEnabled(const std::string& keyword) const { return keywords_.count(keyword) > 0; }
  const std::set<std::string>& Keywords() const { return keywords_; }

 private:
  std::map<int, std::variant<float, Vec4, Color>> values_;
  std::set<std::string> keywords_;
};

// --- renderers ---

class Renderer : public Component {
 public:
  static constexpr uint32_t kRenderRole = kRoleRenderer;
  std::shared_ptr<Material> sharedMaterial;
  // This renderer's own material: on first use a copy of the shared one (a new default
  // material when there is none) replaces it, so changes stay on this renderer.
  Material& GetMaterial();
  // Uses `material` itself, shared with whoever else holds it.
  void SetMaterial(std::shared_ptr<Material> material);

 private:
  bool own_ = false;
};

// Simple shapes at unit size, scaled by the transform: a box of 1 x 1 x 1, a sphere of
// diameter 1, a capsule and a cylinder of height 2 and diameter 1 along y, a plane of
// 10 x 10 in x and z, and a terrain drawn from its height field.
enum class PrimitiveShape { Box, Sphere, Capsule, Cylinder, Plane, Terrain };

class Mesh;

class MeshRenderer : public Renderer {
 public:
  PrimitiveShape shape = PrimitiveShape::Box;
  Color color = Color::White();
  std::shared_ptr<const HeightField> heightField;  // the Terrain shape's heights
  std::shared_ptr<const Mesh> mesh;  // drawn in place of the shape when set (mesh.h)
  bool castShadows = true;
  // Scenery that never moves: its shadows may be baked into the ground once, and it casts
  // none a frame.
  bool isStatic = false;
};

class LineRenderer : public Renderer {
 public:
  float startWidth = 1, endWidth = 1;
  Color startColor = Color::White(), endColor = Color::White();
  bool useWorldSpace = true;  // false: points are in the object's local space
  bool loop = false;

  int PositionCount() const { return static_cast<int>(positions_.size()); }
  void SetPositionCount(int count);  // new points at the origin; below 0 counts as 0
  // An index outside 0..count-1 is an error logged and no change.
  void SetPosition(int index, Vec3 p);
  Vec3 GetPosition(int index) const;  // the origin, with an error logged, outside the range
  void SetPositions(std::vector<Vec3> positions) { positions_ = std::move(positions); }
  const std::vector<Vec3>& Positions() const { return positions_; }
  Vec3 WorldPosition(int index) const;  // a point in world space, whatever the setting

 private:
  std::vector<Vec3> positions_;
};

enum class LineAlignment { View, TransformZ };

// A trail behind a moving object: while emitting it adds the object's position once it has
// moved minVertexDistance from the last point (after the frame's updates), and drops points
// older than `time` seconds of game time.
class TrailRenderer : public Renderer {
 public:
  bool emitting = true;
  float time = 5;
  float startWidth = 1, endWidth = 1;
  Color startColor = Color::White(), endColor = Color::White();
  LineAlignment alignment = LineAlignment::View;
  float minVertexDistance = 0.1f;

  struct Point {
    Vec3 position{0};
    double birth = 0;  // game time the point was added
  };
  const std::vector<Point>& Points() const { return points_; }
  int PositionCount() const { return static_cast<int>(points_.size()); }
  void Clear() { points_.clear(); }
  void OnLateUpdate() override;

 private:
  std::vector<Point> points_;
};

}  // namespace eng
