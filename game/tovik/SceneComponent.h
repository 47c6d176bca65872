#pragma once
// Loads the next scene behind the advice page, keeping the framework alive across the change.
#include <string>

#include "engine/engine.h"

namespace Tovik {

class SceneComponent : public eng::Component {
 public:
  std::string sceneName;
  int32_t sceneID = 1;
  bool IsID = true;

  void LoadSceneAsync(int sceneID);
  void LoadSceneAsync(const std::string& sceneName);
  eng::Routine LoadingScreen();
};

}  // namespace Tovik
