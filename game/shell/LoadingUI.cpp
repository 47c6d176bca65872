/*
 * Loads a scene behind a progress bar and holds it back briefly once it is ready. SetSceneIndex
 * starts the routine, which gets the screen as a handle and tests it before each use, since it can
 * outlive the screen.
 */
#include "shell/LoadingUI.h"

#include <string>

#include "engine/engine.h"
#include "shell/UIManager.h"

void LoadingUI::OnCreate() {
  progress_value_text = FindInScene<eng::Text>("Background/Value");
  progress_slider = FindInScene<eng::Slider>("Background/Slider");
}

void LoadingUI::SetSceneIndex(int index) {
  sceneIndex = index;
  eng::Component* owner = this;
  // An active UIManager runs the routine, so that closing this screen does not stop the load.
  if (UIManager::Instance && UIManager::Instance->Object().ActiveInHierarchy()) owner = UIManager::Instance.Get();
  owner->StartRoutine(LoadSceneAsync(eng::Ref<LoadingUI>(this), index));
}

eng::Routine LoadingUI::LoadSceneAsync(eng::Ref<LoadingUI> screen, int sceneIndex) {
  auto load = eng::Engine::Instance().LoadSceneAsync(sceneIndex);
  if (!load) co_return;  // the engine has logged the unknown index
  load->allowSceneActivation = false;
  while (!load->IsDone()) {
    float progress = load->Progress();
    // The screen may be closed while its load runs on; the load still completes.
    if (screen) {
      screen->progress_slider->SetValue(progress);
      screen->progress_value_text->text = eng::FormatFloat(progress * 100) + "%";
    }
    if (progress >= 0.9f) {
      if (screen) screen->progress_slider->SetValue(1);
      // This wait runs in game time, so the time scale must not be 0 here.
      co_await eng::WaitSeconds(0.5);
      load->allowSceneActivation = true;
      co_await eng::NextFrame();
    } else {
      co_await eng::NextFrame();
    }
  }
}
