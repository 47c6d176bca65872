#pragma once
// The zone's banner under the compass: the countdown the zone writes into its text, over a
// dark bar with a timer icon; while the zone closes in (the countdown's text empty), the bar
// turns to the danger colour with a warning icon and "安全区正在缩小"; before the match and
// once the zone rests, nothing.
#include <string>

#include "engine/handle.h"
#include "engine/object.h"
#include "engine/ui.h"

class ZoneBanner : public eng::Component {
 public:
  static constexpr const char* kShrinking = "安全区正在缩小";
  enum class Show { None, Countdown, Shrinking };

  eng::Ref<eng::Text> countdown;  // the zone's own text (it writes it, the banner reads it)
  eng::Ref<eng::Image> bar;
  eng::Ref<eng::Text> icon;       // its icon's caption: the timer or the warning
  eng::Ref<eng::Text> notice;     // the shrinking notice
  std::string timerIcon, warningIcon;
  eng::Color barColor{0.05f, 0.06f, 0.08f, 0.55f}, dangerColor{0.898f, 0.282f, 0.302f, 0.7f};

  Show Showing() const { return showing_; }
  void OnUpdate() override;
  void Publish(eng::PublishedValues& out) const override;

 private:
  Show showing_ = Show::None;
};
