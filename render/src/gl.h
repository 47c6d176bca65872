#pragma once
// Small owners of OpenGL objects: programs, meshes and offscreen targets. Every GL call of
// the render layer goes through libepoxy; this header comes before any other GL header.
#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "engine/math.h"

namespace render {

class Program {
 public:
  Program() = default;
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  // False with `error` holding the compiler's or linker's log.
  bool Build(const char* vertex, const char* fragment, std::string& error);
  GLuint Id() const { return id_; }
  GLint Uniform(const char* name) const { return glGetUniformLocation(id_, name); }

 private:
  GLuint id_ = 0;
};

struct Vertex {
  eng::Vec3 position;
  eng::Vec3 normal;
};

struct ColorVertex {
  eng::Vec3 position;
  eng::Vec4 color;
};

// Triangles in a vertex array, position and normal per vertex.
class Mesh {
 public:
  Mesh() = default;
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;
  void Upload(const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices);
  void Draw() const;
  bool Empty() const { return count_ == 0; }

 private:
  GLuint vao_ = 0, vbo_ = 0, ebo_ = 0;
  GLsizei count_ = 0;
};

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
