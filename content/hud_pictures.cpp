// The HUD's pictures, each a few lines of shape arithmetic over a small texture.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "hud.h"
#include "screen_art.h"

namespace content::hud {

namespace {

std::shared_ptr<eng::Sprite> Picture(const char* name, int w, int h, const std::function<eng::Color(float, float)>& at) {
  return art::Paint(w, h, name, at);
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

// A band along the screen's edges, deepest at the edge and in the corners, clear inside a
// rounded rectangle: the middle of the view is left out of the picture, and so out of the
// pixels a frame blends (on a software rasteriser a full-screen wash costs a tenth of the
// frame). Distances in the 1920 x 1080 screen the picture is stretched over.
std::shared_ptr<eng::Sprite> VignettePicture() {
  return Picture("Vignette", 96, 54, [](float u, float v) {
    constexpr float kBand = 130;
    float fromSide = std::min(u, 1 - u) * 1920, fromEnd = std::min(v, 1 - v) * 1080;
    float depth = std::hypot(std::max(kBand - fromSide, 0.0f), std::max(kBand - fromEnd, 0.0f)) / kBand;
    return eng::Color{1, 1, 1, Smooth(depth)};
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

std::shared_ptr<eng::Sprite> FramePicture(int width, int height, float border) {
  float hx = width * 0.5f, hy = height * 0.5f;
  return Picture("Frame", width, height, [=](float u, float v) {
    float px = (u - 0.5f) * width, py = (v - 0.5f) * height;
    float outer = InRoundedBox(px, py, hx, hy, 4), inner = InRoundedBox(px, py, hx - border, hy - border, 3);
    return eng::Color{1, 1, 1, std::clamp(outer - inner, 0.0f, 1.0f)};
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

std::shared_ptr<eng::Sprite> CartridgesPicture() {
  // Three rounds side by side, in millimetres: the rim, the brass case, its neck, the bullet.
  const eng::Color brass{0.86f, 0.68f, 0.3f, 1}, rim{0.7f, 0.54f, 0.22f, 1}, copper{0.8f, 0.46f, 0.26f, 1};
  std::vector<art::Facet> f;
  for (int i = 0; i < 3; ++i) {
    const float x = (i - 1) * 12.5f;
    auto box = [&](float x0, float y0, float x1, float y1, eng::Color c) {
      f.push_back({{{x + x0, y0}, {x + x1, y0}, {x + x1, y1}, {x + x0, y1}}, c});
    };
    box(-5.2f, -28, 5.2f, -25.5f, rim);
    box(-4.8f, -25.5f, 4.8f, 6, brass);
    f.push_back({{{x - 4.8f, 6}, {x + 4.8f, 6}, {x + 3.2f, 10}, {x - 3.2f, 10}}, brass});
    box(-3.2f, 10, 3.2f, 17, copper);
    f.push_back({{{x - 3.2f, 17}, {x + 3.2f, 17}, {x + 0.6f, 28}, {x - 0.6f, 28}}, copper});
  }
  return art::Silhouette(f, 48, 64, "Cartridges");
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
