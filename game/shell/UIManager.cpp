/*
 * Keeps the created screens in one list and finds them by object name. ShowScreen reuses a listed
 * screen or builds it from its template; a loading screen also gets a scene index and a timed
 * hide. That timer runs on this object, which survives scene changes.
 */
#include "shell/UIManager.h"

#include <exception>

#include "engine/engine.h"
#include "shell/LoadingUI.h"

eng::Ref<UIManager> UIManager::Instance;
// With Instance cleared, the next manager created takes the role instead of destroying itself in
// OnCreate.
static const eng::StaticReset kResetScreens("UIManager", [] { UIManager::Instance.Reset(); });

void UIManager::OnCreate() {
  eng::Engine& e = GetEngine();
  // A second manager removes itself and leaves the first one's list untouched.
  if (Instance && Instance.Get() != this) {
    e.Destroy(Object());
    return;
  }
  if (!canvasTf) {
    if (eng::SceneObject* canvas = e.Find("CanvasUI")) canvasTf = &canvas->GetTransform();
  }
  Instance = this;
  e.DontDestroyOnLoad(Object());
  uiList.clear();
}

UIBase* UIManager::ShowScreen(const std::string& uiName, int index, float delay, std::function<void()> callback,
                              const std::function<UIBase*(eng::SceneObject&)>& addScreen) {
  eng::Engine& e = GetEngine();
  UIBase* ui = Find(uiName);
  if (!ui) {
    const std::string path = "UI/" + uiName;
    const eng::Template* t = e.GetResources().FindTemplate(path);
    if (!t) {
      eng::Log::Error("screen template not found: " + path);
      return nullptr;
    }
    eng::ObjectRef created = e.Instantiate(*t, &canvasTf.Checked());
    if (!created) return nullptr;
    // Find compares object names, so without this the next request for the screen would create
    // another copy.
    created->SetName(uiName);
    ui = addScreen(*created);
    uiList.emplace_back(ui);
  } else {
    // Only a reused screen goes through Show, and so only it raises OnShow.
    ui->Show();
  }
  previousUI = ui;
  if (auto* loading = dynamic_cast<LoadingUI*>(ui)) {
    // The hide is timed from this call, not from the load's progress, and every call starts a
    // timer of its own.
    StartRoutine(HideLoadingLater(eng::Ref<UIBase>(loading), delay, std::move(callback)));
    if (index != -1) {
      try {
        loading->SetSceneIndex(index);
      } catch (const std::exception& ex) {
        eng::Log::Error(std::string("未定义LoadingUI界面，无法设置场景索引。") + ex.what());
      }
    }
  }
  return ui;
}

eng::Routine UIManager::HideLoadingLater(eng::Ref<UIBase> loading, float delay, std::function<void()> callback) {
  co_await eng::WaitSeconds(delay);
  loading->Hide();
  if (callback) callback();
}

void UIManager::HideUI(std::string_view uiName) {
  if (UIBase* ui = Find(uiName)) ui->Hide();
}

void UIManager::HideAllUI() {
  // Hide is virtual and an override may change uiList, so the loop walks a copy.
  for (auto& ui : std::vector<eng::Ref<UIBase>>(uiList))
    if (ui) ui->Hide();
}

void UIManager::CloseAllUI() {
  eng::Engine& e = GetEngine();
  for (auto it = uiList.rbegin(); it != uiList.rend(); ++it)
    if (*it) e.Destroy((*it)->Object());
  uiList.clear();
}

void UIManager::CloseUI(std::string_view uiName) {
  UIBase* ui = Find(uiName);
  if (!ui) return;
  // The entry is removed before the object is destroyed, so the name is free for a new screen at
  // once.
  std::erase_if(uiList, [ui](const eng::Ref<UIBase>& r) { return r.Get() == ui; });
  GetEngine().Destroy(ui->Object());
}

UIBase* UIManager::Find(std::string_view uiName) const {
  for (auto& ref : uiList) {
    UIBase* ui = ref.Get();
    // A screen being destroyed (closed this frame) is gone for lookups.
    if (ui && !ui->Object().IsDestroying() && ui->Object().Name() == uiName) return ui;
  }
  return nullptr;
}

std::vector<UIBase*> UIManager::GetActiveUIs() const {
  std::vector<UIBase*> out;
  // Only the screen's own active flag counts here, not the state of its parents.
  for (auto& ref : uiList)
    if (UIBase* ui = ref.Get(); ui && ui->Object().ActiveSelf()) out.push_back(ui);
  return out;
}
