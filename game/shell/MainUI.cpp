/*
 * Connects the menu's buttons to scene loads and rewarded adverts, and keeps its two labels equal
 * to the balances held by GameApp. Button handlers change a balance through GameApp's setters and
 * leave the labels to the change events. OnCreate finds the widgets before OnStart subscribes and
 * fills the labels, and OnDestroy drops those subscriptions. Leaving for a scene goes through the
 * loading screen, whose callback hides this menu.
 */
#include "shell/MainUI.h"

#include <string>

#include "engine/saturate.h"
#include "shell/GameApp.h"
#include "shell/LoadingUI.h"
#include "shell/PromptManager.h"
#include "shell/UIManager.h"
#include "tovik/ADSDK.h"

namespace {
constexpr int kMatchScene = 2;
constexpr int kArmoryScene = 3;

using Tovik::ADParam::ADSDK;
using Tovik::ADParam::NativeType;

void AddPowers(int n) {
  GameApp& app = GameApp::Instance.Checked();
  app.SetPowers(eng::SaturatingAdd(app.Powers(), n, "Powers"));
}
void AddCoins(int n) {
  GameApp& app = GameApp::Instance.Checked();
  app.SetCoins(eng::SaturatingAdd(app.Coins(), n, "Coins"));
}
// The confirm action of every top-up prompt: a rewarded video whose reward is `grant`.
void RewardThen(void (*grant)(int), int amount) {
  // The function pointer and the amount are captured by value and nothing of the menu is, so the
  // grant can still run long after the prompt and this call are gone.
  ADSDK::Instance->Reward([grant, amount] { grant(amount); });
}
}  // namespace

void MainUI::OnCreate() {
  gameStart_btn = FindInScene<eng::Button>("Background/Panel/StartGame");
  weaponRepository_btn = FindInScene<eng::Button>("Background/Panel/WeaponRepository");
  coinText = FindBelow<eng::Text>("Background/CoinPanel/CoinText");
  powerText = FindBelow<eng::Text>("Background/PowerPanel/PowerText");
  addPower_btn = FindBelow<eng::Button>("Background/PowerPanel/Add");
  addCoin_btn = FindBelow<eng::Button>("Background/CoinPanel/Add");
  gameStart_btn->onClick.AddListener([this] { GameStart(); });
  weaponRepository_btn->onClick.AddListener([this] { WeaponEnter(); });
  addPower_btn->onClick.AddListener([this] { AddPowerFromAd(); });
  addCoin_btn->onClick.AddListener([this] { AddCoinFromAd(); });
  OnShow.Subscribe({this, "HandleShow"}, [this] { HandleShow(); });
}

void MainUI::OnStart() {
  GameApp& app = GameApp::Instance.Checked();
  app.OnCoinsChange.Subscribe({this, "OnCoinsChange"}, [this](int32_t n) { OnCoinsChange(n); });
  app.OnPowersChange.Subscribe({this, "OnPowersChange"}, [this](int32_t n) { OnPowersChange(n); });
  // The labels get their starting values here; from now on the two subscriptions keep them
  // current.
  coinText->text = std::to_string(app.Coins());
  powerText->text = std::to_string(app.Powers());
  // The first appearance raises no OnShow; this timed call stands in for it.
  Invoke("HandleShow", 1);
}

void MainUI::OnDestroy() {
  // The store outlives a closed menu; its events must not call into a destroyed screen.
  if (GameApp* app = GameApp::Instance.Get()) {
    app->OnCoinsChange.UnsubscribeOwner(this);
    app->OnPowersChange.UnsubscribeOwner(this);
  }
}

const eng::OperationTable* MainUI::Operations() const {
  // The name must match the string that OnStart passes to Invoke.
  static const eng::OperationTable table{eng::Op("HandleShow", &MainUI::HandleShow)};
  return &table;
}

void MainUI::HandleShow() {
  // Both requests are subject to the advert service's display limits, so either may show nothing.
  ADSDK::Instance->ShowBannerAd();
  ADSDK::Instance->ShowNativeAd(NativeType::Other);
}

// The label is read back from GameApp, not taken from the event's argument.
void MainUI::OnCoinsChange(int32_t) { coinText->text = std::to_string(GameApp::Instance->Coins()); }

void MainUI::OnPowersChange(int32_t) { powerText->text = std::to_string(GameApp::Instance->Powers()); }

void MainUI::AddPowerFromAd() {
  ADSDK::Instance->ShowNativeAd(NativeType::Other);
  // The power is granted from the confirm button only; closing or cancelling the prompt grants
  // nothing.
  PromptManager::SetPrompt("提示", "确定要观看广告获取体力吗？", true, [] { RewardThen(AddPowers, 1); });
}

void MainUI::AddCoinFromAd() {
  ADSDK::Instance->ShowNativeAd(NativeType::Other);
  PromptManager::SetPrompt("提示", "确定要观看广告获取金币吗？", true, [] { RewardThen(AddCoins, 100); });
}

void MainUI::GameStart() {
  // The engine keeps no unreferenced assets, so there is nothing to release first.
  GameApp& app = GameApp::Instance.Checked();
  if (app.Powers() <= 0) {
    ADSDK::Instance->ShowNativeAd(NativeType::Other);
    PromptManager::SetPrompt("提示", "没有足够的体力，确定要观看广告获取体力吗？", true,
                             [] { RewardThen(AddPowers, 1); });
    return;
  }
  // The power is paid before the load begins. With 1 power left this stores 0, and the next press
  // ends in the prompt above.
  app.SetPowers(eng::SaturatingAdd(app.Powers(), -1, "Powers"));
  // The callback hides the menu after 3 seconds of game time, just after the loading screen itself
  // is hidden.
  UIManager::Instance->ShowUI<LoadingUI>("LoadingUI", kMatchScene, 3,
                                          [self = eng::Ref<MainUI>(this)] { self->Hide(); });
}

void MainUI::WeaponEnter() {
  // Entering the armory costs no power; otherwise it takes the same route as GameStart.
  UIManager::Instance->ShowUI<LoadingUI>("LoadingUI", kArmoryScene, 3,
                                          [self = eng::Ref<MainUI>(this)] { self->Hide(); });
}
