#pragma once
// The pause screen: resume, or leave the match for the main menu.
#include "engine/object.h"
#include "shell/UIBase.h"

class Pause_UI : public UIBase {
 public:
  void OnCreate() override;
  void OnStart() override;
  const eng::OperationTable* Operations() const override;

  void HandleShow();
  void ResumeGame();
  void ReturnMain();
};
