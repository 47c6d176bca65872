#include "ui_draw.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/engine.h"
#include "engine/log.h"
#include "scene_draw.h"

namespace render {
namespace {

ImU32 ToImColor(eng::Color c, float alpha) {
  auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha));
}

eng::Color Scaled(eng::Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

// Whether a finger that is down presses this object: the topmost target under it is the
// object or lies inside it.
bool Pressed(eng::Engine& engine, const eng::SceneObject& o) {
  for (const eng::Touch& t : engine.GetInput().Touches()) {
    if (t.phase == eng::TouchPhase::Ended || t.phase == eng::TouchPhase::Canceled) continue;
    eng::SceneObject* hit = engine.GetEventSystem().Raycast(t.position);
    if (hit && hit->GetTransform().IsChildOf(&o.GetTransform())) return true;
  }
  return false;
}

struct Box {
  ImVec2 min, max;  // in the draw list's units, top-left origin
};

// Draws inside a clip rectangle (within the list's own) until it ends; no box: no clip.
class ClipScope {
 public:
  ClipScope(ImDrawList& list, std::optional<Box> box) : list_(box ? &list : nullptr) {
    if (list_) list_->PushClipRect(box->min, box->max, true);
  }
  ~ClipScope() {
    if (list_) list_->PopClipRect();
  }
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;

 private:
  ImDrawList* list_;
};

bool Finite(float v) { return std::isfinite(v); }

// The zone rings of a "Map/ZoneClip" material over the graphic's box: the zone's circle and
// the target circle inside it. A circle holding the whole box clips nothing and is not drawn.
void DrawZoneRings(ImDrawList& list, const Box& box, eng::Vec2 rectSize, const eng::Material& m, float toPoints) {
  static const int kCenter = eng::Material::PropertyToID("_Center"), kBig = eng::Material::PropertyToID("_BigRSquare"),
                   kCenterSmall = eng::Material::PropertyToID("_CenterSmall"),
                   kSmall = eng::Material::PropertyToID("_SmallR"),
                   kTransform = eng::Material::PropertyToID("_MapTransform"),
                   kRadiusScale = eng::Material::PropertyToID("_MapRadiusScale");
  if (rectSize.x <= 0 || rectSize.y <= 0) return;
  eng::Vec4 t = m.HasProperty(kTransform) ? m.GetVector(kTransform) : eng::Vec4(1 / rectSize.x, 1 / rectSize.y, 0.5f, 0.5f);
  float radiusScale = m.HasProperty(kRadiusScale) ? m.GetFloat(kRadiusScale) : 1 / rectSize.x;
  float w = box.max.x - box.min.x, h = box.max.y - box.min.y;
  auto ring = [&](eng::Vec4 centre, float radius, eng::Color color, float thickness) {
    eng::Vec2 uv(centre.x * t.x + t.z, centre.y * t.y + t.w);
    float r = radius * radiusScale;
    if (!Finite(uv.x) || !Finite(uv.y) || !Finite(r) || r <= 0) return;
    bool holdsAll = true;
    for (float cx : {0.0f, 1.0f})
      for (float cy : {0.0f, 1.0f}) holdsAll = holdsAll && glm::length(eng::Vec2(cx, cy) - uv) < r;
    if (holdsAll) return;
    ImVec2 c(box.min.x + uv.x * w, box.max.y - uv.y * h);
    float pixels = r * w;
    if (pixels > 1e5f || std::abs(c.x) > 1e6f || std::abs(c.y) > 1e6f) return;
    list.PushClipRect(box.min, box.max, true);
    list.AddCircle(c, pixels, ToImColor(color, 1), std::clamp(static_cast<int>(pixels), 24, 128), thickness);
    list.PopClipRect();
  };
  float thickness = std::max(1.5f, 4 * toPoints * w / std::max(1.0f, rectSize.x));
  ring(m.GetVector(kCenter), std::sqrt(std::max(0.0f, m.GetFloat(kBig))), {0.22f, 0.776f, 0.957f, 0.95f}, thickness);
  ring(m.GetVector(kCenterSmall), m.GetFloat(kSmall), {1, 1, 1, 0.9f}, thickness * 0.7f);
}

// Draws a text's icon from the icon face, centred in its box at 70 % of the box's smaller
// side; false (nothing drawn) without the face or when the face lacks one of its characters.
bool DrawIcon(ImDrawList& list, const eng::Text& text, const ImFont* icons, const Box& box, ImU32 color) {
  if (text.icon.empty() || !icons) return false;
  const char* p = text.icon.c_str();
  const char* end = p + text.icon.size();
  while (p < end) {
    unsigned int c = 0;
    int used = ImTextCharFromUtf8(&c, p, end);
    if (used <= 0 || c > 0xFFFF || !icons->FindGlyphNoFallback(static_cast<ImWchar>(c))) return false;
    p += used;
  }
  float size = std::max(1.0f, std::min(box.max.x - box.min.x, box.max.y - box.min.y) * 0.7f);
  ImVec2 extent = icons->CalcTextSizeA(size, FLT_MAX, 0, text.icon.c_str(), end);
  ImVec2 at((box.min.x + box.max.x - extent.x) * 0.5f, (box.min.y + box.max.y - extent.y) * 0.5f);
  list.AddText(const_cast<ImFont*>(icons), size, ImVec2(std::round(at.x), std::round(at.y)), color,
               text.icon.c_str(), end);
  return true;
}

}  // namespace

UiDraw::~UiDraw() {
  for (auto& [key, upload] : uploads_)
    if (upload.name) glDeleteTextures(1, &upload.name);
}

void UiDraw::CollectGlyphs(const eng::FrameView& frame, Fonts& fonts) {
  for (eng::Graphic& g : frame.widgets)
    if (auto* t = dynamic_cast<eng::Text*>(&g); t && t->IsActiveAndEnabled()) {
      fonts.Need(t->text);
      if (!t->icon.empty()) fonts.NeedIcon(t->icon);
    }
}

ImTextureID UiDraw::TextureOf(const std::shared_ptr<eng::Texture>& texture, const SceneDraw& scene) {
  auto id = [](GLuint name) { return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(name)); };
  if (GLuint drawn = scene.TextureFor(texture.get())) return id(drawn);
  // A texture the game fills itself: its pixels go up again when they changed.
  Upload& u = uploads_[texture.get()];
  if (u.texture.expired() || u.texture.lock() != texture || u.version != texture->Version()) {
    u.texture = texture;
    u.version = texture->Version();
    if (!UploadTexture(u.name, texture->Width(), texture->Height(), texture->Format() == eng::TextureFormat::RGBA32,
                       texture->Pixels().data(), false, false))
      eng::Log::Warning("window: the driver refused the picture '" + texture->name + "' (" +
                        std::to_string(texture->Width()) + " x " + std::to_string(texture->Height()) +
                        "); drawn in flat colour without it");
  }
  return u.name ? id(u.name) : nullptr;
}

const UiDraw::Coverage& UiDraw::CoverageOf(const std::shared_ptr<eng::Texture>& texture) {
  Coverage& c = coverage_[texture.get()];
  if (!c.texture.expired() && c.texture.lock() == texture && c.version == texture->Version()) return c;
  c.texture = texture;
  c.version = texture->Version();
  c.opaque = true;
  c.shown = {};
  const int w = texture->Width(), h = texture->Height();
  const std::vector<uint8_t>& pixels = texture->Pixels();
  if (texture->Format() != eng::TextureFormat::RGBA32 || w <= 0 || h <= 0 || pixels.size() < static_cast<size_t>(w) * h * 4)
    return c;
  c.shown = SummedGrid(w, h, [&](int x, int y) { return pixels[(static_cast<size_t>(y) * w + x) * 4 + 3] != 0; });
  c.opaque = c.shown.CountIn(0, 0, w, h) == static_cast<uint32_t>(w) * static_cast<uint32_t>(h);
  if (c.opaque) c.shown = {};
  return c;
}

void UiDraw::AddShownImage(ImDrawList& list, ImTextureID id, const std::shared_ptr<eng::Texture>& texture, ImVec2 min,
                           ImVec2 max, ImVec2 t0, ImVec2 t1, ImU32 color, bool trim, std::optional<ImVec4> clip) {
  const float tw = static_cast<float>(texture->Width()), th = static_cast<float>(texture->Height());
  if (clip) {
    // Only what lies inside the clip is drawn: a large picture behind a small mask (the map
    // behind the minimap's window) gives its cells inside the window only.
    if (max.x <= min.x || max.y <= min.y) return;
    ImVec2 a(std::max(min.x, clip->x), std::max(min.y, clip->y)), b(std::min(max.x, clip->z), std::min(max.y, clip->w));
    if (a.x >= b.x || a.y >= b.y) return;
    auto texel = [&](ImVec2 p) {
      return ImVec2(t0.x + (t1.x - t0.x) * (p.x - min.x) / (max.x - min.x), t0.y + (t1.y - t0.y) * (p.y - min.y) / (max.y - min.y));
    };
    ImVec2 ta = texel(a), tb = texel(b);
    min = a, max = b, t0 = ta, t1 = tb;
  }
  auto whole = [&] { list.AddImage(id, min, max, ImVec2(t0.x / tw, t0.y / th), ImVec2(t1.x / tw, t1.y / th), color); };
  // Cells of about this many list units; a small picture is not worth the extra triangles.
  constexpr float kCell = 16;
  float w = max.x - min.x, h = max.y - min.y;
  if (!trim || (color & IM_COL32_A_MASK) == 0 || w * h < 4 * kCell * kCell) return whole();
  const Coverage& c = CoverageOf(texture);
  if (c.opaque) return whole();
  int nx = std::clamp(static_cast<int>(w / kCell), 1, 96), ny = std::clamp(static_cast<int>(h / kCell), 1, 96);
  auto along = [](float a, float b, int i, int n) { return i == n ? b : a + (b - a) * static_cast<float>(i) / n; };
  // A cell shows when any texel that linear filtering reads for it does: one texel of margin.
  auto shows = [&](int i, int j) {
    float xa = along(t0.x, t1.x, i, nx), xb = along(t0.x, t1.x, i + 1, nx);
    float ya = along(t0.y, t1.y, j, ny), yb = along(t0.y, t1.y, j + 1, ny);
    int x0 = static_cast<int>(std::floor(std::min(xa, xb))) - 1, x1 = static_cast<int>(std::ceil(std::max(xa, xb))) + 1;
    int y0 = static_cast<int>(std::floor(std::min(ya, yb))) - 1, y1 = static_cast<int>(std::ceil(std::max(ya, yb))) + 1;
    return c.shown.CountIn(x0, y0, x1, y1) > 0;
  };
  // Rows of cells become runs of shown cells; rows with the same runs become one band.
  std::vector<std::pair<int, int>> runs, band;
  int bandStart = 0;
  auto addBand = [&](int j0, int j1) {
    for (auto [i0, i1] : band) {
      ImVec2 a(along(min.x, max.x, i0, nx), along(min.y, max.y, j0, ny)),
          b(along(min.x, max.x, i1, nx), along(min.y, max.y, j1, ny));
      ImVec2 ua(along(t0.x, t1.x, i0, nx) / tw, along(t0.y, t1.y, j0, ny) / th),
          ub(along(t0.x, t1.x, i1, nx) / tw, along(t0.y, t1.y, j1, ny) / th);
      list.AddImage(id, a, b, ua, ub, color);
    }
  };
  for (int j = 0; j <= ny; ++j) {
    runs.clear();
    for (int i = 0; j < ny && i < nx; ++i) {
      if (!shows(i, j)) continue;
      if (!runs.empty() && runs.back().second == i) ++runs.back().second;
      else runs.emplace_back(i, i + 1);
    }
    if (j < ny && runs == band) continue;
    addBand(bandStart, j);
    band.swap(runs);
    bandStart = j;
  }
}

void UiDraw::Draw(eng::Engine& engine, ImDrawList& list, const Fonts& fonts, const SceneDraw& scene, float height,
                  float toPoints) {
  std::erase_if(uploads_, [](auto& u) {
    if (!u.second.texture.expired()) return false;
    if (u.second.name) glDeleteTextures(1, &u.second.name);
    return true;
  });
  std::erase_if(coverage_, [](auto& c) { return c.second.texture.expired(); });
  ImFont* font = fonts.Face();
  // One order for drawing and for taps: what is drawn last is what a tap hits.
  for (eng::Graphic* g : eng::GraphicsInDrawOrder(engine)) {
    eng::SceneObject& o = g->Object();
    if (o.IsHidden()) continue;
    eng::RectTransform* rtp = g->Rect();
    if (!rtp) continue;
    eng::RectTransform& rt = *rtp;
    eng::Rect r = rt.ScreenRect();
    auto toBox = [&](const eng::Rect& s) {
      return Box{{s.x * toPoints, (height - s.y - s.height) * toPoints},
                 {(s.x + s.width) * toPoints, (height - s.y) * toPoints}};
    };
    Box box = toBox(r);
    // Masks above it clip it for everything drawn below, its toggle or slider look included.
    std::optional<eng::Rect> clip = eng::ClipRectOf(*g);
    if (clip && (clip->width <= 0 || clip->height <= 0)) continue;
    ClipScope scope(list, clip ? std::optional<Box>(toBox(*clip)) : std::nullopt);
    float boxWidth = box.max.x - box.min.x;
    auto* button = o.GetComponent<eng::Button>();
    auto* toggle = o.GetComponent<eng::Toggle>();
    auto* slider = o.GetComponent<eng::Slider>();

    {
      float alpha = g->color.a > 0 ? g->EffectiveAlpha() / g->color.a : 0;
      eng::Color color = g->color;
      if (auto* image = dynamic_cast<eng::Image*>(g)) {
        const eng::Sprite* picture = image->picture.get();
        if (button && !button->IsInteractable()) color = Scaled(color, 0.6f);
        else if (button && Pressed(engine, o)) {
          // Its pressed picture, else a darker look.
          if (button->pressedPicture) picture = button->pressedPicture.get();
          else color = Scaled(color, 0.72f);
        }
        ImVec2 max = box.max;
        float fill = image->type == eng::Image::Type::Filled ? std::clamp(image->fillAmount, 0.0f, 1.0f) : 1.0f;
        max.x = box.min.x + boxWidth * fill;
        ImTextureID id = picture && picture->texture ? TextureOf(picture->texture, scene) : nullptr;
        if (id) {
          // The sprite's rectangle of its texture, in texture coordinates (rows bottom up).
          eng::Rect pr = picture->rect;
          AddShownImage(list, id, picture->texture, box.min, max, ImVec2(pr.x, pr.y + pr.height),
                        ImVec2(pr.x + pr.width * fill, pr.y), ToImColor(color, alpha),
                        !scene.TextureFor(picture->texture.get()),
                        ImVec4(list.GetClipRectMin().x, list.GetClipRectMin().y, list.GetClipRectMax().x,
                               list.GetClipRectMax().y));
        } else if (!image->sprite.empty()) {
          // A named picture this build does not ship: a muted card in its place, outlined,
          // so the layout still reads without a white block.
          eng::Color card{color.r * 0.3f, color.g * 0.34f, color.b * 0.4f, color.a * 0.85f};
          list.AddRectFilled(box.min, max, ToImColor(card, alpha));
          list.AddRect(box.min, max, ToImColor({color.r * 0.6f, color.g * 0.64f, color.b * 0.7f, color.a}, alpha), 0, 0,
                       std::max(1.0f, toPoints * 2));
        } else {
          list.AddRectFilled(box.min, max, ToImColor(color, alpha));
        }
      } else if (auto* raw = dynamic_cast<eng::RawImage*>(g)) {
        ImTextureID id = raw->texture ? TextureOf(raw->texture, scene) : nullptr;
        eng::Rect uv = raw->uvRect;
        if (id)
          list.AddImage(id, box.min, box.max, ImVec2(uv.x, uv.y + uv.height), ImVec2(uv.x + uv.width, uv.y),
                        ToImColor(color, alpha));
        else list.AddRectFilled(box.min, box.max, ToImColor(color, alpha));
      } else if (auto* text = dynamic_cast<eng::Text*>(g)) {
        if (DrawIcon(list, *text, fonts.Icons(), box, ToImColor(color, alpha))) continue;
        if (text->text.empty() || !font) continue;  // nothing to write
        float size = std::max(1.0f, text->fontSize * std::abs(rt.LossyScale().y) * toPoints);
        float wrap = std::max(1.0f, boxWidth);
        // Line by line, so each line takes the alignment; the block is centred vertically.
        std::vector<std::pair<const char*, const char*>> lines;
        const char* p = text->text.c_str();
        const char* end = p + text->text.size();
        while (p < end) {
          const char* lineEnd = std::find(p, end, '\n');
          const char* s = p;
          while (s < lineEnd) {
            const char* cut = font->CalcWordWrapPositionA(size / font->FontSize, s, lineEnd, wrap);
            if (cut == s) cut = s + 1;
            lines.emplace_back(s, cut);
            s = cut;
            while (s < lineEnd && *s == ' ') ++s;
          }
          if (p == lineEnd) lines.emplace_back(p, p);
          p = lineEnd < end ? lineEnd + 1 : end;
        }
        float lineHeight = size;
        float y = (box.min.y + box.max.y) * 0.5f - lineHeight * static_cast<float>(lines.size()) * 0.5f;
        for (auto [s, e] : lines) {
          float w = font->CalcTextSizeA(size, FLT_MAX, 0, s, e).x;
          float x = text->alignment == eng::Text::Align::Left     ? box.min.x
                    : text->alignment == eng::Text::Align::Right ? box.max.x - w
                                                                  : (box.min.x + box.max.x - w) * 0.5f;
          list.AddText(font, size, ImVec2(std::round(x), std::round(y)), ToImColor(color, alpha), s, e);
          y += lineHeight;
        }
      }
    }

    if (g->material && g->material->shader == "Map/ZoneClip") DrawZoneRings(list, box, rt.Size(), *g->material, toPoints);

    // A slider's or toggle's own look goes over the first graphic of its object.
    if (g != o.GetComponent<eng::Graphic>()) continue;
    if (slider && !o.GetTransform().ChildCount()) {
      // A bare slider shows its value as a bar over its track.
      ImVec2 max(box.min.x + boxWidth * std::clamp(slider->NormalizedValue(), 0.0f, 1.0f), box.max.y);
      list.AddRectFilled(box.min, max, ToImColor({1, 0.8f, 0.2f, 1}, 1));
    }
    if (toggle) {
      // A check box at the toggle's left edge, filled while on; small enough to leave the
      // toggle's face to its caption and picture.
      float side = std::min(box.max.y - box.min.y, boxWidth) * 0.6f;
      ImVec2 a(box.min.x + side * 0.2f, (box.min.y + box.max.y - side) * 0.5f), b(a.x + side, a.y + side);
      list.AddRectFilled(a, b, ToImColor(eng::Color::White(), 1));
      list.AddRect(a, b, ToImColor({0.2f, 0.2f, 0.2f, 1}, 1), 0, 0, std::max(1.0f, side * 0.08f));
      if (toggle->IsOn()) {
        ImVec2 p1(a.x + side * 0.2f, a.y + side * 0.55f), p2(a.x + side * 0.42f, a.y + side * 0.78f),
            p3(a.x + side * 0.82f, a.y + side * 0.25f);
        list.AddPolyline(std::vector<ImVec2>{p1, p2, p3}.data(), 3, ToImColor({0.1f, 0.6f, 0.2f, 1}, 1), 0,
                         std::max(1.5f, side * 0.14f));
      }
    }
  }
}

}  // namespace render
