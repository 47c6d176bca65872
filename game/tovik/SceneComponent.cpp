#include "SceneComponent.h"

#include "tovik/GameEntry.h"
#include "tovik/UIComponent.h"

namespace Tovik {

void SceneComponent::LoadSceneAsync(int id) {
  IsID = true;
  GameEntry::UI->pag_Advise->SetActive(true);
  sceneID = id;
  StartRoutine(LoadingScreen());
}

void SceneComponent::LoadSceneAsync(const std::string& name) {
  IsID = false;
  GameEntry::UI->pag_Advise->SetActive(true);
  sceneName = name;
  StartRoutine(LoadingScreen());
}

eng::Routine SceneComponent::LoadingScreen() {
  eng::Engine& engine = GetEngine();
  engine.DontDestroyOnLoad(*GameEntry::UI->mysdk);
  std::shared_ptr<eng::SceneLoad> load = IsID ? engine.LoadSceneAsync(sceneID) : engine.LoadSceneAsync(sceneName);
  if (!load) co_return;  // unknown scene: the engine has logged it
  // Checked at the end of each frame, so the page goes in the frame the load reports done.
  while (!load->IsDone()) co_await eng::EndOfFrame();
  GameEntry::UI->pag_Advise->SetActive(false);
}

}  // namespace Tovik
