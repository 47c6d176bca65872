/*
 * Paints the screen's pictures in code and hands them to their images when they are first needed.
 * Most painters give Paint a function that returns the colour at a point, with v rising from the
 * bottom, and build that colour in layers from back to front with Over. Edges are softened by
 * turning a distance in texels into alpha. The logo first draws its letters into a StrokeField and
 * colours from that. ScreenArt keeps the makers until its first Pose, runs them once and switches
 * itself off; later additions are painted at once.
 */
#include "screen_art.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace content {

namespace art {

namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
// e0 may be larger than e1, which turns the ramp round: Smooth(0.35, 0, v) is 1 at v = 0 and falls
// to 0 at 0.35. The two must differ, or this divides by zero.
float Smooth(float e0, float e1, float x) {
  float t = Clamp01((x - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}
// Blends alpha along with colour and does not clamp t, so callers keep it within 0..1.
eng::Color Mix(eng::Color a, eng::Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// `top` laid over `under` (straight alpha).
eng::Color Over(eng::Color under, eng::Color top) {
  // Two layers of alpha 0.5 give 0.5 + 0.5 * 0.5 = 0.75. Colours are weighted by their share of
  // that and divided by it, so a nearly clear result returns early instead of dividing by about
  // zero.
  float a = top.a + under.a * (1 - top.a);
  if (a <= 1e-5f) return eng::Color::Clear();
  auto ch = [&](float t, float u) { return (t * top.a + u * under.a * (1 - top.a)) / a; };
  return {ch(top.r, under.r), ch(top.g, under.g), ch(top.b, under.b), a};
}
// Multiplies the alpha the colour already has, so a half-clear colour stays half-clear where a
// shape covers it fully.
eng::Color WithAlpha(eng::Color c, float a) { return {c.r, c.g, c.b, c.a * a}; }

// Signed distance to a rounded rectangle of half-size `half` about the origin.
float RoundedBox(eng::Vec2 p, eng::Vec2 half, float radius) {
  // Negative inside, positive outside. With half 10 by 10 and radius 2, the point (13, 0) gives q
  // = (5, -8) and 5 - 2 = 3; the centre gives q = (-8, -8) and -8 - 2 = -10.
  eng::Vec2 q = glm::abs(p) - half + eng::Vec2(radius);
  return glm::length(glm::max(q, eng::Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

// Distance from `p` to the segment a..b.
float ToSegment(eng::Vec2 p, eng::Vec2 a, eng::Vec2 b) {
  eng::Vec2 ab = b - a;
  // The floor on the divisor covers a segment of no length: t is then 0 and the result is the
  // distance to a.
  float t = Clamp01(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-6f));
  return glm::length(p - (a + ab * t));
}

// A distance field of strokes: each cell the distance to the nearest stroke, filled only
// within `reach` of a stroke (farther cells stay at `reach`).
class StrokeField {
 public:
  StrokeField(int width, int height, float reach)
      : w_(width), h_(height), reach_(reach), d_(static_cast<size_t>(width) * height, reach) {}
  void Segment(eng::Vec2 a, eng::Vec2 b) {
    // Visits only the segment's bounding box grown by the reach and cut to the grid; cells beyond
    // it are farther away than the reach and would not change.
    int x0 = std::max(0, static_cast<int>(std::floor(std::min(a.x, b.x) - reach_)));
    int x1 = std::min(w_ - 1, static_cast<int>(std::ceil(std::max(a.x, b.x) + reach_)));
    int y0 = std::max(0, static_cast<int>(std::floor(std::min(a.y, b.y) - reach_)));
    int y1 = std::min(h_ - 1, static_cast<int>(std::ceil(std::max(a.y, b.y) + reach_)));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        float& cell = d_[static_cast<size_t>(y) * w_ + x];
        // Keeping the smaller distance makes the order of strokes irrelevant and lets crossing
        // strokes merge without a seam.
        cell = std::min(cell, ToSegment({x + 0.5f, y + 0.5f}, a, b));
      }
  }
  void Line(const std::vector<eng::Vec2>& points) {
    for (size_t i = 1; i < points.size(); ++i) Segment(points[i - 1], points[i]);
  }
  float At(int x, int y) const {
    // Callers may ask outside the grid, as the logo's shifted shadow does, and get the value of an
    // empty cell.
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return reach_;
    return d_[static_cast<size_t>(y) * w_ + x];
  }

 private:
  int w_, h_;
  float reach_;
  std::vector<float> d_;
};

// The logo's letters as strokes in a cell 0.8 wide (the I 0.3) and 1 high, y up.
struct Glyph {
  float advance;
  std::vector<std::vector<eng::Vec2>> strokes;
};

std::vector<eng::Vec2> Arc(eng::Vec2 centre, eng::Vec2 radii, float fromDeg, float toDeg, int steps) {
  std::vector<eng::Vec2> points;
  // Both ends are included, so there are steps + 1 points. An end angle below the start runs the
  // arc clockwise.
  for (int i = 0; i <= steps; ++i) {
    float a = (fromDeg + (toDeg - fromDeg) * i / steps) * eng::math::kDeg2Rad;
    points.push_back(centre + eng::Vec2(std::cos(a) * radii.x, std::sin(a) * radii.y));
  }
  return points;
}

Glyph GlyphOf(char c) {
  switch (c) {
    case 'L': return {0.75f, {{{0, 1}, {0, 0}, {0.68f, 0}}}};
    case 'A': return {0.86f, {{{0, 0}, {0.4f, 1}, {0.8f, 0}}, {{0.17f, 0.36f}, {0.63f, 0.36f}}}};
    case 'S': {
      std::vector<eng::Vec2> s = Arc({0.39f, 0.75f}, {0.36f, 0.25f}, 10, 270, 10);
      std::vector<eng::Vec2> lower = Arc({0.39f, 0.25f}, {0.38f, 0.25f}, 90, -190, 10);
      // The upper arc ends and the lower one starts at (0.39, 0.5), so the repeated point is left
      // out and the S is one unbroken stroke. The R joins its bowl in the same way.
      s.insert(s.end(), lower.begin() + 1, lower.end());
      return {0.86f, {s}};
    }
    case 'T': return {0.82f, {{{0, 1}, {0.8f, 1}}, {{0.4f, 1}, {0.4f, 0}}}};
    case 'C': return {0.86f, {Arc({0.45f, 0.5f}, {0.43f, 0.5f}, 50, 310, 16)}};
    case 'I': return {0.36f, {{{0.1f, 1}, {0.1f, 0}}}};
    case 'R': {
      std::vector<eng::Vec2> bowl{{0, 0}, {0, 1}, {0.45f, 1}};
      std::vector<eng::Vec2> curve = Arc({0.45f, 0.75f}, {0.3f, 0.25f}, 90, -90, 8);
      bowl.insert(bowl.end(), curve.begin() + 1, curve.end());
      bowl.push_back({0, 0.5f});
      return {0.88f, {bowl, {{0.38f, 0.5f}, {0.76f, 0}}}};
    }
    case 'E': return {0.78f, {{{0.7f, 1}, {0, 1}, {0, 0}, {0.7f, 0}}, {{0, 0.5f}, {0.56f, 0.5f}}}};
    // The space lands here: no strokes, just half a cell of advance.
    default: return {0.5f, {}};
  }
}

}  // namespace

// Calls shade once for each texel, at its centre, so u and v never quite reach 0 or 1. Row 0 is
// the bottom of the picture.
Picture Paint(int width, int height, const std::string& name, const std::function<eng::Color(float, float)>& shade) {
  auto texture = std::make_shared<eng::Texture>(width, height);
  texture->name = name;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      texture->SetPixel(x, y, shade((x + 0.5f) / width, (y + 0.5f) / height));
  return eng::Sprite::Create(texture, {0, 0, static_cast<float>(width), static_cast<float>(height)});
}

Picture Silhouette(const std::vector<Facet>& facets, int width, int height, const std::string& name) {
  using P = eng::Vec2;
  P lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (const Facet& f : facets)
    for (const P& c : f.c) lo = glm::min(lo, c), hi = glm::max(hi, c);
  // With no facets the limits would still be the huge starting values; a single point keeps the
  // scale and middle finite, and the picture comes out clear.
  if (facets.empty()) lo = hi = P(0);
  // Leaves 5 texels free on each side and takes the tighter fit, so the shape is not stretched. A
  // 4 by 1 shape in 200 by 100 gets min(190 / 4, 90 / 1) = 47.5.
  const float scale = std::min((width - 10) / std::max(hi.x - lo.x, 1e-6f), (height - 10) / std::max(hi.y - lo.y, 1e-6f));
  const P mid = (lo + hi) * 0.5f;
  // Distance inside a convex shape (either winding), negative outside.
  auto inside = [](const Facet& f, P q) {
    P centre = (f.c[0] + f.c[1] + f.c[2] + f.c[3]) * 0.25f;
    float d = std::numeric_limits<float>::max();
    for (int i = 0; i < 4; ++i) {
      P a = f.c[i], e = f.c[(i + 1) % 4] - a;
      float len = glm::length(e);
      // A repeated corner gives an edge with no direction; skipping it lets a triangle be passed
      // as four corners.
      if (len < 1e-6f) continue;
      // The centre is on the inner side of each edge, so its sign tells which side counts as
      // inside, whatever the winding.
      float side = e.x * (centre.y - a.y) - e.y * (centre.x - a.x) >= 0 ? 1.0f : -1.0f;
      d = std::min(d, side * (e.x * (q.y - a.y) - e.y * (q.x - a.x)) / len);
    }
    return d;
  };
  const eng::Color outline{0.08f, 0.09f, 0.1f, 1};
  return Paint(width, height, name, [&](float u, float v) {
    P q = mid + P((u - 0.5f) * width, (v - 0.5f) * height) / scale;
    float best = -std::numeric_limits<float>::max();
    eng::Color fill = outline;
    for (const Facet& f : facets) {
      float d = inside(f, q) * scale;  // texels inside its nearest edge
      best = std::max(best, d);
      // Later facets cover earlier ones, fading over one texel at their edges.
      if (d > -0.5f) fill = Mix(fill, f.fill, Clamp01(d + 0.5f));
    }
    eng::Color c = Mix(outline, fill, Clamp01(best + 0.5f));
    // The fill ends about half a texel outside the shape while alpha lasts until two texels out,
    // which leaves a dark rim between them.
    c.a = Clamp01(best + 2.0f);
    return c;
  });
}

Picture VerticalGradient(eng::Color bottom, eng::Color top) {
  // The colour depends on height alone, so four texels of width are enough.
  return Paint(4, 128, "Gradient", [&](float, float v) { return Mix(bottom, top, v); });
}

Picture Vignette(eng::Color edge, float floor) {
  return Paint(128, 72, "Vignette", [&](float u, float v) {
    float dx = (u - 0.5f) * 2, dy = (v - 0.55f) * 2;
    float r = std::sqrt(dx * dx * 0.8f + dy * dy);
    // Darkening grows with distance from a point a little above the middle, and the bottom third
    // gets extra. The sum can reach 1.35, hence the clamp below; floor is the least alpha
    // anywhere.
    float a = Smooth(0.45f, 1.45f, r) * 0.85f + Smooth(0.35f, 0.0f, v) * 0.5f;
    return WithAlpha(edge, Clamp01(floor + (1 - floor) * a));
  });
}

Picture Panel(eng::Vec2 size, float radius, eng::Color bottom, eng::Color top, eng::Color border, float borderWidth) {
  // Painted at half the given size, so radius and border are halved too: a 400 by 100 panel
  // becomes 200 by 50 texels. The minimum of 8 keeps tiny panels from having no texels.
  const int w = std::max(8, static_cast<int>(size.x * 0.5f)), h = std::max(8, static_cast<int>(size.y * 0.5f));
  const float r = radius * 0.5f, bw = borderWidth * 0.5f;
  const eng::Vec2 half(w * 0.5f, h * 0.5f);
  return Paint(w, h, "Panel", [&](float u, float v) {
    eng::Vec2 p((u - 0.5f) * w, (v - 0.5f) * h);
    // The radius is capped at the box's half size, beyond which the distance would be wrong. The
    // half texel taken off leaves room for the soft edge.
    float d = RoundedBox(p, half - eng::Vec2(0.5f), std::min(r, std::min(half.x, half.y) - 0.5f));
    eng::Color fill = Mix(bottom, top, v);
    // A soft sheen over the upper half.
    fill = Over(fill, WithAlpha(eng::Color::White(), 0.07f * Smooth(0.5f, 1.0f, v)));
    // The border shows where the point is within bw of the edge and fades out over one texel
    // further in.
    eng::Color c = Over(fill, WithAlpha(border, Clamp01(d + bw + 0.5f)));
    return WithAlpha(c, Clamp01(0.5f - d));
  });
}

Picture Logo() {
  constexpr int kW = 1024, kH = 200;
  constexpr float kHeight = 120, kStroke = 13, kOutline = 6, kShadow = 7;
  const std::string text = "LAST CIRCLE";
  float width = 0;
  // The advances add up to 8.28, so the text is 993.6 texels wide and fits the 1024. A longer text
  // or a taller letter needs a wider picture.
  for (char c : text) width += GlyphOf(c).advance * kHeight;
  const float scale = kHeight;
  float x = (kW - width) * 0.5f + 0.06f * scale;
  const float base = (kH - kHeight) * 0.5f + 6;
  // The reach must be at least the widest distance tested below, which is the shadow's 13 + 6 + 1
  // = 20. If it were less, empty cells would count as close to a stroke and the whole background
  // would be shaded.
  StrokeField field(kW, kH, kStroke + kOutline + 2);
  for (char c : text) {
    Glyph g = GlyphOf(c);
    for (const auto& stroke : g.strokes) {
      std::vector<eng::Vec2> points;
      for (eng::Vec2 p : stroke) points.push_back({x + p.x * scale, base + p.y * scale});
      field.Line(points);
    }
    x += g.advance * scale;
  }
  auto texture = std::make_shared<eng::Texture>(kW, kH);
  texture->name = "Logo";
  const eng::Color top{1.0f, 0.88f, 0.42f, 1}, bottom{0.93f, 0.5f, 0.12f, 1}, outline{0.16f, 0.09f, 0.04f, 1};
  for (int y = 0; y < kH; ++y)
    for (int xi = 0; xi < kW; ++xi) {
      float d = field.At(xi, y);
      // Reading 4 to the left and 7 up makes the shadow fall 4 to the right and 7 down.
      float shadowD = field.At(xi - 4, y + static_cast<int>(kShadow));
      eng::Color c = WithAlpha(eng::Color::Black(), 0.45f * Clamp01(kStroke + kOutline + 1 - shadowD));
      float v = Clamp01((y - base) / kHeight);
      eng::Color face = Mix(bottom, top, v);
      // A bright edge along the upper side of each stroke.
      face = Over(face, WithAlpha(eng::Color::White(), 0.35f * Smooth(0.55f, 0.95f, v)));
      // The same distance draws both layers: outline out to 19 texels from the stroke's middle
      // line, then the face out to 13 on top, which leaves a rim of 6.
      c = Over(c, WithAlpha(outline, Clamp01(kStroke + kOutline + 0.5f - d)));
      c = Over(c, WithAlpha(face, Clamp01(kStroke + 0.5f - d)));
      texture->SetPixel(xi, y, c);
    }
  return eng::Sprite::Create(texture, {0, 0, kW, kH});
}

Picture Emblem(eng::Color color) {
  constexpr int kSize = 256;
  return Paint(kSize, kSize, "Emblem", [&](float u, float v) {
    eng::Vec2 p((u - 0.5f) * kSize, (v - 0.5f) * kSize);
    float r = glm::length(p), ring = std::abs(r - 104);
    // The ring is centred on radius 104 and about 7 texels thick to either side.
    float a = Clamp01(7.5f - ring);
    // Twelve ticks outside the ring, the four at the compass points longer.
    float angle = std::atan2(p.y, p.x) / (2 * 3.14159265f) * 12;
    // angle counts twelfths of a turn, so this is how far round the circle the point is from the
    // nearest tick, in texels. Ticks therefore keep the same width along their length.
    float tick = std::abs(angle - std::round(angle)) * 2 * 3.14159265f / 12 * r;
    // angle runs from -6 to 6; adding 12 keeps the number positive for the remainder. The
    // multiples of 3 are right, top, left and bottom.
    bool major = static_cast<int>(std::lround(angle + 12)) % 3 == 0;
    float outer = major ? 126 : 118;
    if (r > 112 && r < outer) a = std::max(a, Clamp01(2.5f - tick));
    // A faint glow inside.
    a = std::max(a, 0.18f * Smooth(104, 60, r) * Smooth(20, 60, r));
    return WithAlpha(color, a);
  });
}

Picture LoadingView() {
  constexpr int kW = 640, kH = 360;
  // u spans a wider distance than v, so horizontal offsets are multiplied by this wherever a shape
  // must keep its proportions.
  constexpr float kAspect = static_cast<float>(kW) / kH;
  constexpr float kHorizon = 0.42f, kShore = 0.39f;  // heights from the bottom
  const eng::Vec2 sun{0.2f, 0.53f};
  // The island's ridge, low-poly: heights above its shore at points across the picture.
  static constexpr eng::Vec2 kRidge[] = {{0.17f, 0}, {0.23f, 0.035f}, {0.29f, 0.06f}, {0.35f, 0.05f},
                                         {0.41f, 0.1f}, {0.47f, 0.135f}, {0.53f, 0.11f}, {0.58f, 0.15f},
                                         {0.64f, 0.12f}, {0.7f, 0.08f}, {0.75f, 0.09f}, {0.81f, 0.04f},
                                         {0.87f, 0}};
  constexpr int kPoints = static_cast<int>(std::size(kRidge));
  auto segmentAt = [&](float u) {
    for (int i = 0; i + 1 < kPoints; ++i)
      if (u < kRidge[i + 1].x) return i;
    return kPoints - 2;
  };
  auto ridge = [&](float u) {
    // Past either end the height is zero, which keeps segmentAt to points within the ridge. At u =
    // 0.2, halfway from 0.17 to 0.23, the height is 0.0175.
    if (u <= kRidge[0].x || u >= kRidge[kPoints - 1].x) return 0.0f;
    int i = segmentAt(u);
    float f = (u - kRidge[i].x) / (kRidge[i + 1].x - kRidge[i].x);
    return kRidge[i].y + (kRidge[i + 1].y - kRidge[i].y) * f;
  };
  // Pines and houses at fixed places on the island's slopes (a fixed seed).
  struct Spot {
    float u, v, size;
    bool house;
  };
  std::vector<Spot> spots;
  uint32_t seed = 22;
  // Returns 0 up to but not including 1 from the upper 24 bits; the unsigned multiplication wraps
  // by design. The sequence is the same on each run, so adding or removing a call moves everything
  // placed after it.
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (int i = 0; i < 70; ++i) {
    float u = 0.2f + 0.64f * next(), h = ridge(u);
    // Spots too near the shore are dropped, so fewer than 70 may remain.
    if (h < 0.02f) continue;
    bool house = i % 9 == 0 && h < 0.09f;
    // Braces evaluate left to right, so the height is drawn before the size. A house takes no
    // number for its height and sits a quarter of the way up; a pine sits between 0.15 and 0.9 of
    // the slope.
    spots.push_back({u, kShore + 0.006f + h * (house ? 0.25f : 0.15f + 0.75f * next()), 0.016f + 0.012f * next(), house});
  }
  // The zone's ring on the sea round the island, and its wall rising from it.
  const eng::Vec2 ring{0.52f, 0.345f}, radii{0.43f, 0.055f};
  const eng::Color zone{0.22f, 0.78f, 0.96f, 1};
  auto wall = [&](float u, float v, bool nearSide) {
    float k = (u - ring.x) / radii.x;
    if (std::abs(k) >= 1) return 0.0f;
    // Solves the ellipse for v at this u: the lower half is the near side, the upper half the far
    // side. The test above keeps the root from going negative.
    float arc = ring.y + (nearSide ? -1 : 1) * radii.y * std::sqrt(1 - k * k);
    if (v < arc - 0.004f) return 0.0f;
    float rise = std::max(v - arc, 0.0f);
    float bands = 0.8f + 0.2f * std::sin(rise * 260);
    // A bright line on the water plus a glow that falls to about 37 percent at 0.07 above it. The
    // last factor fades the wall out towards the ring's left and right ends.
    return (Clamp01(1 - std::abs(v - arc) / 0.004f) * 0.8f + 0.32f * std::exp(-rise / 0.07f) * bands) *
           Smooth(1.0f, 0.85f, std::abs(k));
  };
  return Paint(kW, kH, "LoadingView", [&](float u, float v) {
    const eng::Vec2 p(u * kAspect, v);
    eng::Color c;
    if (v >= kHorizon) {
      // The sky: warm at the horizon, deep blue above; the low sun with its glow; a few clouds.
      float t = (v - kHorizon) / (1 - kHorizon);
      c = Mix(eng::Color{1.0f, 0.8f, 0.58f, 1}, eng::Color{0.55f, 0.66f, 0.82f, 1}, Smooth(0, 0.35f, t));
      c = Mix(c, eng::Color{0.17f, 0.29f, 0.52f, 1}, Smooth(0.3f, 1, t));
      float d = glm::length(p - eng::Vec2(sun.x * kAspect, sun.y));
      c = Over(c, WithAlpha(eng::Color{1, 0.86f, 0.62f, 1}, 0.6f * std::exp(-d * 7)));
      // The distance is turned into texels before clamping, so the disc, about 11.5 texels in
      // radius, has an edge one texel soft.
      c = Over(c, WithAlpha(eng::Color{1, 0.97f, 0.86f, 1}, Clamp01((0.032f - d) * kH)));
      static constexpr float kClouds[][4] = {{0.62f, 0.78f, 0.16f, 0.025f}, {0.82f, 0.7f, 0.12f, 0.02f},
                                             {0.4f, 0.88f, 0.2f, 0.03f}, {0.1f, 0.74f, 0.1f, 0.018f}};
      for (const auto& cl : kClouds) {
        float dx = (u - cl[0]) / cl[2], dy = (v - cl[1]) / cl[3];
        float a = Clamp01(1 - (dx * dx + dy * dy)) * 0.55f;
        // The underside of a cloud takes the warm tone and the top the pale one.
        eng::Color tone = Mix(eng::Color{1, 0.85f, 0.72f, 1}, eng::Color{0.92f, 0.94f, 0.98f, 1}, Clamp01(dy * 0.5f + 0.5f));
        c = Over(c, WithAlpha(tone, a));
      }
      // The plane's contrail and the plane, right of the title.
      const eng::Vec2 plane{0.85f, 0.66f};
      if (u < plane.x - 0.03f && u > 0.5f) {
        float trail = std::abs(v - (plane.y - (plane.x - u) * 0.1f));
        c = Over(c, WithAlpha(eng::Color::White(), 0.55f * Clamp01(1 - trail * kH / 1.5f) * Smooth(0.5f, plane.x, u)));
      }
      const eng::Color hull{0.22f, 0.26f, 0.32f, 1};
      // Coordinates in the plane's own frame, tilted so the nose points slightly up along a slope
      // of 0.1.
      float bx = (u - plane.x) * kAspect, by = v - plane.y - bx * 0.1f;
      // The hull is 0.0075 thick to either side and narrows to nothing over the last 0.012 at both
      // ends.
      bool body = std::abs(by) < 0.0075f * Clamp01((0.05f - std::abs(bx)) / 0.012f) && std::abs(bx) < 0.05f;
      bool fin = bx < -0.03f && bx > -0.048f && by > 0 && by < 0.024f * (bx + 0.048f) / 0.018f;
      bool wing = std::abs(by + 0.003f) < 0.0035f && bx > -0.012f && bx < 0.016f;
      if (body || fin || wing) c = Mix(c, hull, 0.92f);
      // Two canopies drifting down below it.
      for (eng::Vec2 at : {eng::Vec2{0.66f, 0.62f}, eng::Vec2{0.73f, 0.58f}}) {
        // Scaled so the canopy is the upper half of a unit circle. The cords close in below it as
        // cy falls, and the figure hangs between -1.5 and -2.2.
        float cx = (u - at.x) * kAspect / 0.022f, cy = (v - at.y) / 0.014f;
        if (cy >= 0 && cx * cx + cy * cy < 1) c = Mix(c, eng::Color{0.9f, 0.54f, 0.17f, 1}, 0.95f);
        float cord = std::abs(std::abs(cx) - (1 + cy * 0.6f) * 0.9f);
        if (cy < 0 && cy > -1.6f && cord < 0.08f) c = Mix(c, eng::Color{0.25f, 0.25f, 0.28f, 1}, 0.6f);
        if (cy < -1.5f && cy > -2.2f && std::abs(cx) < 0.18f) c = Mix(c, eng::Color{0.2f, 0.24f, 0.16f, 1}, 0.95f);
      }
    } else {
      // The sea: dark near, lighter and warmer to the horizon, the sun's glitter below it.
      float t = v / kHorizon;
      c = Mix(eng::Color{0.07f, 0.22f, 0.32f, 1}, eng::Color{0.36f, 0.55f, 0.64f, 1}, t * t);
      // The glitter widens towards the viewer, from 0.02 at the horizon to about 0.167 at the
      // bottom.
      float spread = 0.02f + (kHorizon - v) * 0.35f;
      float column = Clamp01(1 - std::abs(u - sun.x) / spread);
      // Ripples in rows that close up towards the horizon, as the water recedes, each row
      // broken into short dashes; soft-edged and never finer than a few pixels, so the
      // picture's rows do not alias them into dots. They fade out near the horizon, where
      // they would be finer than that.
      float near = kHorizon - v + 0.02f;
      float rows = std::sin(std::log(near) * 34 + std::sin(u * 23) * 0.8f);
      float dashes = std::sin(u * kAspect / (near * 0.9f) + rows * 2);
      float glint = Smooth(0.35f, 0.9f, rows) * Smooth(-0.2f, 0.6f, dashes) * Smooth(0.02f, 0.08f, near);
      c = Over(c, WithAlpha(eng::Color{1, 0.88f, 0.66f, 1}, 0.45f * column * glint));
    }
    // The zone's far wall behind the island.
    c = Over(c, WithAlpha(zone, wall(u, v, false)));
    // The island: flat-shaded facets (the slopes facing the sun lit), hazed by the distance,
    // a beach at its foot, pines and a few houses on it.
    float h = ridge(u);
    if (h > 0 && v >= kShore - 0.006f && v < kShore + h) {
      int i = segmentAt(u);
      // f runs along the ridge segment and g up the slope, both from 0 to 1. Where they add up to
      // more than 1 the grass is darkened, which cuts the segment along a diagonal into two
      // facets.
      float f = (u - kRidge[i].x) / (kRidge[i + 1].x - kRidge[i].x), g = (v - kShore) / std::max(h, 1e-3f);
      bool lit = kRidge[i + 1].y < kRidge[i].y;  // the sun is to the left: slopes falling to the right face it
      eng::Color grass = lit ? eng::Color{0.5f, 0.62f, 0.3f, 1} : eng::Color{0.3f, 0.43f, 0.22f, 1};
      if (g + f > 1) grass = Mix(grass, eng::Color{0.2f, 0.3f, 0.16f, 1}, 0.18f);
      eng::Color ground = v < kShore + 0.006f ? eng::Color{0.85f, 0.76f, 0.56f, 1} : grass;
      c = Mix(ground, eng::Color{1.0f, 0.8f, 0.6f, 1}, 0.22f);
    }
    // A cheap test that spares most texels the loop over spots. Its top of 0.2 must clear the
    // tallest pine: 0.006 + 0.15 * 0.9 + 0.028 * 1.6 is about 0.186, so a higher ridge or larger
    // trees need a higher limit.
    const bool onIsland = v > kShore && v < kShore + 0.2f && u > kRidge[0].x && u < kRidge[kPoints - 1].x;
    for (const Spot& s : spots) {
      if (!onIsland) break;
      float dx = (u - s.u) * kAspect, dy = v - s.v;
      if (s.house) {
        // Walls take the lower 0.55 of the size and the roof goes on to 0.85, drawing in as it
        // rises.
        if (std::abs(dx) < s.size * 0.5f && dy >= 0 && dy < s.size * 0.55f) c = eng::Color{0.86f, 0.8f, 0.68f, 1};
        if (dy >= s.size * 0.55f && dy < s.size * 0.85f && std::abs(dx) < s.size * 0.6f - (dy - s.size * 0.55f))
          c = eng::Color{0.66f, 0.28f, 0.2f, 1};
      } else if (dy >= 0 && dy < s.size * 1.6f && std::abs(dx) < (s.size * 1.6f - dy) * 0.32f) {
        // A triangle, lighter on its left half because the sun is on that side.
        c = Mix(dx < 0 ? eng::Color{0.2f, 0.34f, 0.2f, 1} : eng::Color{0.12f, 0.22f, 0.15f, 1},
                eng::Color{1.0f, 0.8f, 0.6f, 1}, 0.15f);
      }
    }
    // The near wall, in front of everything, and a darker foot of the picture.
    c = Over(c, WithAlpha(zone, wall(u, v, true)));
    c = Mix(c, eng::Color{0.02f, 0.03f, 0.06f, 1}, 0.55f * Smooth(0.25f, 0.0f, v));
    c.a = 1;
    return c;
  });
}

Picture Chest() {
  constexpr int kW = 160, kH = 128;
  const eng::Color wood{0.55f, 0.33f, 0.16f, 1}, woodDark{0.36f, 0.2f, 0.09f, 1}, iron{0.28f, 0.27f, 0.3f, 1};
  return Paint(kW, kH, "Chest", [&](float u, float v) {
    // From here on positions are in texels, with y upwards and the chest centred on x = 80.
    float x = u * kW, y = v * kH;
    eng::Color c = eng::Color::Clear();
    // The shadow on the floor.
    float sx = (x - 80) / 70, sy = (y - 10) / 8;
    c = Over(c, WithAlpha(eng::Color::Black(), 0.35f * Clamp01(1 - (sx * sx + sy * sy))));
    // The box: planks, darker at the bottom.
    float box = RoundedBox({x - 80, y - 42}, {64, 30}, 4);
    if (box < 1) {
      eng::Color plank = Mix(woodDark, wood, Clamp01((y - 12) / 60));
      if (std::fmod(y, 15.0f) < 1.6f) plank = Mix(plank, woodDark, 0.7f);
      c = Over(c, WithAlpha(plank, Clamp01(0.5f - box)));
    }
    // The domed lid.
    float lx = (x - 80) / 66, ly = (y - 72) / 40;
    // Below 1 means inside the lid. The dome is half an ellipse rising from y = 72 to 112; the
    // strip just under it gets a fixed 0.9 so lid and box join, and 9 means outside.
    float lid = (ly >= 0 && y <= 112) ? lx * lx + ly * ly : (y >= 70 && y < 73 && std::abs(lx) < 1 ? 0.9f : 9);
    if (lid < 1 && y >= 70) {
      eng::Color top = Mix(wood, eng::Color{0.72f, 0.47f, 0.24f, 1}, Clamp01((y - 72) / 36));
      c = Over(c, WithAlpha(top, Clamp01((1 - lid) * 40)));
    }
    // Iron bands over box and lid, and a rim where the lid meets the box.
    bool inside = box < 0 || (lid < 1 && y >= 70);
    // The bands are 10 wide and 42 to either side of the middle. The inside test clips them to the
    // chest's outline.
    if (inside && (std::abs(x - 38) < 5 || std::abs(x - 122) < 5)) c = Over(c, iron);
    if (inside && std::abs(y - 71) < 3) c = Over(c, iron);
    // The lock: a gold plate with a keyhole.
    float lock = RoundedBox({x - 80, y - 64}, {11, 13}, 3);
    if (lock < 1) {
      eng::Color gold = Mix(eng::Color{0.8f, 0.55f, 0.1f, 1}, kGold, Clamp01((y - 52) / 24));
      float hole = glm::length(eng::Vec2(x - 80, y - 67));
      // The keyhole is a circle of radius 3 at y = 67 with a narrow slot running down to 58. The
      // lock comes last so that it covers the rim.
      if (hole < 3 || (std::abs(x - 80) < 1.5f && y > 58 && y < 67)) gold = eng::Color{0.1f, 0.06f, 0.02f, 1};
      c = Over(c, WithAlpha(gold, Clamp01(0.5f - lock)));
    }
    return c;
  });
}

}  // namespace art

void ScreenArt::OnCreate() {
  // Made on the first frame a window draws, wherever the screen's object lies.
  radius = std::numeric_limits<float>::max() / 4;
  // A quarter of the largest float can still be doubled without becoming infinite.
  cullDistance = std::numeric_limits<float>::max() / 4;
}

// May be called before or after the pictures are made. Before, the maker just waits in entries_;
// after, it runs here, because Make does its work only once.
void ScreenArt::Add(eng::Image& image, std::function<art::Picture()> make, eng::Color color) {
  entries_.push_back({eng::Ref<eng::Image>(&image), std::move(make), color});
  if (made_) {
    // Called through the stored entry, since the parameter was moved from above.
    image.picture = entries_.back().make();
    image.color = color;
  }
}

void ScreenArt::Make() {
  if (made_) return;
  made_ = true;
  for (Entry& e : entries_)
    if (eng::Image* image = e.image.Get()) {
      image->picture = e.make();
      image->color = e.color;
    }
}

// The first call paints everything, then disabling the component ends the calls. Add still works
// after that because made_ stays set.
void ScreenArt::Pose(const eng::PoseContext&) {
  Make();
  SetEnabled(false);
}

}  // namespace content
