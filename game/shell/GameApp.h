#pragma once
// The player's progress: coins, powers and the daily refill, kept in stored settings.
// One instance lives on the main-menu scene and survives every later scene load.
#include <cstdint>

#include "engine/modules/audio.h"
#include "engine/culture.h"
#include "engine/event.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "shell/InputMode.h"

class GameApp : public eng::Component {
 public:
  static eng::Ref<GameApp> Instance;

  InputMode inputMode = InputMode::Keyboard;
  // The title screen opens at the first start; a scene that builds the store for itself (the
  // match started on its own) has none.
  bool openTitle = true;
  eng::Event<int32_t> OnCoinsChange;
  eng::Event<int32_t> OnPowersChange;
  eng::ClipRef coinsSound;  // coins credited, on the object's AudioSource

  void OnCreate() override;
  void OnStart() override;

  int32_t Coins() const { return _coins; }
  void SetCoins(int32_t value);
  int32_t Powers() const { return _powers; }
  void SetPowers(int32_t value);

  void AddCoins(int num);
  void RemoveCoins(int num);
  void ResetPowers();
  void ConsumePowers();
  void ResetPowersAtMidnight();
  void SaveData();
  void ResetAllData();
  int32_t GetCurrentLevel() const;
  void ReturnToMain();
  // The control scheme by number (0 keyboard, 1 on-screen controls), for QA; others are refused.
  void SetInputMode(int mode);
  const eng::OperationTable* Operations() const override;

  eng::DateTime LastPowerResetTime() const { return _lastPowerResetTime; }

 private:
  void LoadData();
  bool duplicate_ = false;
  int32_t _coins = 0;
  int32_t _powers = 0;
  eng::DateTime _lastPowerResetTime{};
};
