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

void UiDraw::Draw(eng::Engine& engine, ImDrawList& list, const Fonts& fonts, const SceneDraw& scene, float height,
                  float toPoints) {
  std::erase_if(uploads_, [](auto& u) {
    if (!u.second.texture.expired()) return false;
    if (u.second.name) glDeleteTextures(1, &u.second.name);
    return true;
  });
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
          float tw = static_cast<float>(picture->texture->Width()), th = static_cast<float>(picture->texture->Height());
          eng::Rect pr = picture->rect;
          ImVec2 uv0(pr.x / tw, (pr.y + pr.height) / th), uv1((pr.x + pr.width * fill) / tw, pr.y / th);
          list.AddImage(id, box.min, max, uv0, uv1, ToImColor(color, alpha));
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
