#pragma once
// The screen that changes scenes: loads a scene by build index with its activation held
// back, shows the progress, then lets the new scene in half a second after the bar is full.
#include <cstdint>

#include "engine/routine.h"
#include "engine/ui.h"
#include "shell/UIBase.h"

class LoadingUI : public UIBase {
 public:
  eng::Ref<eng::Text> progress_value_text;
  eng::Ref<eng::Slider> progress_slider;
  int32_t sceneIndex = -1;

  void OnCreate() override;
  // Starts a new load of the scene with this build index.
  void SetSceneIndex(int index);

 private:
  // Runs on an object that stays active (the screen manager's), so the screen manager
  // hiding this screen after three seconds does not end a load that takes longer.
  static eng::Routine LoadSceneAsync(eng::Ref<LoadingUI> screen, int sceneIndex);
};
