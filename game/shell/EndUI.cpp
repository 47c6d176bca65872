#include "shell/EndUI.h"

#include "engine/saturate.h"
#include "shell/GameApp.h"
#include "shell/LoadingUI.h"
#include "shell/UIManager.h"
#include "tovik/ADSDK.h"

void EndUI::OnCreate() {
  hint_text = FindBelow<eng::Text>("Text");
  returnMain_btn = FindBelow<eng::Button>("ReturnMain");
  returnMain_btn->onClick.AddListener([this] { ReturnMain(); });
  OnShow.Subscribe({this, "Evaluate"}, [this] { Evaluate(); });
}

void EndUI::OnStart() { Evaluate(); }

void EndUI::Evaluate() {
  DataItem& data = DataItem::Instance.Checked();
  if (evaluated_ == &data) return;
  evaluated_ = &data;
  ai_count = data.ai_count;
  const bool win = data.matchEnd == DataItem::MatchEnd::LastOneStanding;
  hint_text->text = win ? "大吉大利\n今晚吃鸡" : "菜！";
  if (auto* audio = GetEngine().GetModule<eng::AudioSystem>())
    eng::PlayOneShotOn(*this, audio->Find(win ? kVictorySound : kDefeatSound));
  GameApp& app = GameApp::Instance.Checked();
  won = win;
  coinsAdded = win ? kWinCoins : kLossCoins;
  ++evaluations;
  app.SetCoins(eng::SaturatingAdd(app.Coins(), coinsAdded, "Coins"));
  // The reward stands without the advert service (a match scene opened on its own).
  if (!Tovik::ADParam::ADSDK::Instance) {
    eng::Log::Warning("EndUI: no advert service, no advert shown");
    return;
  }
  Tovik::ADParam::ADSDK::Instance->ShowNativeAd(Tovik::ADParam::NativeType::Result);
}

void EndUI::ReturnMain() {
  // A match paused or sped up before its end: the loading screen waits in game time.
  if (DataItem::Instance) DataItem::Instance->ResumeGame();
  UIManager::Instance->ShowUI<LoadingUI>("LoadingUI", 1, 3, [] { GameApp::Instance->ReturnToMain(); });
}
