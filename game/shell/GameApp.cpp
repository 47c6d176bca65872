/*
 * Keeps coins and powers in memory and copies changes into the stored settings. The first instance
 * to be created becomes Instance, loads the stored values and then checks for the daily refill;
 * the load must come first, because the refill compares today with the loaded date. Later changes
 * pass through SetCoins and SetPowers, which store the value and then tell subscribers. SaveData
 * writes out all the values together and saves the settings.
 */
#include "shell/GameApp.h"

#include <string>

#include "engine/engine.h"
#include "engine/saturate.h"
#include "shell/MainUI.h"
#include "shell/StartUI.h"
#include "shell/UIManager.h"

eng::Ref<GameApp> GameApp::Instance;
static const eng::StaticReset kResetApp("GameApp", [] { GameApp::Instance.Reset(); });

namespace {
constexpr int kMatchScene = 2;
constexpr int32_t kDailyPowers = 5;
}  // namespace

void GameApp::OnCreate() {
  if (Instance && Instance.Get() != this) {
    // A later copy of the menu scene: the live store already loaded and refilled.
    duplicate_ = true;
    GetEngine().Destroy(Object());
    return;
  }
  Instance = this;
  GetEngine().DontDestroyOnLoad(Object());
  LoadData();
  ResetPowersAtMidnight();
}

void GameApp::OnStart() {
  // A duplicate is already marked for destruction, and the flag keeps it from opening a second
  // title screen should its start still run.
  if (duplicate_ || !openTitle) return;
  UIManager::Instance->ShowUI<StartUI>("StartUI", -1, 0, nullptr);
}

void GameApp::SetCoins(int32_t value) {
  _coins = value;
  GetEngine().GetSettings().SetInt("Coins", value);
  if (OnCoinsChange.HasSubscribers()) OnCoinsChange.Raise(value);
}

void GameApp::SetPowers(int32_t value) {
  _powers = value;
  GetEngine().GetSettings().SetInt("Powers", value);
  if (OnPowersChange.HasSubscribers()) OnPowersChange.Raise(value);
}

void GameApp::AddCoins(int num) {
  SetCoins(eng::SaturatingAdd(Coins(), num, "Coins"));
  if (num > 0) eng::PlayOneShotOn(*this, coinsSound);
}
// Widened to 64 bits before the sign changes, because the lowest 32-bit number has no positive
// counterpart in 32 bits.
void GameApp::RemoveCoins(int num) { SetCoins(eng::SaturatingAdd(Coins(), -int64_t{num}, "Coins")); }
void GameApp::ResetPowers() { SetPowers(kDailyPowers); }
void GameApp::ConsumePowers() { SetPowers(eng::SaturatingAdd(Powers(), -1, "Powers")); }

void GameApp::LoadData() {
  eng::Engine& e = GetEngine();
  eng::Settings& s = e.GetSettings();
  const eng::Culture& culture = e.GetCulture();
  _coins = s.GetInt("Coins", 0);
  _powers = s.GetInt("Powers", 0);
  // With nothing stored, the earliest date stands in, so a first run gets its refill.
  std::string text = s.GetString("LastPowerResetTime", culture.Format(eng::DateTime::MinValue()));
  if (auto parsed = culture.Parse(text)) {
    _lastPowerResetTime = *parsed;
  } else {
    // Written under another culture (or damaged): treat it as never refilled, one refill.
    eng::Log::Warning("LastPowerResetTime \"" + text + "\" cannot be read in culture \"" + culture.Name() +
                      "\"; treated as absent");
    _lastPowerResetTime = eng::DateTime::MinValue();
  }
}

void GameApp::ResetPowersAtMidnight() {
  eng::Engine& e = GetEngine();
  eng::DateTime now = e.Clock().Now();
  // Calendar days count, not hours: a refill at 23:59 allows the next at 00:01, and a clock set
  // back to an earlier day gives none. The refill sets the powers to kDailyPowers, so unused ones
  // do not add up.
  if (now.Date() > _lastPowerResetTime.Date()) {
    SetPowers(kDailyPowers);
    _lastPowerResetTime = now;
    e.GetSettings().SetString("LastPowerResetTime", e.GetCulture().Format(_lastPowerResetTime));
  }
}

void GameApp::SaveData() {
  eng::Engine& e = GetEngine();
  eng::Settings& s = e.GetSettings();
  s.SetInt("Coins", _coins);
  s.SetInt("Powers", _powers);
  s.SetString("LastPowerResetTime", e.GetCulture().Format(_lastPowerResetTime));
  s.Save();
}

// Writes the fields directly, so subscribers are not told. The earliest date makes the next daily
// check refill again.
void GameApp::ResetAllData() {
  _coins = 0;
  _powers = kDailyPowers;
  _lastPowerResetTime = eng::DateTime::MinValue();
  SaveData();
}

int32_t GameApp::GetCurrentLevel() const {
  eng::Engine& e = GetEngine();
  return e.IsSceneLoaded(kMatchScene) ? e.GetSettings().GetInt("GameLevel", 0) : 0;
}

void GameApp::ReturnToMain() {
  UIManager::Instance->HideAllUI();
  UIManager::Instance->ShowUI<MainUI>("MainUI", -1, 0, nullptr);
}

void GameApp::SetInputMode(int mode) {
  // Checked before the cast, which would accept numbers that name no mode.
  if (mode != static_cast<int>(InputMode::Keyboard) && mode != static_cast<int>(InputMode::Joystick)) {
    eng::Log::Warning("GameApp: no input mode " + std::to_string(mode) + "; it stays as it is");
    return;
  }
  inputMode = static_cast<InputMode>(mode);
}

const eng::OperationTable* GameApp::Operations() const {
  static const eng::OperationTable table{eng::Op("SetInputMode", &GameApp::SetInputMode)};
  return &table;
}
