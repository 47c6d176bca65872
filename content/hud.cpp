/*
 * Paints the round pictures of the sticks and buttons texel by texel, and sets widgets out from
 * the top-left layout table. RoundButton and Put both turn a Place into engine coordinates through
 * CentreOf and SizeOf, so a built widget and a moved one agree. Art is passed in ready made, so
 * controls share sprites instead of painting their own.
 */
#include "hud.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui.h"
#include "noise.h"
#include "shell_templates.h"

namespace content::hud {

namespace {

constexpr int kArtSize = 128;       // texels across a button's picture
constexpr float kRingWidth = 4.5f;  // texels

}  // namespace

std::shared_ptr<eng::Sprite> Disc(eng::Color fill, eng::Color ring) {
  auto texture = std::make_shared<eng::Texture>(kArtSize, kArtSize);
  texture->name = "RoundButton";
  const float r = kArtSize * 0.5f;
  std::vector<eng::Color> row(kArtSize);
  for (int y = 0; y < kArtSize; ++y) {
    for (int x = 0; x < kArtSize; ++x) {
      float d = Hypot(x + 0.5f - r, y + 0.5f - r);
      // With r = 64 the fill gives way to the ring between d = 58.5 and 59.5, and the rim fades
      // out from 63 to 64.
      float outside = std::clamp(d - (r - 1), 0.0f, 1.0f);           // 1 beyond the rim
      float inRing = std::clamp(d - (r - 1 - kRingWidth), 0.0f, 1.0f);  // 1 in the ring
      eng::Color c = ring;
      c.a = ring.a * inRing + fill.a * (1 - inRing);
      if (inRing < 1) {
        // The ring's share of the blended alpha, so a fainter layer tints the edge less; the floor
        // avoids dividing by zero when both are clear.
        float k = ring.a * inRing / std::max(c.a, 1e-4f);
        c.r = ring.r * k + fill.r * (1 - k);
        c.g = ring.g * k + fill.g * (1 - k);
        c.b = ring.b * k + fill.b * (1 - k);
      }
      c.a *= 1 - outside;
      row[static_cast<size_t>(x)] = c;
    }
    texture->SetPixels(y, row.data(), kArtSize);
  }
  return eng::Sprite::Create(texture, {0, 0, kArtSize, kArtSize});
}

// kMoveStick's (260, 800) becomes (-700, -260): left of the centre and below it.
eng::Vec2 CentreOf(const Place& p) { return {p.x - 960, 540 - p.y}; }
eng::Vec2 SizeOf(const Place& p) { return {p.width, p.height}; }

StickArt MakeStickArt() { return {Disc({0, 0, 0, 0.3f}, {1, 1, 1, 0.55f}), Disc({1, 1, 1, 0.8f}, {1, 1, 1, 0.95f})}; }

void PaintStick(eng::Image& base, eng::Image& handle, const StickArt& art) {
  base.picture = art.base;
  base.color = eng::Color::White();
  handle.picture = art.handle;
  handle.color = eng::Color::White();
}

ButtonArt MakeButtonArt() {
  return {Disc({0, 0, 0, 0.35f}, {1, 1, 1, 0.6f}), Disc({0, 0, 0, 0.55f}, {1, 1, 1, 1})};
}

eng::SceneObject& RoundButton(eng::SceneObject& parent, const std::string& name, const Place& place,
                              const std::string& caption, const char* icon, const ButtonArt& art) {
  auto& o = Widget(parent, name, CentreOf(place), SizeOf(place));
  auto* image = o.AddComponent<eng::Image>();
  image->picture = art.normal;
  auto* button = o.AddComponent<eng::Button>();
  button->pressedPicture = art.pressed;
  auto& label = Label(o, "Label", {0, 0}, SizeOf(place), caption);
  auto* text = label.GetComponent<eng::Text>();
  text->color = {1, 1, 1, 0.9f};
  // The 180-unit fire button would get 54 and is capped at 44.
  text->fontSize = static_cast<int>(std::clamp(place.height * 0.3f, 24.0f, 44.0f));
  text->icon = icon;
  return o;
}

void Put(eng::SceneObject& widget, const Place& place) {
  // The cast is unchecked, so the widget must have a RectTransform.
  auto& rt = static_cast<eng::RectTransform&>(widget.GetTransform());
  rt.sizeDelta = SizeOf(place);
  rt.SetAnchoredPosition(CentreOf(place));
}

}  // namespace content::hud
