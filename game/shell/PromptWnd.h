#pragma once
// A message window: title, text and either close/confirm/cancel buttons or none (a toast
// that waits 1.5 s of real time and then fades out frame by frame).
#include <functional>
#include <string>

#include "engine/routine.h"
#include "engine/ui.h"

class PromptWnd : public eng::Component {
 public:
  using Action = std::function<void()>;

  float fadeSpeed = 5;
  eng::Ref<eng::CanvasGroup> thisGroup;
  bool isFading = false;
  eng::Ref<eng::Text> titleText;
  eng::Ref<eng::Text> contentText;
  eng::Ref<eng::Button> closeBtn;
  eng::Ref<eng::Button> ConfirmBtn;
  eng::Ref<eng::Button> CancleBtn;

  void OnCreate() override;
  void SetPrompt(const std::string& _title, const std::string& _content, bool _hasBtn, Action _callBack,
                 Action _confirmCallBack, Action _fadeEndCallBack);
  void ClosePromptWnd();

  eng::Routine OnHideDelayed(Action _fadeEndCallBack);
  eng::Routine OnHideAnimation(Action _fadeEndCallBack);
};
