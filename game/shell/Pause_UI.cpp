#include "shell/Pause_UI.h"

#include "engine/ui.h"
#include "shell/DataItem.h"
#include "shell/GameApp.h"
#include "shell/LoadingUI.h"
#include "shell/UIManager.h"
#include "tovik/ADSDK.h"

void Pause_UI::OnCreate() {
  eng::Ref<eng::Button> returnMain = FindBelow<eng::Button>("ReturnMain");
  eng::Ref<eng::Button> close = FindBelow<eng::Button>("Close");
  returnMain->onClick.AddListener([this] { ReturnMain(); });
  close->onClick.AddListener([this] { ResumeGame(); });
  OnShow.Subscribe({this, "HandleShow"}, [this] { HandleShow(); });
}

// The first appearance raises no OnShow; the timed call stands in for it, and being in game
// time it comes due only once play has resumed.
void Pause_UI::OnStart() { Invoke("HandleShow", 0.5f); }

const eng::OperationTable* Pause_UI::Operations() const {
  static const eng::OperationTable table{eng::Op("HandleShow", &Pause_UI::HandleShow)};
  return &table;
}

void Pause_UI::HandleShow() {
  Tovik::ADParam::ADSDK::Instance->ShowNativeAd(Tovik::ADParam::NativeType::Pause);
}

void Pause_UI::ResumeGame() {
  DataItem::Instance->gameSpeed = 1;
  Hide();
}

void Pause_UI::ReturnMain() {
  // Game time must run again, or the loading screen's waits never come due.
  DataItem::Instance->gameSpeed = 1;
  UIManager::Instance->ShowUI<LoadingUI>("LoadingUI", 1, 3, [] { GameApp::Instance->ReturnToMain(); });
}
