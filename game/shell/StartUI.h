#pragma once
// The title screen: its button opens the main menu and closes this screen for good.
#include "engine/ui.h"
#include "shell/UIBase.h"

class StartUI : public UIBase {
 public:
  eng::Ref<eng::Button> start_btn;

  void OnCreate() override;
  void GameStart();
};
