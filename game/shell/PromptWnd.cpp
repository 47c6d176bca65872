/*
 * Fills and shows one prompt window, then hides it through OnHideAnimation. A toast gets there
 * after the wait in OnHideDelayed, a window with buttons as soon as one of them is pressed. The
 * flag isFading, raised only on the toast path, decides whether the routine fades the window or
 * hides it at once.
 */
#include "shell/PromptWnd.h"

void PromptWnd::OnCreate() {
  thisGroup = GetComponent<eng::CanvasGroup>();
  CancleBtn->onClick.AddListener([this] { ClosePromptWnd(); });
  closeBtn->onClick.AddListener([this] { ClosePromptWnd(); });
}

void PromptWnd::SetPrompt(const std::string& _title, const std::string& _content, bool _hasBtn, Action _callBack,
                          Action _confirmCallBack, Action _fadeEndCallBack) {
  titleText->text = _title;
  contentText->text = _content;
  closeBtn->Object().SetActive(_hasBtn);
  ConfirmBtn->Object().SetActive(_hasBtn);
  CancleBtn->Object().SetActive(_hasBtn);
  GetTransform().SetAsLastSibling();
  Object().SetActive(true);
  if (!thisGroup) thisGroup = GetComponent<eng::CanvasGroup>();
  thisGroup->alpha = 1;
  if (!_hasBtn) {
    StartRoutine(OnHideDelayed(std::move(_fadeEndCallBack)));
    return;
  }
  // The window is reused, so the previous prompt's confirm actions must go first, or an earlier
  // reward would be requested again.
  ConfirmBtn->onClick.RemoveAllListeners();
  if (_callBack) ConfirmBtn->onClick.AddListener(std::move(_callBack));
  ConfirmBtn->onClick.AddListener([this] { ClosePromptWnd(); });
  ConfirmBtn->onClick.AddListener([confirm = std::move(_confirmCallBack)] {
    if (confirm) confirm();
  });
}

void PromptWnd::ClosePromptWnd() { StartRoutine(OnHideAnimation(nullptr)); }

eng::Routine PromptWnd::OnHideDelayed(Action _fadeEndCallBack) {
  isFading = true;
  co_await eng::WaitRealSeconds(1.5);
  StartRoutine(OnHideAnimation(std::move(_fadeEndCallBack)));
}

eng::Routine PromptWnd::OnHideAnimation(Action _fadeEndCallBack) {
  while (isFading) {
    // With fadeSpeed 5 each frame takes off 0.05, so alpha falls from 1 to about 0.1 in some 18
    // frames.
    thisGroup->alpha -= fadeSpeed * 0.01f;
    co_await eng::NextFrame();
    if (thisGroup->alpha <= 0.1f) {
      if (_fadeEndCallBack) _fadeEndCallBack();
      isFading = false;
    }
  }
  co_await eng::WaitUntil([this] { return !isFading; });
  Object().SetActive(false);
}
