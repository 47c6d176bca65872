#pragma once
// The match's on-screen controls and read-outs: one layout table, round half-transparent
// buttons with icons, and the pictures they are drawn with (made in code).
//
// Places are given as a layout is drawn: in the 1920 x 1080 reference, origin at the top
// left, each the centre of its widget and its size. Nothing in one phase of the match
// (plane, descent, on foot, driving, map open) overlaps another widget of that phase.
#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/modules/render.h"

namespace content::hud {

struct Place {
  float x, y;           // the centre, from the top left
  float width, height;  // the size
};

// Its position relative to the parent canvas's centre (the engine's y runs up).
eng::Vec2 CentreOf(const Place& p);
eng::Vec2 SizeOf(const Place& p);

// The top strip: the minimap (the flight map in its place during the flight), the map
// button, the compass with the heading under it, the zone banner, the participant counters,
// pause.
inline constexpr Place kMinimap{160, 160, 240, 240};
inline constexpr Place kFlightMap = kMinimap;
inline constexpr Place kMapButton{340, 90, 90, 90};
inline constexpr Place kCompass{960, 36, 600, 40};
inline constexpr Place kCompassHeading{960, 70, 90, 26};
inline constexpr Place kZoneBanner{960, 112, 700, 56};
inline constexpr Place kParachuteBelt{960, 160, 300, 40};
inline constexpr Place kEliminated{1520, 70, 160, 60};
inline constexpr Place kAlive{1700, 70, 160, 60};
inline constexpr Place kPause{1850, 70, 100, 100};
inline constexpr Place kKillFeed{1700, 230, 400, 200};
// The left thumb: the second fire button, the altitude gauge of the descent, the stick.
inline constexpr Place kLeftFire{150, 520, 130, 130};
inline constexpr Place kAltitude{55, 540, 30, 480};
inline constexpr Place kMoveStick{260, 800, 320, 320};
inline constexpr Place kCarStick{260, 800, 200, 200};
// The right thumb: fire with the ammunition beside it, aim, scope, reload, the movement
// buttons; the parachute and the plane's jump take fire's place while the fight buttons
// are hidden. The car buttons sit above the thumbs, clear of the big map.
inline constexpr Place kFire{1700, 780, 180, 180};
inline constexpr Place kAmmo{1710, 655, 180, 50};
inline constexpr Place kAim{1540, 900, 110, 110};
inline constexpr Place kScope{1540, 680, 100, 100};
inline constexpr Place kReload{1420, 790, 90, 90};
inline constexpr Place kJump{1840, 560, 110, 110};
inline constexpr Place kCrouch{1800, 975, 110, 110};
inline constexpr Place kSprint{1660, 985, 100, 100};
inline constexpr Place kLockOn{1840, 420, 90, 90};
inline constexpr Place kParachute{1540, 620, 140, 140};
inline constexpr Place kProne{1380, 880, 90, 90};
inline constexpr Place kAction{1420, 980, 90, 90};
inline constexpr Place kCar{1380, 600, 100, 100};
inline constexpr Place kDrive{1380, 460, 110, 110};
inline constexpr Place kExitCar = kDrive;
// The bottom: the inventory strip, health with its number, stamina.
inline constexpr Place kInventory{960, 940, 400, 70};
inline constexpr Place kHealth{960, 1014, 600, 28};
inline constexpr Place kHealthValue{1320, 1014, 100, 40};
inline constexpr Place kHealthIcon{628, 1014, 40, 40};
inline constexpr Place kStamina{960, 1042, 600, 12};

// Over the view: the crosshair with its hit and kill markers at the centre; the damage
// direction indicator rides a ring around it (CombatFeedback::kIndicatorRadius).
inline constexpr Place kCrosshair{960, 540, 160, 160};

// Icons: characters of the Material Design Icons face (Debian's
// fonts-materialdesignicons-webfont, version 1.6).
namespace icon {
inline constexpr const char* kFire = "\uF1A4";       // crosshairs-gps
inline constexpr const char* kAim = "\uF208";        // eye
inline constexpr const char* kScope = "\uF34B";      // magnify-plus
inline constexpr const char* kCrouch = "\uF2E7";     // human-child
inline constexpr const char* kProne = "\uF64B";      // human-handsdown
inline constexpr const char* kJump = "\uF05E";       // arrow-up-bold
inline constexpr const char* kSprint = "\uF46E";     // run
inline constexpr const char* kReload = "\uF453";     // reload
inline constexpr const char* kLockOn = "\uF4FE";     // target
inline constexpr const char* kUnarmed = "\uF2C7";    // hand-pointing-right
inline constexpr const char* kAction = "\uF64C";     // human-handsup
inline constexpr const char* kCar = "\uF10B";        // car
inline constexpr const char* kDrive = "\uF4D4";      // steering
inline constexpr const char* kExitCar = "\uF206";    // exit-to-app
inline constexpr const char* kMap = "\uF34D";        // map
inline constexpr const char* kPause = "\uF3E4";      // pause
inline constexpr const char* kFreeFall = "\uF13C";   // chevron-double-down
inline constexpr const char* kParachute = "\uF54A";  // umbrella
inline constexpr const char* kAlive = "\uF004";      // account
inline constexpr const char* kEliminated = "\uF015"; // account-remove
inline constexpr const char* kHealth = "\uF2D1";     // heart
inline constexpr const char* kCoin = "\uF178";       // coin
inline constexpr const char* kPower = "\uF241";      // flash
inline constexpr const char* kTimer = "\uF51B";      // timer
inline constexpr const char* kWarning = "\uF026";    // alert
}  // namespace icon

// A round button's two pictures: a disc filled black at 35 % inside a white ring at 60 %,
// and the pressed one (filled at 55 %, the ring full white). Made once per scene build and
// shared by its buttons.
struct ButtonArt {
  std::shared_ptr<eng::Sprite> normal, pressed;
};
ButtonArt MakeButtonArt();

// A disc of `fill` inside a ring of `ring`, smoothed over one texel at each edge (the round
// buttons and the sticks).
std::shared_ptr<eng::Sprite> Disc(eng::Color fill, eng::Color ring);

// A thumb stick's pictures: a dark base inside a light rim, and a light handle.
struct StickArt {
  std::shared_ptr<eng::Sprite> base, handle;
};
StickArt MakeStickArt();
void PaintStick(eng::Image& base, eng::Image& handle, const StickArt& art);

// The pictures every control of a match's HUD shares, made once when the match is built
// (each disc is a few million instructions to paint; the match has twenty controls).
struct HudArt {
  ButtonArt buttons = MakeButtonArt();
  StickArt sticks = MakeStickArt();
};

// A round button at `place` with a caption (the text headless runs read and a window without
// the icon face shows) and its icon. Its caption is the child "Label", as MakeButton's.
eng::SceneObject& RoundButton(eng::SceneObject& parent, const std::string& name, const Place& place,
                              const std::string& caption, const char* icon, const ButtonArt& art);

// Pictures of the HUD, made in code: white, so a widget's colour tints them.
// Clear in the middle, opaque towards the edges and corners (the damage vignette).
std::shared_ptr<eng::Sprite> VignettePicture();
// Four diagonal strokes around the centre, leaving the middle free (the hit marker).
std::shared_ptr<eng::Sprite> HitMarkerPicture();
// A soft round mark, opaque in the middle (the damage direction indicator).
std::shared_ptr<eng::Sprite> GlowPicture();
// A bar with rounded ends, `width` x `height` texels (banners, counters, the gauge's track).
std::shared_ptr<eng::Sprite> PillPicture(int width, int height);
// The altitude gauge's scale: ticks every 50 units of ground distance over 200 along the
// gauge's 240 units of travel starting 101 below its centre, on a 480-unit-tall track.
std::shared_ptr<eng::Sprite> AltitudeScalePicture();
// A rounded rectangle's border `border` texels wide, clear inside (the minimap's frame).
std::shared_ptr<eng::Sprite> FramePicture(int width, int height, float border);
// A bar clear at its left end, deepening towards its right (behind the kill feed's lines).
std::shared_ptr<eng::Sprite> FadeBarPicture();
// Three rounds of ammunition standing side by side, in their own colours, 48 x 64 texels (the
// inventory strip's spare rounds).
std::shared_ptr<eng::Sprite> CartridgesPicture();
// A marker pointing left (the gauge's cursor, right of its track).
std::shared_ptr<eng::Sprite> PointerPicture();

// Moves and sizes an existing widget to its place.
void Put(eng::SceneObject& widget, const Place& place);

}  // namespace content::hud
