#pragma once
// Creates the screens from their templates ("UI/" + name) on demand, keeps them for the
// whole process under the screen container, and shows, hides and closes them by name.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"
#include "engine/routine.h"
#include "shell/UIBase.h"

class UIManager : public eng::Component {
 public:
  static eng::Ref<UIManager> Instance;

  std::vector<eng::Ref<UIBase>> exclusiveUIs;
  eng::Ref<eng::Transform> canvasTf;
  std::vector<eng::Ref<UIBase>> uiList;
  eng::Ref<UIBase> previousUI;

  void OnCreate() override;

  // Creates or re-shows the screen. For the loading screen, hides it `delay` seconds of game
  // time later and then runs the callback, and hands it `index` unless that is -1; other
  // screens ignore delay and callback. Null when the template is missing.
  template <class T>
  UIBase* ShowUI(const std::string& uiName, int index, float delay, std::function<void()> onShowCallback) {
    return ShowScreen(uiName, index, delay, std::move(onShowCallback),
                      [](eng::SceneObject& o) -> UIBase* { return o.AddComponent<T>(); });
  }
  template <class T>
  void ShowExclusiveUI(const std::string& uiName) {
    for (auto& ui : exclusiveUIs)
      if (ui) ui->Hide();
    ShowUI<T>(uiName, -1, 0, nullptr);
  }
  template <class T>
  T* GetUI(std::string_view uiName) const {
    UIBase* ui = Find(uiName);
    return ui ? ui->GetComponent<T>() : nullptr;
  }

  void HideUI(std::string_view uiName);
  void HideAllUI();
  void CloseAllUI();
  void CloseUI(std::string_view uiName);
  UIBase* Find(std::string_view uiName) const;
  std::vector<UIBase*> GetActiveUIs() const;

 private:
  UIBase* ShowScreen(const std::string& uiName, int index, float delay, std::function<void()> callback,
                     const std::function<UIBase*(eng::SceneObject&)>& addScreen);
  eng::Routine HideLoadingLater(eng::Ref<UIBase> loading, float delay, std::function<void()> callback);
};
