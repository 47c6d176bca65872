/*
 * Turns shader sources, vertex lists and pixel rows into OpenGL objects and frees them with their
 * C++ owners. A handle of 0 means nothing is held, so a default-built owner touches no GL state
 * until it is used; once it holds something, the context must still be current when its destructor
 * runs. To draw, a target's Bind picks the framebuffer and viewport, and a mesh then draws from
 * the buffers that Upload recorded in its vertex array. Building or resizing an object unbinds it
 * again, so a caller must bind its own target after Ensure, not before.
 */
#include "gl.h"

#include <algorithm>

namespace render {
namespace {

// GLSL ES has no default precision for floats in fragment shaders nor for shadow samplers.
#ifdef __EMSCRIPTEN__
const char* kHeader = "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
#else
// Goes in front of the body in Compile, because GLSL wants #version ahead of everything but
// comments and white space.
const char* kHeader = "#version 330 core\n";
#endif

// Returns 0 on failure, with the shader already deleted and at most 1023 characters of the log in
// `error`; on success `error` is left as it was.
GLuint Compile(GLenum kind, const char* body, std::string& error) {
  GLuint s = glCreateShader(kind);
  // The driver joins the two strings into one source. The null lengths below tell it that both end
  // in a zero byte.
  const char* sources[2] = {kHeader, body};
  glShaderSource(s, 2, sources, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

Program::~Program() {
  if (id_) glDeleteProgram(id_);
}

// Compiles both stages and links them. `id_` is set only once both have compiled, so a compile
// error leaves it unchanged.
bool Program::Build(const char* vertex, const char* fragment, std::string& error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
  if (!vs) return false;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  glLinkProgram(id_);
  // Deleting an attached shader only marks it: the driver keeps it until the program itself goes,
  // so both can be let go here whether or not the link worked.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetProgramInfoLog(id_, sizeof log, nullptr, log);
    error = log;
    glDeleteProgram(id_);
    // Back to 0 so that the destructor does not delete the same program a second time.
    id_ = 0;
    return false;
  }
  return true;
}

Mesh::~Mesh() {
  if (ebo_) glDeleteBuffers(1, &ebo_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

// Can be called again to replace the contents: the three objects are made once, then refilled. The
// vertex array remembers the name of `instances`, so that buffer must outlive the drawing, while
// its contents may change between draws.
void Mesh::Upload(const std::vector<eng::MeshVertex>& vertices, const std::vector<uint32_t>& indices, GLuint instances) {
  using V = eng::MeshVertex;
  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
  }
  // Bound before the buffers because the element buffer binding is stored in the vertex array,
  // which is how Draw and SetIndices find `ebo_` without naming it.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(V)), vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  // glVertexAttribPointer records whichever buffer is bound to GL_ARRAY_BUFFER at that moment, so
  // the calls must follow the right bind. Divisor 0 steps per vertex, 1 steps per copy.
  auto attribute = [](GLuint index, GLint size, GLsizei stride, size_t offset, GLuint divisor) {
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
    glVertexAttribDivisor(index, divisor);
  };
  attribute(0, 3, sizeof(V), offsetof(V, position), 0);
  attribute(1, 3, sizeof(V), offsetof(V, normal), 0);
  attribute(2, 2, sizeof(V), offsetof(V, uv), 0);
  attribute(3, 4, sizeof(V), offsetof(V, color), 0);
  // From here on the attributes read the instance buffer; the four set above keep reading `vbo_`.
  glBindBuffer(GL_ARRAY_BUFFER, instances);
  // A matrix attribute takes four locations of one vec4 each. Column 2, for example, becomes
  // attribute 6 and starts two Vec4 after the start of `model`.
  for (GLuint column = 0; column < 4; ++column)
    attribute(4 + column, 4, sizeof(Instance), offsetof(Instance, model) + column * sizeof(eng::Vec4), 1);
  attribute(8, 4, sizeof(Instance), offsetof(Instance, color), 1);
  glBindVertexArray(0);
  count_ = static_cast<GLsizei>(indices.size());
}

// Draws nothing before the first Upload, when `count_` is still 0, or when no copies are asked
// for.
void Mesh::Draw(int count) const {
  if (!count_ || count <= 0) return;
  glBindVertexArray(vao_);
  glDrawElementsInstanced(GL_TRIANGLES, count_, GL_UNSIGNED_INT, nullptr, count);
  glBindVertexArray(0);
}

// Does nothing before Upload has made the vertex array. The new indices must refer to vertices
// already uploaded, since `vbo_` is not touched.
void Mesh::SetIndices(const std::vector<uint32_t>& indices) {
  if (!vao_) return;
  // Brings `ebo_` back as the element buffer, so the glBufferData below replaces this mesh's
  // indices and not another's.
  glBindVertexArray(vao_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
               GL_STREAM_DRAW);
  glBindVertexArray(0);
  count_ = static_cast<GLsizei>(indices.size());
}

// Counts in indices, not triangles. With `count_` 12, first 6 and indices 6 draw the second half,
// starting at byte 24; first 9 and indices 6 would end at 15, so nothing is drawn. The single copy
// takes its matrix and colour from the first entry of the instance buffer.
void Mesh::DrawRange(int first, int indices) const {
  if (first < 0 || indices <= 0 || first + indices > count_) return;
  glBindVertexArray(vao_);
  glDrawElementsInstanced(GL_TRIANGLES, indices, GL_UNSIGNED_INT,
                          reinterpret_cast<void*>(static_cast<size_t>(first) * sizeof(uint32_t)), 1);
  glBindVertexArray(0);
}

DepthTarget::~DepthTarget() { Release(); }

void DepthTarget::Release() {
  if (depth_) glDeleteTextures(1, &depth_);
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  fbo_ = depth_ = 0;
  size_ = 0;
}

// Costs nothing when the size is unchanged. Otherwise the old texture is freed first, so a handle
// taken from Texture() earlier is no longer valid.
bool DepthTarget::Ensure(int size) {
  if (fbo_ && size == size_) return true;
  Release();
  // Clears errors left by earlier calls, so that the check after glTexImage2D speaks of this
  // allocation alone.
  while (glGetError() != GL_NO_ERROR) {
  }
  glGenTextures(1, &depth_);
  glBindTexture(GL_TEXTURE_2D, depth_);
  // A 24-bit depth texture compared when sampled: both GL 3.3 and ES 3.0 allow it.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  bool stored = glGetError() == GL_NO_ERROR;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Makes a shadow sampler return the result of the comparison instead of the depth. With
  // GL_LEQUAL a reference no deeper than the stored depth counts as lit, and the linear filter can
  // blend neighbouring results.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth_, 0);
  // There is no colour attachment, so drawing and reading of colour are turned off; desktop GL 3.3
  // can otherwise report the framebuffer as incomplete.
  GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  bool complete = stored && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    Release();
    return false;
  }
  // Set last, so a size is recorded only for a target that passed the check.
  size_ = size;
  return true;
}

void DepthTarget::Bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, size_, size_);
}

bool UploadTexture(GLuint& texture, int width, int height, bool rgba, const uint8_t* pixels, bool mipmaps, bool repeat) {
  // Old errors are cleared here too, or a fault from elsewhere would make this upload look refused
  // and delete the texture.
  while (glGetError() != GL_NO_ERROR) {
  }
  if (!texture) glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Kept as RGBA whatever comes in: the software rasteriser samples four-byte texels much
  // faster than three-byte ones.
  std::vector<uint8_t> expanded;
  if (!rgba && pixels) {
    // Null `pixels` skip this and only reserve storage. Pixel 2, for example, is read from bytes 6
    // to 8 and written to bytes 8 to 10, with byte 11 set to opaque.
    size_t count = static_cast<size_t>(std::max(0, width)) * static_cast<size_t>(std::max(0, height));
    expanded.resize(count * 4);
    for (size_t i = 0; i < count; ++i) {
      std::copy_n(pixels + i * 3, 3, &expanded[i * 4]);
      expanded[i * 4 + 3] = 255;
    }
    pixels = expanded.data();
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  bool ok = glGetError() == GL_NO_ERROR;
  if (ok && mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
  // The nearest mipmap, filtered within it: blending two levels doubles the software
  // rasteriser's cost of a textured pixel for a difference hard to see.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  // Back to GL's default of 4, which other uploads may count on.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glBindTexture(GL_TEXTURE_2D, 0);
  ok = ok && glGetError() == GL_NO_ERROR;
  if (!ok) {
    // This also deletes a texture the caller passed in, so its old picture is lost when a
    // replacement fails.
    glDeleteTextures(1, &texture);
    texture = 0;
  }
  return ok;
}

Target::~Target() { Release(); }

void Target::Release() {
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  if (color_) glDeleteTextures(1, &color_);
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  fbo_ = color_ = depth_ = 0;
  width_ = height_ = 0;
}

bool Target::Ensure(int width, int height) {
  if (fbo_ && width == width_ && height == height_) return true;
  Release();
  width_ = width;
  height_ = height;
  glGenTextures(1, &color_);
  glBindTexture(GL_TEXTURE_2D, color_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return complete;
}

// Framebuffer 0 is the window's, so freeing `fbo_` is enough to send Bind and Read there. A later
// Ensure sees `fbo_` 0 and builds an offscreen target again, even at the same size.
void Target::UseWindow(int width, int height) {
  if (fbo_) Release();
  width_ = width;
  height_ = height;
}

void Target::Bind() const {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, width_, height_);
}

// Rows are packed without padding, the layout Image::FromBottomUp expects. Only the read binding
// is changed, so the framebuffer being drawn to stays bound.
void Target::Read(std::vector<uint8_t>& rgba) const {
  rgba.resize(static_cast<size_t>(width_) * height_ * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

}  // namespace render
