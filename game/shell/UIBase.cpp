#include "shell/UIBase.h"

#include "shell/UIEventTrigger.h"
#include "shell/UIManager.h"

void UIBase::Show() {
  Object().SetActive(true);
  GetTransform().SetAsLastSibling();
  if (OnShow.HasSubscribers()) OnShow.Raise();
}

void UIBase::Hide() { Object().SetActive(false); }

void UIBase::Close() {
  // Copy the name first: CloseUI destroys this screen's object.
  std::string name = Object().Name();
  UIManager::Instance->CloseUI(name);
  // The engine keeps no unreferenced assets of its own, so there is nothing to release.
}

UIEventTrigger* UIBase::Register(std::string_view name) {
  eng::Transform* child = GetTransform().Find(name);
  return child ? UIEventTrigger::Get(child->Object()) : nullptr;
}
