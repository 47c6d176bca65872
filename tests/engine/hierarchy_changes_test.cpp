// Hook order while the hierarchy keeps changing: objects and components made, destroyed,
// moved between trees and reordered, a few at a time and many at once. After every frame
// the per-frame hooks must have run in the order a walk of the hierarchy gives, the render
// lists and the index of components by type must hold what the walk finds, and every
// destroyed component must have had its destruction hook exactly once.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "fixture.h"

using namespace eng;

namespace {

struct Journal {
  std::vector<int> updates;
  std::vector<int> lates;
  std::map<int, int> destroyed;
};

struct Ticker : Component {
  std::shared_ptr<Journal> journal;  // the engine outlives the test's own members
  int tag = 0;
  void OnUpdate() override { journal->updates.push_back(tag); }
  void OnLateUpdate() override { journal->lates.push_back(tag); }
  void OnDestroy() override { ++journal->destroyed[tag]; }
};

struct Drawn : Component {
  static constexpr uint32_t kRenderRole = kRoleRenderer;
};

class HierarchyChangesTest : public lc::test::EngineTest {
 protected:
  std::mt19937 rng{20261224};
  std::shared_ptr<Journal> journalPtr = std::make_shared<Journal>();
  Journal& journal = *journalPtr;
  std::vector<ObjectRef> live;
  int nextTag = 0;
  int tickers = 0;

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  SceneObject* Any() {
    std::erase_if(live, [](const ObjectRef& r) { return !r.Get() || r.Get()->IsDestroying(); });
    return live.empty() ? nullptr : live[Pick(static_cast<int>(live.size()))].Get();
  }
  void AddTicker(SceneObject& o) {
    auto* t = o.AddComponent<Ticker>();
    t->journal = journalPtr;
    t->tag = nextTag++;
    ++tickers;
  }
  SceneObject& Make(Transform* parent) {
    auto& o = engine().CreateObject("o", parent);
    live.emplace_back(&o);
    for (int i = Pick(3); i > 0; --i) AddTicker(o);
    if (Pick(4) == 0) o.AddComponent<Drawn>();
    return o;
  }

  void Change() {
    SceneObject* a = Any();
    SceneObject* b = Any();
    switch (Pick(10)) {
      case 0:
      case 1: Make(nullptr); break;
      case 2:
      case 3:
        if (a) Make(&a->GetTransform());
        break;
      case 4:
        if (a) AddTicker(*a);
        break;
      case 5:
        if (a) engine().Destroy(*a);
        break;
      case 6:
        if (a)
          if (auto* t = a->GetComponent<Ticker>()) engine().Destroy(*t);
        break;
      case 7:
        if (a && b && !b->GetTransform().IsChildOf(&a->GetTransform())) a->GetTransform().SetParent(&b->GetTransform());
        else if (a) a->GetTransform().SetParent(nullptr);
        break;
      case 8:
        if (a) a->GetTransform().SetSiblingIndex(Pick(4));
        break;
      case 9:
        if (a) a->SetActive(!a->ActiveSelf());
        break;
    }
  }

  // What the hooks should have seen: live, active components in hierarchy order.
  void ExpectOrderOfAWalk() {
    std::vector<int> expected;
    std::vector<Component*> drawn;
    engine().ForEachObject([&](SceneObject& o) {
      for (auto& c : o.Components()) {
        if (c->IsDestroying()) continue;
        if (auto* t = dynamic_cast<Ticker*>(c.get()); t && t->IsActiveAndEnabled()) expected.push_back(t->tag);
        if (dynamic_cast<Drawn*>(c.get())) drawn.push_back(c.get());
      }
    });
    ASSERT_EQ(journal.updates, expected);
    ASSERT_EQ(journal.lates, expected);
    std::vector<Component*> listed;
    for (Component& c : engine().Renderers()) listed.push_back(&c);
    ASSERT_EQ(listed, drawn);
    for (auto& [tag, times] : journal.destroyed) ASSERT_EQ(times, 1) << "component " << tag;
    ExpectTheIndexOfAWalk();
  }

  // The index of components by type against a walk, at any moment: live components in
  // hierarchy order, those of inactive objects only when asked for.
  void ExpectTheIndexOfAWalk() {
    std::vector<Ticker*> active;
    std::vector<Component*> drawn;
    engine().ForEachObject([&](SceneObject& o) {
      for (auto& c : o.Components()) {
        if (c->IsDestroying()) continue;
        if (auto* t = dynamic_cast<Ticker*>(c.get()); t && o.ActiveInHierarchy()) active.push_back(t);
        if (dynamic_cast<Drawn*>(c.get())) drawn.push_back(c.get());
      }
    });
    ASSERT_EQ(engine().FindObjectsOfType<Ticker>(), active);
    ASSERT_EQ(engine().FindObjectOfType<Ticker>(), active.empty() ? nullptr : active.front());
    std::vector<Component*> found;
    for (Drawn* d : engine().FindObjectsOfType<Drawn>(true)) found.push_back(d);
    ASSERT_EQ(found, drawn);
  }

  void Frame() {
    journal.updates.clear();
    journal.lates.clear();
    ExpectTheIndexOfAWalk();  // before the frame: what was destroyed in it is not found
    RunFrames(1);
    ExpectOrderOfAWalk();
  }
};

TEST_F(HierarchyChangesTest, HooksFollowTheHierarchyThroughEveryKindOfChange) {
  for (int i = 0; i < 40; ++i) Make(nullptr);
  for (int i = 0; i < 80; ++i) Make(&Any()->GetTransform());
  RunFrames(1);
  for (int frame = 0; frame < 400; ++frame) {
    SCOPED_TRACE("frame " + std::to_string(frame));
    // Mostly a few changes, now and then a great many (many roots changed in one frame).
    int changes = frame % 25 == 0 ? 60 : Pick(4);
    for (int i = 0; i < changes; ++i) Change();
    ASSERT_NO_FATAL_FAILURE(Frame());
  }
  for (SceneObject* root : std::vector<SceneObject*>(engine().Roots())) engine().Destroy(*root);
  RunFrames(1);
  EXPECT_EQ(static_cast<int>(journal.destroyed.size()), tickers);
  for (auto& [tag, times] : journal.destroyed) EXPECT_EQ(times, 1) << "component " << tag;
  EXPECT_TRUE(engine().Renderers().empty());
}

// A child destroyed before its parent in the same frame, and siblings destroyed together:
// each goes once, the parent's other children stay, in order.
TEST_F(HierarchyChangesTest, ChildAndParentOrManySiblingsDestroyedInOneFrame) {
  auto& keep = Make(nullptr);
  auto& parent = Make(nullptr);
  auto& child = Make(&parent.GetTransform());
  AddTicker(child);
  std::vector<SceneObject*> siblings;
  for (int i = 0; i < 10; ++i) {
    siblings.push_back(&Make(&keep.GetTransform()));
    AddTicker(*siblings.back());
  }
  RunFrames(1);
  engine().Destroy(child);
  engine().Destroy(parent);
  for (int i = 0; i < 10; i += 2) engine().Destroy(*siblings[i]);
  ASSERT_NO_FATAL_FAILURE(Frame());
  ASSERT_EQ(keep.GetTransform().ChildCount(), 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(keep.GetTransform().GetChild(i), &siblings[2 * i + 1]->GetTransform());
  ASSERT_NO_FATAL_FAILURE(Frame());
}

}  // namespace

namespace {

// Many roots leaving over a few frames (their places are closed up now and then): the rest
// keep their creation order, as roots, as sibling indices and for the hooks.
TEST_F(HierarchyChangesTest, RootsLeavingInNumbersKeepTheOthersInOrder) {
  std::vector<SceneObject*> roots;
  for (int i = 0; i < 300; ++i) {
    roots.push_back(&Make(nullptr));
    if (i % 3 == 0) AddTicker(*roots.back());
  }
  RunFrames(1);
  std::vector<SceneObject*> kept;
  for (int round = 0; round < 3; ++round) {
    kept.clear();
    for (size_t i = 0; i < roots.size(); ++i) {
      if (i % 4 != 3) engine().Destroy(*roots[i]);
      else kept.push_back(roots[i]);
    }
    kept.push_back(&Make(nullptr));  // a new root goes last
    AddTicker(*kept.back());
    ASSERT_NO_FATAL_FAILURE(Frame());
    ASSERT_EQ(engine().Roots(), kept);
    for (size_t i = 0; i < kept.size(); ++i) ASSERT_EQ(kept[i]->GetTransform().GetSiblingIndex(), static_cast<int>(i));
    for (int i = 0; i < 200; ++i) kept.push_back(&Make(nullptr));
    roots = kept;
  }
}

}  // namespace
