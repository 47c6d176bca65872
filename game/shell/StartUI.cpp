/*
 * Opens the main menu first and closes itself last, since Close destroys this screen's object.
 */
#include "shell/StartUI.h"

#include "shell/MainUI.h"
#include "shell/UIManager.h"

void StartUI::OnCreate() {
  start_btn = FindInScene<eng::Button>("Background/StartGame");
  start_btn->onClick.AddListener([this] { GameStart(); });
}

void StartUI::GameStart() {
  UIManager::Instance->ShowUI<MainUI>("MainUI", -1, 0, nullptr);
  Close();
}
