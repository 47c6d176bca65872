// The build batch: creation hooks held back while a scene or a template is being built, then
// run in hierarchy order however the builder added things.
#include <algorithm>

#include "engine/engine.h"

namespace eng {

void Engine::BeginBuild() { ++buildDepth_; }

void Engine::EndBuild() {
  if (buildDepth_ == 0 || --buildDepth_ > 0) return;
  std::vector<Component*> pending;
  pending.swap(pendingCreate_);
  if (pending.empty()) return;
  // Creation hooks in hierarchy order, whatever order the builder added things in: one walk
  // of the smallest piece of the hierarchy that holds them all (the subtree of their nearest
  // common ancestor, else their roots) picks the pending components up in order, so a small
  // build into a large scene stays small. What is no longer in the hierarchy goes last, in
  // the order it came.
  Transform* common = &pending[0]->Object().GetTransform();
  std::vector<SceneObject*> roots;
  for (Component* c : pending) {
    c->createPending_ = true;
    Transform& t = c->Object().GetTransform();
    SceneObject* root = &t.Root()->Object();
    if (roots.empty() || roots.back() != root) roots.push_back(root);
    while (common && !t.IsChildOf(common)) common = common->Parent();
  }
  // The walk from the roots skips what is being destroyed; so does a walk from below them.
  for (Transform* up = common; up; up = up->Parent())
    if (up->Object().destroying_) common = nullptr, roots.clear();
  std::vector<Component*> sorted;
  sorted.reserve(pending.size());
  std::vector<const Transform*> stack;
  auto walk = [&](SceneObject& from) {
    stack.assign(1, from.transform_);
    while (!stack.empty()) {
      SceneObject& o = stack.back()->Object();
      stack.pop_back();
      if (o.destroying_) continue;
      for (auto& c : o.components_)
        if (c->createPending_) {
          c->createPending_ = false;
          sorted.push_back(c.get());
        }
      const auto& children = o.transform_->children_;
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
  };
  const SceneObject* commonRoot = common ? &common->Root()->Object() : nullptr;
  if (commonRoot && RootByOrder(commonRoot->rootOrder_) == commonRoot) {
    walk(common->Object());
  } else {
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    for (SceneObject* root : Roots())
      if (std::binary_search(roots.begin(), roots.end(), root)) walk(*root);
  }
  for (Component* c : pending)
    if (c->createPending_) {
      c->createPending_ = false;
      sorted.push_back(c);
    }
  std::vector<Ref<Component>> refs(sorted.begin(), sorted.end());
  for (auto& ref : refs)
    if (Component* c = ref.Get(); c && !c->destroying_) CreateComponent(*c);
}

}  // namespace eng
