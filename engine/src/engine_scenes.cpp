// Scenes: registered by build index and name, loaded at once or in the frame's scene-load
// step, each load replacing every object that belongs to a scene.
#include <algorithm>

#include "engine/engine.h"

namespace eng {

void Engine::RegisterScene(int buildIndex, std::string name, SceneBuilder build) {
  // Registering an index again replaces the scene held under it.
  scenes_[buildIndex] = {std::move(name), std::move(build)};
}

bool Engine::HasScene(int buildIndex) const { return scenes_.count(buildIndex) > 0; }

int Engine::BuildIndexOf(std::string_view name) const {
  for (auto& [index, info] : scenes_)
    if (info.name == name) return index;
  return -1;
}

std::string Engine::ActiveSceneName() const {
  auto it = scenes_.find(activeSceneIndex_);
  return it == scenes_.end() ? "" : it->second.name;
}

std::shared_ptr<SceneLoad> Engine::LoadSceneAsync(int buildIndex) {
  if (!HasScene(buildIndex)) {
    LogError("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded: it is not registered");
    return nullptr;
  }
  auto load = std::make_shared<SceneLoad>();
  load->buildIndex_ = buildIndex;
  // AdvanceSceneLoads compares this with the current frame, so a load asked for in frame 7 is
  // activated in frame 8 at the earliest.
  load->requestFrame_ = frame_;
  loads_.push_back(load);
  return load;
}

std::shared_ptr<SceneLoad> Engine::LoadSceneAsync(std::string_view name) {
  int index = BuildIndexOf(name);
  if (index < 0) {
    LogError("Scene '" + std::string(name) + "' couldn't be loaded: it is not registered");
    return nullptr;
  }
  return LoadSceneAsync(index);
}

bool Engine::LoadScene(int buildIndex) {
  Scope scope(*this);
  if (!HasScene(buildIndex)) {
    LogError("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded: it is not registered");
    return false;
  }
  // Switches scenes before returning and leaves loads_ alone, so a queued asynchronous load can
  // still replace this scene later.
  ActivateScene(buildIndex);
  return true;
}

void Engine::AdvanceSceneLoads() {
  while (!loads_.empty()) {
    auto load = loads_.front();
    if (frame_ <= load->requestFrame_) return;
    // Progress stays at 0.9 while activation is withheld and becomes 1 only after ActivateScene
    // returns.
    load->progress_ = std::max(load->progress_, 0.9f);
    if (!load->allowSceneActivation) return;  // loads behind it wait their turn
    // Off the queue before the builder runs, since a builder may itself call LoadSceneAsync and
    // append to loads_; the local pointer keeps this load alive.
    loads_.erase(loads_.begin());
    ActivateScene(load->buildIndex_);
    load->progress_ = 1;
    load->done_ = true;
  }
}

void Engine::ActivateScene(int buildIndex) {
  // Walks a copy of the root list, so destroying objects cannot disturb the loop. Roots with a
  // negative scene_ survive the load.
  for (SceneObject* root : std::vector<SceneObject*>(Roots()))
    if (root->scene_ >= 0) Destroy(*root);
  const SceneInfo& info = scenes_.at(buildIndex);
  // Each activation gets a new serial, so loading the same index twice gives two different
  // serials.
  activeSceneSerial_ += 1;
  activeSceneIndex_ = buildIndex;
  levelLoadTime_ = time_;
  buildingSceneSerial_ = activeSceneSerial_;
  BeginBuild();
  Guard(nullptr, ("building scene " + info.name).c_str(), [&] { info.build(*this); });
  EndBuild();
  buildingSceneSerial_ = 0;
}

}  // namespace eng
