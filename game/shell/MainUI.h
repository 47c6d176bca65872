#pragma once
// The main menu: start a match for one power, enter the armory, and top up powers or coins
// through rewarded adverts. Created once and reused after every match.
#include <cstdint>

#include "engine/ui.h"
#include "shell/UIBase.h"

class MainUI : public UIBase {
 public:
  eng::Ref<eng::Button> gameStart_btn;
  eng::Ref<eng::Button> weaponRepository_btn;
  eng::Ref<eng::Text> coinText;
  eng::Ref<eng::Text> powerText;
  eng::Ref<eng::Button> addPower_btn;
  eng::Ref<eng::Button> addCoin_btn;

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
  const eng::OperationTable* Operations() const override;

  void HandleShow();
  void OnCoinsChange(int32_t num);
  void OnPowersChange(int32_t num);
  void AddPowerFromAd();
  void AddCoinFromAd();
  void GameStart();
  void WeaponEnter();
};
