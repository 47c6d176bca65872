#pragma once
// Small owners of OpenGL objects: programs, meshes and offscreen targets. Every GL call of
// the render layer goes through libepoxy on the desktop and through the page's WebGL 2
// (OpenGL ES 3.0) on the web; this header comes before any other GL header.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/modules/mesh.h"

namespace render {

// The shading language ImGui's drawing is built for.
#ifdef __EMSCRIPTEN__
inline constexpr const char* kGlslVersion = "#version 300 es";
#else
inline constexpr const char* kGlslVersion = "#version 330 core";
#endif

class Program {
 public:
  Program() = default;
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  // False with `error` holding the compiler's or linker's log.
  // The sources start after the #version line, which Build adds: the shaders keep to what
  // GLSL 3.30 core and GLSL ES 3.00 both have.
  bool Build(const char* vertex, const char* fragment, std::string& error);
  GLuint Id() const { return id_; }
  GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }

 private:
  GLuint id_ = 0;
};

struct ColorVertex {
  eng::Vec3 position;
  eng::Vec4 color;
};

// Per-copy values of an instanced draw: where the copy is and its colour.
struct Instance {
  eng::Mat4 model;
  eng::Vec4 color;
};

// Triangles in a vertex array: position, normal, texture coordinate and colour per vertex
// (attributes 0 to 3), and the copies' model matrix and colour from an instance buffer
// (attributes 4 to 8).
class Mesh {
 public:
  Mesh() = default;
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;
  // `instances` is the buffer the copies' values are read from when drawn.
  void Upload(const std::vector<eng::MeshVertex>& vertices, const std::vector<uint32_t>& indices, GLuint instances);
  // Draws `count` copies whose values are at the start of the instance buffer.
  void Draw(int count) const;
  // Replaces the triangles' indices (the vertices stay), and draws `indices` of them from
  // `first` on, once.
  void SetIndices(const std::vector<uint32_t>& indices);
  void DrawRange(int first, int indices) const;
  bool Empty() const { return count_ == 0; }
  int Triangles() const { return count_ / 3; }

 private:
  GLuint vao_ = 0, vbo_ = 0, ebo_ = 0;
  GLsizei count_ = 0;
};

// A depth texture to draw a shadow map into.
class DepthTarget {
 public:
  DepthTarget() = default;
  ~DepthTarget();
  DepthTarget(const DepthTarget&) = delete;
  DepthTarget& operator=(const DepthTarget&) = delete;
  // Makes it `size` texels a side; false when the driver refuses it (then it holds nothing).
  bool Ensure(int size);
  void Bind() const;
  GLuint Texture() const { return depth_; }
  int Size() const { return size_; }

 private:
  void Release();
  GLuint fbo_ = 0, depth_ = 0;
  int size_ = 0;
};

// Uploads RGBA or RGB rows (bottom up) into `texture` (made when 0), with mipmaps or not,
// repeating or clamped at the edges; false when the driver refuses it (then `texture` is 0).
bool UploadTexture(GLuint& texture, int width, int height, bool rgba, const uint8_t* pixels, bool mipmaps, bool repeat);

// A colour texture with a depth buffer to draw into; sized on demand.
class Target {
 public:
  Target() = default;
  ~Target();
  Target(const Target&) = delete;
  Target& operator=(const Target&) = delete;
  // Makes the target at least usable at that size (reallocating when it changes); false
  // when the framebuffer is incomplete.
  bool Ensure(int width, int height);
  // Makes the target the window's own framebuffer (its back buffer) at the window's size,
  // freeing any framebuffer of its own.
  void UseWindow(int width, int height);
  void Bind() const;
  GLuint Framebuffer() const { return fbo_; }
  GLuint ColorTexture() const { return color_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // RGBA rows from the bottom up.
  void Read(std::vector<uint8_t>& rgba) const;

 private:
  void Release();
  GLuint fbo_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace render
