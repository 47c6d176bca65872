#pragma once
// Small parts of the shell's screens that keep what they show in step with the game: the
// treasure box's hint and the result screen's figures.
#include <cstdint>

#include "engine/handle.h"
#include "engine/ui.h"

namespace content {

// On the treasure box: tells how to open it, and that the next tap opens it once the bar has
// passed its threshold.
class TreasureHint : public eng::Component {
 public:
  static constexpr const char* kFilling = "连续点击，装满可得1体力";
  static constexpr const char* kReady = "已装满，再点一次开启！";
  eng::Ref<eng::Text> hint;
  void OnUpdate() override;
};

// On the result screen: after each evaluation, the verdict's colours, the placing (1 for a
// win, else the participants left), the player's kills and the coins the match added.
class ResultCard : public eng::Component {
 public:
  eng::Ref<eng::Image> ribbon;
  eng::Ref<eng::Text> shadow, placing, kills, coins;
  void OnUpdate() override;

 private:
  uint32_t shown_ = 0;  // the evaluation on show
  eng::Color tint_ = eng::Color::Clear();
};

}  // namespace content
