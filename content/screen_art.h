#pragma once
// The pictures of the screens outside the match (title, main menu, loading, result), made in
// code: gradients, a vignette, rounded panels, the title's logo, the treasure chest. Nothing
// is read from a file.
//
// A screen's pictures are made the first time a window draws it (ScreenArt, a poser), so
// headless runs, which never pose, never make them.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/handle.h"
#include "engine/modules/render.h"
#include "engine/modules/skeleton.h"
#include "engine/ui.h"

namespace content::art {

using Picture = std::shared_ptr<eng::Sprite>;

// A picture `width` x `height` texels whose texel at (u, v) (0..1 from the lower left,
// through the texel's centre) is `shade(u, v)`.
Picture Paint(int width, int height, const std::string& name, const std::function<eng::Color(float, float)>& shade);

// A side view drawn as convex four-cornered shapes (a repeated corner makes a triangle),
// each filled with its colour (a later shape over an earlier one) inside one dark outline
// round them all, fitted to scale into `width` x `height` texels with a margin, on clear.
struct Facet {
  eng::Vec2 c[4];
  eng::Color fill;
};
Picture Silhouette(const std::vector<Facet>& facets, int width, int height, const std::string& name);

// From `bottom` to `top`.
Picture VerticalGradient(eng::Color bottom, eng::Color top);
// `floor` of `edge`'s alpha in the middle, darkening to `edge` towards the borders (more at
// the bottom, where the buttons are).
Picture Vignette(eng::Color edge, float floor = 0);
// A rounded rectangle for a widget of `size` (layout units; the picture is made at half
// that), filled from `bottom` to `top` inside a border of `border`.
Picture Panel(eng::Vec2 size, float radius, eng::Color bottom, eng::Color top, eng::Color border, float borderWidth);
// The game's logo: "LAST CIRCLE" in gold block letters with a dark outline and a shadow,
// 1024 x 200 texels.
Picture Logo();
// A ring with tick marks, the zone's circle as an emblem; `color` at the ring.
Picture Emblem(eng::Color color);
// The loading screen's view, painted: the island at dusk across the sea from the air, the
// zone's wall round it, the plane with its contrail and two canopies drifting down,
// 640 x 360 texels.
Picture LoadingView();
// The treasure chest, closed: a wooden box with a domed lid, iron bands and a gold lock.
Picture Chest();

// Palette shared by the screens.
inline constexpr eng::Color kInk{1, 1, 1, 0.92f};
inline constexpr eng::Color kMuted{0.78f, 0.83f, 0.9f, 0.85f};
inline constexpr eng::Color kGold{1.0f, 0.78f, 0.25f, 1};
inline constexpr eng::Color kOrange{0.9f, 0.55f, 0.1f, 1};
inline constexpr eng::Color kGood{0.275f, 0.769f, 0.42f, 1};
inline constexpr eng::Color kDanger{0.898f, 0.282f, 0.302f, 1};
inline constexpr eng::Color kCardTop{0.10f, 0.13f, 0.19f, 0.82f};
inline constexpr eng::Color kCardBottom{0.05f, 0.07f, 0.11f, 0.88f};
inline constexpr eng::Color kCardBorder{1, 1, 1, 0.22f};

// A button's face: its flat colour (before a window makes its picture) and the picture's
// gradient.
struct ButtonLook {
  eng::Color flat;
  eng::Color bottom, top;
};
inline constexpr ButtonLook kPrimary{kOrange, {0.86f, 0.47f, 0.07f, 1}, {0.98f, 0.66f, 0.16f, 1}};
inline constexpr ButtonLook kSecondary{{0.2f, 0.34f, 0.5f, 1}, {0.15f, 0.27f, 0.42f, 0.95f}, {0.25f, 0.42f, 0.6f, 0.95f}};
inline constexpr ButtonLook kGoodLook{kGood, {0.2f, 0.62f, 0.32f, 1}, {0.33f, 0.82f, 0.47f, 1}};

// Characters of the Material Design Icons face (Debian's fonts-materialdesignicons-webfont,
// version 1.6) the screens use besides the match's (hud.h, whose coin and power they share).
namespace icon {
inline constexpr const char* kPlay = "\uF40A";        // play
inline constexpr const char* kArmory = "\uF1A3";      // crosshairs
inline constexpr const char* kTrophy = "\uF538";      // trophy
inline constexpr const char* kHome = "\uF2DC";        // home
inline constexpr const char* kBack = "\uF04D";        // arrow-left
inline constexpr const char* kGift = "\uF2A1";        // gift
}  // namespace icon

}  // namespace content::art

namespace content {

// Fills a screen's images with their pictures the first time a window poses it (any frame a
// window draws while it is active); then it switches itself off. Without a window, or
// before, the images keep the flat colours they were built with.
class ScreenArt : public eng::Poser {
 public:
  // `image` gets `make()`'s picture and then `color`.
  void Add(eng::Image& image, std::function<art::Picture()> make, eng::Color color = eng::Color::White());
  bool Made() const { return made_; }

  void OnCreate() override;
  bool Urgent(uint64_t) const override { return true; }
  void Pose(const eng::PoseContext& context) override;
  // Makes the pictures now (a test, a tool).
  void Make();

 private:
  struct Entry {
    eng::Ref<eng::Image> image;
    std::function<art::Picture()> make;
    eng::Color color;
  };
  std::vector<Entry> entries_;
  bool made_ = false;
};

}  // namespace content
