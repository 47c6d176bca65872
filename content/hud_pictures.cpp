// The HUD's pictures, each a few lines of shape arithmetic over a small texture.
#include <algorithm>
#include <cmath>
#include <functional>

#include "hud.h"

namespace content::hud {

namespace {

// A picture of `w` x `h` texels whose colour at (u, v), each 0..1 from the lower left, is
// given by `at`.
std::shared_ptr<eng::Sprite> Picture(const char* name, int w, int h, const std::function<eng::Color(float, float)>& at) {
  auto texture = std::make_shared<eng::Texture>(w, h);
  texture->name = name;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) texture->SetPixel(x, y, at((x + 0.5f) / w, (y + 0.5f) / h));
  return eng::Sprite::Create(texture, {0, 0, static_cast<float>(w), static_cast<float>(h)});
}

float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// 1 inside a rounded rectangle of half-size (hx, hy) and corner radius r (all in texels),
// smoothed over one texel at its edge.
float InRoundedBox(float px, float py, float hx, float hy, float r) {
  float qx = std::max(std::abs(px) - (hx - r), 0.0f), qy = std::max(std::abs(py) - (hy - r), 0.0f);
  float d = std::hypot(qx, qy) - r;
  return std::clamp(0.5f - d, 0.0f, 1.0f);
}

}  // namespace

std::shared_ptr<eng::Sprite> VignettePicture() {
  return Picture("Vignette", 96, 54, [](float u, float v) {
    float dx = (u - 0.5f) * 2, dy = (v - 0.5f) * 2;
    float r = std::sqrt(dx * dx + dy * dy) / std::sqrt(2.0f);
    return eng::Color{1, 1, 1, Smooth((r - 0.45f) / 0.55f)};
  });
}

std::shared_ptr<eng::Sprite> HitMarkerPicture() {
  return Picture("HitMarker", 64, 64, [](float u, float v) {
    float x = std::abs(u - 0.5f) * 64, y = std::abs(v - 0.5f) * 64;
    float along = (x + y) / std::sqrt(2.0f), across = std::abs(x - y) / std::sqrt(2.0f);
    float a = std::clamp(2.2f - across, 0.0f, 1.0f) * std::clamp(along - 9, 0.0f, 1.0f) * std::clamp(27 - along, 0.0f, 1.0f);
    return eng::Color{1, 1, 1, a};
  });
}

std::shared_ptr<eng::Sprite> GlowPicture() {
  return Picture("Glow", 48, 48, [](float u, float v) {
    float a = std::clamp(1 - std::hypot(u - 0.5f, v - 0.5f) * 2, 0.0f, 1.0f);
    return eng::Color{1, 1, 1, a * a};
  });
}

std::shared_ptr<eng::Sprite> PillPicture(int width, int height) {
  float hx = width * 0.5f, hy = height * 0.5f;
  return Picture("Pill", width, height, [=](float u, float v) {
    return eng::Color{1, 1, 1, InRoundedBox((u - 0.5f) * width, (v - 0.5f) * height, hx, hy, std::min(hx, hy))};
  });
}

std::shared_ptr<eng::Sprite> FadeBarPicture() {
  return Picture("FadeBar", 64, 8, [](float u, float) { return eng::Color{1, 1, 1, Smooth(u * 1.4f - 0.2f)}; });
}

std::shared_ptr<eng::Sprite> AltitudeScalePicture() {
  constexpr int kW = 24, kH = 240;  // half the gauge's 30 x 480 reference units
  return Picture("AltitudeScale", kW, kH, [](float u, float v) {
    float px = (u - 0.5f) * kW, py = (v - 0.5f) * kH;
    // The track: a dark rounded bar, the travel's stretch of it lighter.
    float y = v * 480 - 240;  // reference units from the gauge's centre
    bool travel = y >= -101 && y <= 139;
    float track = InRoundedBox(px, py, 5, kH * 0.5f - 1, 5);
    eng::Color c{0.05f, 0.06f, 0.08f, 0.55f * track};
    if (travel && std::abs(px) < 2) c = {1, 1, 1, 0.5f};
    // Ticks every 50 units of ground distance; the one at 0 and at 200 longer.
    for (int h = 0; h <= 200; h += 50) {
      float at = h / 200.0f * 240 - 101;
      float half = (h == 0 || h == 200) ? 11.0f : 7.0f;
      if (std::abs(y - at) < 1.6f && std::abs(px) < half) c = {1, 1, 1, 0.85f};
    }
    return c;
  });
}

std::shared_ptr<eng::Sprite> PointerPicture() {
  return Picture("Pointer", 32, 24, [](float u, float v) {
    // A triangle pointing left: its height shrinks towards the tip.
    float half = u * 0.5f;
    float inside = std::clamp((half - std::abs(v - 0.5f)) * 24 + 0.5f, 0.0f, 1.0f);
    return eng::Color{1, 1, 1, inside};
  });
}

}  // namespace content::hud
