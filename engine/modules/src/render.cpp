/*
 * Keeps the processor-side pixels of the screen and of textures, together with the data that
 * sprites, materials, lines and trails hold for drawing. Pixels are stored row by row, one byte
 * per channel, and colours are converted to bytes and back at the edge of each buffer. Graphics
 * owns the screen buffer, keeps it at the engine's size and, while a frame is marked unread, has
 * the installed reader fill it when Screen() is called. Texture::ReadPixels goes through that
 * call, so it sees the pending frame before it copies a clipped rectangle.
 */
#include "engine/modules/render.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace eng {
namespace {

// Maps 0..1 to 0..255. NaN and both infinities become 0, so positive infinity does not saturate to
// 255. For 0.5, x is 127.5, the whole part 127 and the remainder 0.5, which gives 128.
uint8_t ToByte(float v) {
  float x = (std::isfinite(v) ? std::min(std::max(v, 0.0f), 1.0f) : 0.0f) * 255.0f;
  // Rounded half away from zero as lround does, without the library call or a branch: x
  // is 0..255 and x minus its whole part is exact.
  int whole = static_cast<int>(x);
  return static_cast<uint8_t>(whole + static_cast<int>(x - static_cast<float>(whole) >= 0.5f));
}
float FromByte(uint8_t b) { return b / 255.0f; }

std::string RectText(Rect r) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "(%g, %g, %g, %g)", r.x, r.y, r.width, r.height);
  return buf;
}

}  // namespace

// ---------------- screen ----------------

void ScreenBuffer::Resize(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  // The old picture is dropped, not rescaled. Everything starts at zero and the loop then sets
  // each pixel's fourth byte, which leaves opaque black. Widening to size_t before multiplying
  // keeps large sizes from overflowing int.
  rgba_.assign(static_cast<size_t>(width_) * height_ * 4, 0);
  for (size_t i = 3; i < rgba_.size(); i += 4) rgba_[i] = 255;
}

Color ScreenBuffer::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
  // Pixel (1, 2) of a screen 4 wide starts at byte (2 * 4 + 1) * 4 = 36.
  const uint8_t* p = &rgba_[(static_cast<size_t>(y) * width_ + x) * 4];
  return {FromByte(p[0]), FromByte(p[1]), FromByte(p[2]), FromByte(p[3])};
}

void ScreenBuffer::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &rgba_[(static_cast<size_t>(y) * width_ + x) * 4];
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  p[3] = ToByte(c.a);
}

// The caller must supply width * height * 4 readable bytes, and they must not lie inside this
// buffer, because the vector may overwrite or free its storage while copying.
void ScreenBuffer::Assign(int width, int height, const uint8_t* rgba) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  rgba_.assign(rgba, rgba + static_cast<size_t>(width_) * height_ * 4);
}

Graphics::Graphics(Engine& engine) : engine_(engine) { screen_.Resize(engine.ScreenWidth(), engine.ScreenHeight()); }

// Adds the module on first use, so callers need not register it beforehand.
Graphics& Graphics::Of(Engine& engine) {
  if (auto* g = engine.GetModule<Graphics>()) return *g;
  return engine.AddModule<Graphics>(engine);
}

// Resizes on a real difference and not otherwise, because Resize blanks the picture.
void Graphics::KeepScreenSize() {
  if (screen_.Width() != engine_.ScreenWidth() || screen_.Height() != engine_.ScreenHeight())
    screen_.Resize(engine_.ScreenWidth(), engine_.ScreenHeight());
}

ScreenBuffer& Graphics::Screen() {
  // The flag is cleared before the reader runs, so a reader that calls Screen() itself does not
  // start a second read. read_ must hold a callable whenever the flag is set.
  if (unread_) {
    unread_ = false;
    read_(screen_);
  }
  // Runs after the read: if the reader left a buffer of another size than the engine's, it is
  // replaced by a black one of the right size.
  KeepScreenSize();
  return screen_;
}

void Graphics::SetFrameReader(std::function<void(ScreenBuffer&)> read) {
  read_ = std::move(read);
  // A frame still waiting belonged to the previous reader, so it is given up and the buffer keeps
  // what it last held.
  unread_ = false;
}

void Graphics::Render(const FrameView&) {
  KeepScreenSize();
  ++frames_;
}

// ---------------- textures ----------------

Texture::Texture(int width, int height, TextureFormat format, bool mipmaps)
    : width_(width), height_(height), format_(format), mipmaps_(mipmaps) {
  // At least one pixel per side means the pixel vector is never empty. The warning prints the
  // sizes as requested, before they are raised.
  if (width_ < 1 || height_ < 1) {
    Log::Warning("texture size " + std::to_string(width) + " x " + std::to_string(height) + " made at least 1 x 1");
    width_ = std::max(1, width_);
    height_ = std::max(1, height_);
  }
  size_t channels = format_ == TextureFormat::RGB24 ? 3 : 4;
  pixels_.assign(static_cast<size_t>(width_) * height_ * channels, 0);
}

Color Texture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
  size_t channels = format_ == TextureFormat::RGB24 ? 3 : 4;
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * channels];
  // RGB24 stores no alpha, so its pixels read as fully opaque.
  return {FromByte(p[0]), FromByte(p[1]), FromByte(p[2]), channels == 4 ? FromByte(p[3]) : 1.0f};
}

void Texture::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  size_t channels = format_ == TextureFormat::RGB24 ? 3 : 4;
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * channels];
  // version_ grows by the number of pixels written. SetPixels and ReadPixels add their whole count
  // at once, which equals setting the same pixels one by one.
  ++version_;
  p[0] = ToByte(c.r);
  p[1] = ToByte(c.g);
  p[2] = ToByte(c.b);
  if (channels == 4) p[3] = ToByte(c.a);
}

void Texture::SetPixels(int y, const Color* row, int count) {
  if (y < 0 || y >= height_ || count < 1) return;
  size_t channels = format_ == TextureFormat::RGB24 ? 3 : 4;
  // The row starts at the left edge and colours past the texture's width are ignored, so `row`
  // needs min(count, width) entries.
  count = std::min(count, width_);
  uint8_t* p = &pixels_[static_cast<size_t>(y) * width_ * channels];
  for (int x = 0; x < count; ++x, p += channels) {
    const Color& c = row[x];
    p[0] = ToByte(c.r);
    p[1] = ToByte(c.g);
    p[2] = ToByte(c.b);
    if (channels == 4) p[3] = ToByte(c.a);
  }
  version_ += static_cast<uint64_t>(count);
}

void Texture::ReadPixels(const ScreenBuffer& screen, Rect source, int destX, int destY) {
  auto skip = [&] {
    Log::Warning("ReadPixels: the rectangle " + RectText(source) +
                 " keeps less than one pixel on the screen and the texture; nothing was read");
  };
  // Converting NaN or a huge float to int is undefined, so these are refused first. The 1e9 limit
  // also keeps x0 + w at or below 2e9, which still fits an int.
  if (!std::isfinite(source.x) || !std::isfinite(source.y) || !std::isfinite(source.width) ||
      !std::isfinite(source.height) || std::abs(source.x) > 1e9f || std::abs(source.y) > 1e9f ||
      std::abs(source.width) > 1e9f || std::abs(source.height) > 1e9f) {
    skip();
    return;
  }
  int x0 = static_cast<int>(std::floor(source.x)), y0 = static_cast<int>(std::floor(source.y));
  // The origin is rounded down but the size is cut towards zero, so a width of 1.9 reads one
  // column. A negative size leaves an empty range and ends in skip().
  int w = static_cast<int>(source.width), h = static_cast<int>(source.height);
  // Clip to the screen, then to where the pixels land in the texture.
  int cx0 = std::max({x0, 0, x0 - destX}), cy0 = std::max({y0, 0, y0 - destY});
  // Both edges stay in screen coordinates. With x0 = -2, w = 5, destX = 0 and a texture 4 wide,
  // cx0 is 0 and cx1 is min(3, screen width, 2) = 2, so screen columns 0 and 1 land in texture
  // columns 2 and 3.
  int cx1 = std::min({x0 + w, screen.Width(), x0 - destX + width_});
  int cy1 = std::min({y0 + h, screen.Height(), y0 - destY + height_});
  if (cx1 - cx0 < 1 || cy1 - cy0 < 1) {
    skip();
    return;
  }
  // Byte for byte: a screen byte read as a colour and written back is the same byte.
  size_t channels = format_ == TextureFormat::RGB24 ? 3 : 4;
  for (int y = cy0; y < cy1; ++y) {
    const uint8_t* from = screen.Data() + (static_cast<size_t>(y) * screen.Width() + cx0) * 4;
    uint8_t* to = &pixels_[(static_cast<size_t>(destY + y - y0) * width_ + (destX + cx0 - x0)) * channels];
    for (int x = cx0; x < cx1; ++x, from += 4, to += channels)
      for (size_t k = 0; k < channels; ++k) to[k] = from[k];
  }
  version_ += static_cast<uint64_t>(cx1 - cx0) * static_cast<uint64_t>(cy1 - cy0);
}

void Texture::ReadPixels(Rect source, int destX, int destY) {
  Engine* e = Engine::Current();
  if (!e) {
    Log::Error("ReadPixels: no engine is running");
    return;
  }
  ReadPixels(Graphics::Of(*e).Screen(), source, destX, destY);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, Rect rect, Vec2 pivot) {
  if (!texture) {
    Log::Error("Sprite.Create: no texture");
    return nullptr;
  }
  // The negated tests also reject a NaN width or height. A rectangle that ends exactly on the
  // texture's edge is accepted.
  if (rect.x < 0 || rect.y < 0 || !(rect.width > 0) || !(rect.height > 0) || rect.x + rect.width > texture->Width() ||
      rect.y + rect.height > texture->Height()) {
    Log::Error("Sprite.Create: the rectangle " + RectText(rect) + " lies outside the " +
               std::to_string(texture->Width()) + " x " + std::to_string(texture->Height()) + " texture");
    return nullptr;
  }
  auto s = std::make_shared<Sprite>();
  s->texture = std::move(texture);
  s->rect = rect;
  s->pivot = pivot;
  return s;
}

// ---------------- materials ----------------

float Material::GetFloat(int id) const {
  auto it = values_.find(id);
  if (it == values_.end()) return 0;
  // A value stored under this id as another type reads as 0, just like a missing id.
  if (auto* f = std::get_if<float>(&it->second)) return *f;
  return 0;
}

Vec4 Material::GetVector(int id) const {
  auto it = values_.find(id);
  if (it == values_.end()) return Vec4(0);
  if (auto* v = std::get_if<Vec4>(&it->second)) return *v;
  // Vectors and colours can be read as each other, r, g, b, a matching x, y, z, w. GetColor does
  // the reverse.
  if (auto* c = std::get_if<Color>(&it->second)) return {c->r, c->g, c->b, c->a};
  return Vec4(0);
}

Color Material::GetColor(int id) const {
  auto it = values_.find(id);
  if (it == values_.end()) return Color::Clear();
  if (auto* c = std::get_if<Color>(&it->second)) return *c;
  if (auto* v = std::get_if<Vec4>(&it->second)) return {v->x, v->y, v->z, v->w};
  return Color::Clear();
}

// ---------------- renderers ----------------

Material& Renderer::GetMaterial() {
  // The first call clones the shared material and points this renderer at the clone, so edits
  // through the returned reference do not reach other renderers. Later calls return the same
  // clone.
  if (!own_) {
    sharedMaterial = sharedMaterial ? std::make_shared<Material>(*sharedMaterial) : std::make_shared<Material>();
    own_ = true;
  }
  return *sharedMaterial;
}

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
  sharedMaterial = std::move(material);
  // A material handed in counts as the renderer's own, so GetMaterial returns it without cloning
  // and edits reach whoever else holds it. After null, GetMaterial makes a fresh one.
  own_ = sharedMaterial != nullptr;
}

// Points that remain keep their positions, added ones start at the origin, and a negative count
// empties the line.
void LineRenderer::SetPositionCount(int count) { positions_.resize(static_cast<size_t>(std::max(0, count)), Vec3(0)); }

void LineRenderer::SetPosition(int index, Vec3 p) {
  if (index < 0 || index >= PositionCount()) {
    Log::Error("LineRenderer on '" + Name() + "': point " + std::to_string(index) + " is outside 0.." +
               std::to_string(PositionCount() - 1));
    return;
  }
  positions_[static_cast<size_t>(index)] = p;
}

Vec3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= PositionCount()) {
    Log::Error("LineRenderer on '" + Name() + "': point " + std::to_string(index) + " is outside 0.." +
               std::to_string(PositionCount() - 1));
    return Vec3(0);
  }
  return positions_[static_cast<size_t>(index)];
}

Vec3 LineRenderer::WorldPosition(int index) const {
  Vec3 p = GetPosition(index);
  return useWorldSpace ? p : GetTransform().TransformPoint(p);
}

void TrailRenderer::OnLateUpdate() {
  double now = GetEngine().Time();
  // Old points expire before the emitting check, so a trail that has stopped emitting still fades
  // away.
  std::erase_if(points_, [&](const Point& p) { return now - p.birth > time; });
  if (!emitting) return;
  Vec3 here = GetTransform().Position();
  // Distance is measured from the last stored point, not from the last frame, so slow movement
  // adds up. At 0.04 per frame and a minimum of 0.1, a point is added on the third frame.
  if (points_.empty() || glm::length(here - points_.back().position) >= minVertexDistance) points_.push_back({here, now});
}

}  // namespace eng
