#pragma once
// The entry point for prompt windows. Windows come from the template "UI/Wnd/PromptWnd",
// are placed under the object tagged "PromptParent", and are reused: a hidden window
// waiting in the queue first, else the last window made for the same title.
#include <deque>
#include <functional>
#include <map>
#include <string>

#include "engine/engine.h"
#include "shell/PromptWnd.h"

class PromptManager {
 public:
  using Action = std::function<void()>;
  static void SetPrompt(const std::string& _title, const std::string& _content, bool _hasBtn,
                        Action _callBack = nullptr, Action _confirmCallBack = nullptr,
                        Action _fadeEndCallBack = nullptr);
};

// The pool's state, kept per engine on a hidden object so that it lives as long as the
// engine and no longer.
class PromptPool : public eng::Component {
 public:
  const eng::Template* PromptTemplate = nullptr;
  eng::Ref<eng::Transform> promptParent;
  std::deque<eng::Ref<PromptWnd>> promptQueue;
  std::map<std::string, eng::Ref<PromptWnd>> PromptWndDict;

  // The engine's pool, made on first use.
  static PromptPool& Of(eng::Engine& engine);
};
