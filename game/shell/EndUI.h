#pragma once
// The result screen: the outcome text, the coin reward, and the way back to the main menu.
// Its object is reused from match to match; each match is evaluated once.
#include <cstdint>

#include "engine/modules/audio.h"
#include "engine/ui.h"
#include "shell/DataItem.h"
#include "shell/UIBase.h"

class EndUI : public UIBase {
 public:
  eng::Ref<eng::Text> hint_text;
  eng::Ref<eng::Button> returnMain_btn;
  int32_t ai_count = 0;
  // What the last evaluation found (the screen's figures show it), and how many there were.
  bool won = false;
  int32_t coinsAdded = 0;
  uint32_t evaluations = 0;
  static constexpr int32_t kWinCoins = 1000, kLossCoins = 100;
  // The verdict's sting, the clips of these names, on the screen's AudioSource.
  static constexpr const char* kVictorySound = "Sting/Victory";
  static constexpr const char* kDefeatSound = "Sting/Defeat";

  void OnCreate() override;
  void OnStart() override;
  void ReturnMain();

 private:
  void Evaluate();
  // The match already evaluated: a later death or count change while the screen is shown
  // must not credit the coins again.
  eng::Ref<DataItem> evaluated_;
};
