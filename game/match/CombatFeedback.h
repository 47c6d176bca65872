#pragma once
// What the player sees of the fight on the HUD: a crosshair whose gap opens while moving and
// firing, a hit marker on it when one of the player's rounds hurts a character and a larger
// red one for a kill, a red mark on a ring around it towards whoever hurt the player, and a
// feed of kill notices ("你击败了 " and the name), newest on top, each fading after a while.
//
// The logic runs headless too (tests read it); the window only draws the widgets it sets.
#include <deque>
#include <string>
#include <vector>

#include "KitMotor.h"
#include "KitWeapon.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui.h"

class CombatFeedback : public eng::Component {
 public:
  static constexpr float kHitMarkerSeconds = 0.25f, kKillMarkerSeconds = 0.6f, kIndicatorSeconds = 1.5f;
  static constexpr float kNoticeSeconds = 4, kNoticeFade = 0.5f;
  static constexpr size_t kFeedLines = 4;
  static constexpr float kIndicatorRadius = 200;  // reference units from the centre
  // The crosshair's gap from the centre to each bar's inner end.
  static constexpr float kBaseGap = 10, kGapPerSpeed = 3, kBloomPerShot = 6, kMaxBloom = 30, kBloomDecay = 20;

  eng::Ref<kit::KitMotor> player;
  eng::Ref<kit::KitWeapon> weapon;
  eng::Ref<eng::Transform> viewCamera;  // the indicator's directions are the view's
  eng::ObjectRef crosshair;             // shown while `shownWith` is and `hiddenBy` is not
  eng::ObjectRef shownWith, hiddenBy;
  std::vector<eng::Ref<eng::RectTransform>> crosshairBars;  // up, down, left, right
  float barLength = 16;
  eng::ObjectRef hitMarker, killMarker;
  eng::Ref<eng::RectTransform> damageIndicator;
  std::vector<eng::Ref<eng::Text>> feedLines;  // the top line first

  // The crosshair's gap now, in reference units.
  float Gap() const { return gap_; }
  // The notices shown, newest first.
  std::vector<std::string> Notices() const;
  // "你击败了 " and the character's shown name.
  static std::string KillNotice(const kit::KitCharacter& killed);
  // Where on the indicator's ring a source of damage lies for a view at `eye` looking along
  // `forward`: straight ahead is the top of the ring (0, radius), to the right (radius, 0).
  static eng::Vec2 RingPosition(eng::Vec3 eye, eng::Vec3 forward, eng::Vec3 source, float radius);

  // Shows or hides the crosshair by the rule above; every frame, and at once when what it
  // depends on changes in a frame's later steps (a tap opening the map).
  void UpdateCrosshairShown();

  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;
  void Publish(eng::PublishedValues& out) const override;

 private:
  void OnHit(kit::KitCharacter& target, bool killed);
  void OnDamage(const kit::KitDamage& damage);
  void UpdateCrosshair(float dt);
  void UpdateIndicator(float dt);
  void UpdateFeed();
  void Unsubscribe();

  struct Notice {
    std::string text;
    double at = 0;  // game time it was added
  };
  std::deque<Notice> notices_;  // newest first
  eng::Ref<kit::KitWeapon> subscribedWeapon_;
  eng::Ref<kit::KitMotor> subscribedPlayer_;
  float hitLeft_ = 0, killLeft_ = 0, indicatorLeft_ = 0;
  float bloom_ = 0, gap_ = kBaseGap;
  int shotsSeen_ = 0;
  eng::ObjectRef damageSource_;
  eng::Vec3 damageFrom_{0};
};
