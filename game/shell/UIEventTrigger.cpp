/*
 * Hands each click, with the object it landed on, to onClick when one is set.
 */
#include "shell/UIEventTrigger.h"

UIEventTrigger* UIEventTrigger::Get(eng::SceneObject& object) {
  if (auto* t = object.GetComponent<UIEventTrigger>()) return t;
  return object.AddComponent<UIEventTrigger>();
}

void UIEventTrigger::OnPointerClick(eng::PointerEventData& e) {
  if (onClick) onClick(Object(), e);
}
