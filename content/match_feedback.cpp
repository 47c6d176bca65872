/*
 * Builds the player's fight display out of plain widgets and wires it to the components that run
 * it during the match. The builders run once: they create the pictures and labels, mostly hidden
 * or empty, and store references to them in CombatFeedback, MatchHUD, ZoneBanner, InventoryStrip
 * and CompassMarks. BuildCombatFeedback also restyles widgets made earlier, found through
 * MatchHUD, vInputUIController or a scene name, so MatchHUD's counter and gauge fields and the
 * zone text must be set before it is called. An optional part that is absent is skipped, and the
 * rest is still built.
 */
#include "match_feedback.h"

#include <functional>
#include <iterator>
#include <string>

#include "KitHUD.h"
#include "KitMotor.h"
#include "engine/modules/camera.h"
#include "engine/modules/render.h"
#include "armory_guns.h"
#include "hud.h"
#include "match/CombatFeedback.h"
#include "match/CompassMarks.h"
#include "match/InventoryStrip.h"
#include "match/MatchHUD.h"
#include "match/ZoneBanner.h"
#include "match/vInputUIController.h"
#include "screen_art.h"
#include "shell_templates.h"

namespace content {

namespace {

const eng::Color kDanger{0.898f, 0.282f, 0.302f, 1};  // #E5484D
const eng::Color kInk{1, 1, 1, 0.9f};
const eng::Color kShade{0.05f, 0.06f, 0.08f, 0.5f};

// Raycasts are off so that these decorations don't take touches meant for the controls. The
// picture may be null, as for the crosshair's dot and bars, which are plain coloured rectangles.
eng::Image& Picture(eng::SceneObject& parent, const std::string& name, eng::Vec2 at, eng::Vec2 size,
                    std::shared_ptr<eng::Sprite> picture, eng::Color color) {
  auto& o = Widget(parent, name, at, size);
  auto* image = o.AddComponent<eng::Image>();
  image->picture = std::move(picture);
  image->color = color;
  image->raycastTarget = false;
  return *image;
}

// Caption and icon go on the same Text, the one Label creates, so a single colour applies to both.
eng::Text& Icon(eng::SceneObject& parent, const std::string& name, eng::Vec2 at, eng::Vec2 size, const std::string& caption,
                const char* icon, eng::Color color) {
  auto* text = Label(parent, name, at, size, caption).GetComponent<eng::Text>();
  text->icon = icon;
  text->color = color;
  return *text;
}

// The cast is unchecked: the object must be a UI one, whose transform really is a RectTransform.
eng::RectTransform& Rect(eng::SceneObject& o) { return static_cast<eng::RectTransform&>(o.GetTransform()); }

// A counter's panel: a dark pill, its icon at the left, the number (the existing text) right.
void StyleCounter(eng::SceneObject& panel, eng::Text* number, const char* icon, const std::string& caption,
                  const std::shared_ptr<eng::Sprite>& pill) {
  auto* back = panel.AddComponent<eng::Image>();
  back->picture = pill;
  back->color = kShade;
  back->raycastTarget = false;
  // The layout follows from the panel's size. In a 120 x 40 panel the icon's box is centred at -60
  // + 24 = -36 and spans -56 to -16; the number is 120 - 48 = 72 wide, centred at 24, so it spans
  // -12 to 60 and ends at the panel's right edge.
  eng::Vec2 size = Rect(panel).sizeDelta;
  float side = size.y;
  Icon(panel, "Icon", {-size.x / 2 + side * 0.6f, 0}, {side, side}, caption, icon, kInk);
  // Without a number the panel still gets its pill and icon.
  if (number) {
    auto& rt = Rect(number->Object());
    rt.sizeDelta = {size.x - side * 1.2f, size.y};
    rt.SetAnchoredPosition({side * 0.6f, 0});
    number->alignment = eng::Text::Align::Left;
    number->color = kInk;
  }
}

}  // namespace

// The names are string literals, so the returned pointer stays valid for the whole run. There are
// as many as kEnemyCount; a larger match repeats them from the start.
const char* EnemyName(int i) {
  static constexpr const char* kNames[] = {"孤狼", "夜枭", "赤狐", "铁砧", "山猫", "黑鸦", "灰熊",
                                           "野马", "猎鹰", "毒蛇", "雪豹", "火蜥", "沙鹫", "风隼"};
  constexpr int n = static_cast<int>(std::size(kNames));
  // The remainder of a negative number is negative in C++, so n is added and the remainder taken
  // again: -1 gives 13, the last name, and 14 gives 0, the first.
  return kNames[((i % n) + n) % n];
}

void BuildCombatFeedback(const FeedbackParts& p) {
  namespace icon = hud::icon;
  eng::SceneObject& canvas = p.hudCanvas;
  auto* hudDisplay = canvas.GetComponent<MatchHUD>();
  auto* director = canvas.GetComponent<vInputUIController>();
  // The component sits on the canvas and not on the crosshair, because the crosshair is switched
  // off and on while the feedback has to go on running.
  auto* feedback = canvas.AddComponent<CombatFeedback>();
  feedback->player = p.player.GetComponent<kit::KitMotor>();
  feedback->weapon = &p.weapon;
  if (director && director->camera) feedback->viewCamera = &director->camera->GetTransform();

  // The damage image is the vignette: the flash at the edges only, and between flashes as
  // deep as health is low (MatchHUD). It was a full-screen wash.
  if (eng::Transform* flash = canvas.GetTransform().Find("DamageFlash"))
    if (auto* image = flash->Object().GetComponent<eng::Image>()) image->picture = hud::VignettePicture();
  if (hudDisplay) hudDisplay->flashColor = {kDanger.r, kDanger.g, kDanger.b, 0.9f};

  // The crosshair: a dot and four bars at a gap that opens with speed and fire, the markers
  // over it, the direction indicator on its ring.
  auto& crosshair = Picture(canvas, "Crosshair", hud::CentreOf(hud::kCrosshair), {4, 4}, nullptr, kInk).Object();
  Rect(crosshair).sizeDelta = hud::SizeOf(hud::kCrosshair);
  crosshair.GetComponent<eng::Image>()->color.a = 0;  // the box itself is not drawn
  Picture(crosshair, "Dot", {0, 0}, {4, 4}, nullptr, kInk);
  // Sizes and names pair up by index: the upper and lower bars are 3 wide and barLength tall, the
  // side bars the reverse. crosshairBars is filled in this same order, so the three must be
  // changed together.
  const eng::Vec2 barSizes[] = {{3, feedback->barLength}, {3, feedback->barLength}, {feedback->barLength, 3},
                                {feedback->barLength, 3}};
  const char* barNames[] = {"Up", "Down", "Left", "Right"};
  for (int i = 0; i < 4; ++i)
    feedback->crosshairBars.emplace_back(&Rect(Picture(crosshair, barNames[i], {0, 0}, barSizes[i], nullptr, kInk).Object()));
  // Both markers share this one picture; the kill marker differs in being larger and red. They are
  // added after the bars, so they are drawn over them.
  auto marker = hud::HitMarkerPicture();
  feedback->hitMarker = &Picture(crosshair, "HitMarker", {0, 0}, {64, 64}, marker, {1, 1, 1, 0.95f}).Object();
  feedback->killMarker = &Picture(crosshair, "KillMarker", {0, 0}, {100, 100}, marker, kDanger).Object();
  // Starts straight above the centre, at the ring's radius.
  feedback->damageIndicator =
      &Rect(Picture(crosshair, "DamageIndicator", {0, CombatFeedback::kIndicatorRadius}, {90, 90}, hud::GlowPicture(), kDanger)
                .Object());
  feedback->crosshair = &crosshair;
  feedback->shownWith = p.shootButton;
  feedback->hiddenBy = p.bigMap;
  crosshair.SetActive(false);
  // BuildMatchCombat has already put the listener that toggles the big map on this button. This
  // one has the crosshair's visibility worked out again, since the map hides it.
  if (eng::Button* b = p.mapButton ? p.mapButton->GetComponent<eng::Button>() : nullptr)
    b->onClick.AddPersistentListener([f = eng::Ref<CombatFeedback>(feedback)] {
      // The button may outlive the feedback, so the reference is tested at the click.
      if (f) f->UpdateCrosshairShown();
    });

  // The kill feed: four lines in the landing object at the right edge, newest on top.
  if (eng::SceneObject* column = canvas.GetEngine().FindAnyByName("dete_obj1")) {
    // The lines are stacked from the column's top edge. With four lines in a column 200 high, each
    // gets 50: the first is centred at 100 - 25 = 75, the last at -75, and each bar is 46 high,
    // which leaves a gap of 4.
    eng::Vec2 size = Rect(*column).sizeDelta;
    float line = size.y / CombatFeedback::kFeedLines;
    auto fade = hud::FadeBarPicture();
    for (size_t i = 0; i < CombatFeedback::kFeedLines; ++i) {
      // Each line over a bar that darkens towards the edge, so it reads over the sky.
      auto& o = Picture(*column, "KillNotice" + std::to_string(i), {0, size.y / 2 - line * (i + 0.5f)},
                        {size.x, line - 4}, fade, {0.05f, 0.06f, 0.08f, 0})
                    .Object();
      // The text shares its object with the bar, whose alpha starts at 0, so a line without a
      // notice shows nothing.
      auto* text = o.AddComponent<eng::Text>();
      text->alignment = eng::Text::Align::Right;
      text->fontSize = 32;
      text->color = kInk;
      text->raycastTarget = false;
      feedback->feedLines.emplace_back(text);
    }
  }

  // Health: a heart at the bar's left, the figure at its right.
  if (hudDisplay) {
    auto& figure = Label(canvas, "health_value", hud::CentreOf(hud::kHealthValue), hud::SizeOf(hud::kHealthValue), "100");
    figure.GetComponent<eng::Text>()->alignment = eng::Text::Align::Left;
    figure.GetComponent<eng::Text>()->color = kInk;
    hudDisplay->healthValue_text = figure.GetComponent<eng::Text>();
    auto& heart = Icon(canvas, "health_icon", hud::CentreOf(hud::kHealthIcon), hud::SizeOf(hud::kHealthIcon), "血",
                       icon::kHealth, kDanger);
    hudDisplay->health_icon = &heart.Object();
    // Figure and heart are handed to MatchHUD switched off, like the counters.
    figure.SetActive(false);
    heart.Object().SetActive(false);

    // The counters with their icons.
    auto pill = hud::PillPicture(96, 36);
    if (eng::SceneObject* still = hudDisplay->still_obejct.Get())
      StyleCounter(*still, hudDisplay->stillCount_text.Get(), icon::kAlive, "存", pill);
    if (eng::SceneObject* killed = hudDisplay->kill_obejct.Get())
      StyleCounter(*killed, hudDisplay->killedCount_text.Get(), icon::kEliminated, "亡", pill);

    // The altitude gauge: a track with its scale, the cursor an arrow pointing at it.
    if (eng::SceneObject* gauge = hudDisplay->height_object.Get()) {
      // The gauge normally arrives with an Image, which is reused; one is added just when there is
      // none.
      auto* image = gauge->GetComponent<eng::Image>();
      if (!image) image = gauge->AddComponent<eng::Image>();
      image->picture = hud::AltitudeScalePicture();
      // White leaves the scale's own colours as drawn; the gauge's earlier dark, half-clear tint
      // would dim them.
      image->color = eng::Color::White();
      image->raycastTarget = false;
    }
    if (eng::SceneObject* cursor = hudDisplay->height_cursor.Get()) {
      auto& rt = Rect(*cursor);
      rt.sizeDelta = {30, 22};
      // Only x changes, to set the arrow beside the track. The height is read back and kept,
      // because y is the cursor's place on the scale.
      eng::Vec3 at = rt.LocalPosition();
      rt.SetLocalPosition({24, at.y, at.z});
      if (auto* image = cursor->GetComponent<eng::Image>()) image->picture = hud::PointerPicture();
    }
  }

  // The descent's belt: a pill with the canopy's icon and what to do.
  if (eng::SceneObject* belt = director ? director->parachute_belt.Get() : nullptr) {
    if (auto* image = belt->GetComponent<eng::Image>()) {
      image->picture = hud::PillPicture(75, 10);
      image->color = {0.05f, 0.06f, 0.08f, 0.5f};
    }
    // In a belt of 300 x 50 the icon is centred at -150 + 40 = -110, and the hint is 300 - 80 =
    // 220 wide, centred at 20, so it ends at 130 and leaves 20 free at the right.
    eng::Vec2 size = Rect(*belt).sizeDelta;
    Icon(*belt, "Icon", {-size.x / 2 + size.y * 0.8f, 0}, {size.y, size.y}, "", icon::kParachute, kInk);
    auto* hint = Label(*belt, "Hint", {size.y * 0.4f, 0}, {size.x - size.y * 1.6f, size.y}, "空降中").GetComponent<eng::Text>();
    hint->fontSize = 26;
    hint->color = kInk;
  }

  // The zone's banner: a bar behind the countdown, an icon, and the notice while it shrinks.
  if (eng::SceneObject* tip = p.zoneText) {
    auto* banner = tip->AddComponent<ZoneBanner>();
    // The countdown and its bar are the Text and Image already on this object; the banner takes
    // them over instead of making its own.
    banner->countdown = tip->GetComponent<eng::Text>();
    banner->bar = tip->GetComponent<eng::Image>();
    eng::Vec2 size = Rect(*tip).sizeDelta;
    banner->icon = &Icon(*tip, "Icon", {-size.x / 2 + size.y * 0.7f, 0}, {size.y, size.y}, "", icon::kTimer, kInk);
    banner->icon->Object().SetActive(false);
    // One Text serves for both icons, so the banner holds the two values to set on it.
    banner->timerIcon = icon::kTimer;
    banner->warningIcon = icon::kWarning;
    // The notice covers the same box as the countdown, so it starts empty to keep the two from
    // overlapping.
    auto& notice = Label(*tip, "ZoneNotice", {0, 0}, size, "");
    notice.GetComponent<eng::Text>()->color = kInk;
    banner->notice = notice.GetComponent<eng::Text>();
  }
}

void BuildInventoryStrip(eng::SceneObject& strip, kit::KitItemManager& items, kit::KitWeapon& weapon) {
  auto* look = strip.AddComponent<ScreenArt>();
  auto slot = [&](const std::string& name, eng::Vec2 at, eng::Vec2 size, eng::Color border) -> eng::SceneObject& {
    auto& image = Picture(strip, name, at, size, nullptr, kShade);
    // Size and border are captured by value because the picture may be made after this function
    // has returned, when references to the arguments would dangle.
    look->Add(image, [size, border] {
      return art::Panel(size, 14, {0.04f, 0.05f, 0.07f, 0.55f}, {0.1f, 0.12f, 0.16f, 0.45f}, border, 3);
    });
    auto& o = image.Object();
    o.SetActive(false);
    return o;
  };
  auto drawing = [&](eng::SceneObject& parent, eng::Vec2 at, eng::Vec2 size, std::function<art::Picture()> make) {
    // Clear until the picture is made, so that no plain rectangle shows in its place.
    look->Add(Picture(parent, "Picture", at, size, nullptr, eng::Color::Clear()), std::move(make));
  };
  // The weapon in hand, outlined in gold; its spare rounds beside it.
  auto& held = slot("WeaponSlot", {-65, 0}, {266, 70}, {1, 0.82f, 0.35f, 0.8f});
  drawing(held, {-62, 0}, {124, 62}, [] { return GunPicture(WeaponType::Assault_Rifle); });
  // The weapon's name and picture are fixed here. InventoryStrip is given the slots and the
  // count's text but neither of these, so showing another weapon means changing both.
  auto* name = Label(held, "Name", {70, 0}, {116, 60}, "突击步枪").GetComponent<eng::Text>();
  name->fontSize = 28;
  name->color = kInk;
  // The slots stand 8 apart: the weapon's spans -198 to 68 and this one 76 to 200.
  auto& spare = slot("AmmoSlot", {138, 0}, {124, 70}, {1, 1, 1, 0.3f});
  drawing(spare, {-34, 0}, {42, 56}, [] { return hud::CartridgesPicture(); });
  auto* count = Label(spare, "Count", {22, 0}, {76, 60}, "").GetComponent<eng::Text>();
  count->fontSize = 32;
  count->color = kInk;

  auto* keeper = strip.AddComponent<InventoryStrip>();
  keeper->items = &items;
  keeper->weapon = &weapon;
  keeper->weaponSlot = &held;
  keeper->ammoSlot = &spare;
  keeper->ammoCount = count;
}

void BuildCompassMarks(eng::SceneObject& compass, eng::SceneObject& tape, eng::SceneObject& canvas) {
  eng::Vec2 size = Rect(compass).sizeDelta;
  auto* back = compass.AddComponent<eng::Image>();
  back->picture = hud::PillPicture(120, 8);
  back->color = {0.05f, 0.06f, 0.08f, 0.45f};
  back->raycastTarget = false;
  // Just the tape's fill is hidden. The object has to stay, since DetectionRotate refers to it.
  if (auto* image = tape.GetComponent<eng::Image>()) image->color.a = 0;
  auto* marks = compass.AddComponent<CompassMarks>();
  // Enough marks for the span seen, one more for the edge.
  int count = static_cast<int>(2 * CompassMarks::kHalfSpan / CompassMarks::kStep) + 2;
  // If the half span were 50 degrees and the step 15, 100 / 15 would be cut to 6 and the count
  // would be 8, while at most 7 marks fit in the span, so one is spare.
  for (int i = 0; i < count; ++i) {
    auto& mark = Widget(compass, "Mark" + std::to_string(i), {0, 0}, {60, size.y});
    Picture(mark, "Tick", {0, -size.y / 2 + 5}, {2, 8}, nullptr, {1, 1, 1, 0.7f});
    auto* label = Label(mark, "Label", {0, 4}, {60, 26}, "").GetComponent<eng::Text>();
    label->fontSize = 22;
    label->color = kInk;
    // The marks are a pool, all created at the centre and switched off, with empty labels;
    // CompassMarks holds them by their rects.
    mark.SetActive(false);
    marks->marks.emplace_back(&Rect(mark));
  }
  // Added after the marks, so it is drawn over them, and at 12 high it stands above their ticks of
  // 8.
  Picture(compass, "Centre", {0, -size.y / 2 + 6}, {4, 12}, nullptr, {1, 0.85f, 0.2f, 1});
  // The heading hangs from the canvas and not from the compass, whose mask would cut off what lies
  // outside the strip.
  auto& heading = Widget(canvas, "CompassHeading", hud::CentreOf(hud::kCompassHeading), hud::SizeOf(hud::kCompassHeading));
  auto* pill = heading.AddComponent<eng::Image>();
  pill->picture = hud::PillPicture(60, 18);
  pill->color = {0.05f, 0.06f, 0.08f, 0.55f};
  pill->raycastTarget = false;
  auto* text = heading.AddComponent<eng::Text>();
  text->fontSize = 22;
  text->color = {1, 0.85f, 0.2f, 1};
  text->raycastTarget = false;
  marks->headingText = text;
}

}  // namespace content
