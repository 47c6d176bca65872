/*
 * Chooses the window for each prompt and creates one only when none can be reused. The template
 * and the parent are looked up on first need and kept in the pool; if either is missing, the
 * prompt is dropped with an error log and its callbacks never run.
 */
#include "shell/PromptManager.h"

namespace {
constexpr const char* kPoolObject = "PromptManager";
}

PromptPool& PromptPool::Of(eng::Engine& engine) {
  if (eng::SceneObject* o = engine.FindAnyByName(kPoolObject))
    if (auto* pool = o->GetComponent<PromptPool>()) return *pool;
  return *engine.CreateHiddenObject(kPoolObject).AddComponent<PromptPool>();
}

void PromptManager::SetPrompt(const std::string& _title, const std::string& _content, bool _hasBtn, Action _callBack,
                              Action _confirmCallBack, Action _fadeEndCallBack) {
  eng::Engine& engine = eng::Engine::Instance();
  PromptPool& pool = PromptPool::Of(engine);
  if (!pool.PromptTemplate) pool.PromptTemplate = engine.GetResources().FindTemplate("UI/Wnd/PromptWnd");
  if (!pool.promptParent) {
    if (eng::SceneObject* parent = engine.FindWithTag("PromptParent")) pool.promptParent = &parent->GetTransform();
  }
  if (!pool.PromptTemplate || !pool.promptParent) {
    eng::Log::Error("没有获取到 Prompt 预制体");
    return;
  }

  PromptWnd* wnd = nullptr;
  if (!pool.promptQueue.empty()) {
    PromptWnd* first = pool.promptQueue.front().Get();
    // Only the front of the queue is tested. A window taken from here is not put back, so later it
    // can be found only under the title it was created for.
    if (first && !first->Object().IsDestroying() && !first->Object().ActiveSelf()) {
      pool.promptQueue.pop_front();
      wnd = first;
    }
  }
  if (!wnd) {
    auto it = pool.PromptWndDict.find(_title);
    // Unlike a queued window, this one may still be visible; its text and callbacks are then
    // replaced in place.
    if (it != pool.PromptWndDict.end() && it->second && !it->second->Object().IsDestroying()) wnd = it->second.Get();
  }
  if (!wnd) {
    eng::ObjectRef created = engine.Instantiate(*pool.PromptTemplate, pool.promptParent.Get());
    PromptWnd* fresh = created ? created->GetComponent<PromptWnd>() : nullptr;
    if (!fresh) {
      eng::Log::Error("没有获取到 Prompt 预制体");
      // An instance without a PromptWnd is destroyed, or it would stay under the parent unused.
      if (created) engine.Destroy(*created);
      return;
    }
    fresh->SetPrompt(_title, _content, _hasBtn, std::move(_callBack), std::move(_confirmCallBack),
                     std::move(_fadeEndCallBack));
    pool.PromptWndDict[_title] = fresh;
    pool.promptQueue.emplace_back(fresh);
    return;
  }
  wnd->SetPrompt(_title, _content, _hasBtn, std::move(_callBack), std::move(_confirmCallBack),
                 std::move(_fadeEndCallBack));
}
