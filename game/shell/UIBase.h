#pragma once
// Base of every screen: show, hide and close by the screen manager, and an OnShow event
// raised when an existing screen is shown again.
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/event.h"
#include "engine/object.h"

class UIEventTrigger;

class UIBase : public eng::Component {
 public:
  eng::Event<> OnShow;

  virtual void Show();
  virtual void Hide();
  virtual void Close();

  // The click forwarder of the child at `name` (a relative path), added when missing;
  // null when there is no such child.
  UIEventTrigger* Register(std::string_view name);

 protected:
  // Scene-wide lookup among active objects; null when nothing matches.
  template <class T>
  T* FindInScene(std::string_view path) const {
    eng::SceneObject* o = GetEngine().Find(path);
    return o ? o->GetComponent<T>() : nullptr;
  }
  // Lookup below this screen's own object; null when nothing matches.
  template <class T>
  T* FindBelow(std::string_view path) const {
    eng::Transform* t = GetTransform().Find(path);
    return t ? t->Object().GetComponent<T>() : nullptr;
  }
};
