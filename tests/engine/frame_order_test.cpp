// The frame order and lifecycle rules written at the top of engine.h.
#include <gtest/gtest.h>

#include "fixture.h"

using namespace eng;

namespace {

// Records every hook into a shared journal as "name:hook@frame".
struct Journal {
  std::vector<std::string> lines;
  bool Has(const std::string& s) const { return std::find(lines.begin(), lines.end(), s) != lines.end(); }
  long IndexOf(const std::string& s) const {
    auto it = std::find(lines.begin(), lines.end(), s);
    return it == lines.end() ? -1 : it - lines.begin();
  }
};

struct Recorder : Component {
  std::shared_ptr<Journal> journal;  // shared: the engine outlives the test body
  std::string id;
  void Note(const char* hook) { journal->lines.push_back(id + ":" + hook + "@" + std::to_string(GetEngine().FrameCount())); }
  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void OnStart() override { Note("start"); }
  void OnUpdate() override { Note("update"); }
  void OnPhysicsStep() override { Note("physics"); }
  void OnLateUpdate() override { Note("late"); }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }
};

Recorder* AddRecorder(SceneObject& o, std::shared_ptr<Journal> j, std::string id) {
  // The journal must be known before the creation hook runs, so build in a batch.
  o.GetEngine().BeginBuild();
  auto* r = o.AddComponent<Recorder>();
  r->journal = std::move(j);
  r->id = std::move(id);
  o.GetEngine().EndBuild();
  return r;
}

class FrameOrderTest : public lc::test::EngineTest {};

TEST_F(FrameOrderTest, ComponentCreatedDuringFrameStartsBeforeItsFirstUpdate) {
  auto jp = std::make_shared<Journal>();
  Journal& j = *jp;
  struct Spawner : Component {
    std::shared_ptr<Journal> j;
    bool done = false;
    void OnUpdate() override {
      if (done) return;
      done = true;
      AddRecorder(GetEngine().CreateObject("late"), j, "b");
    }
  };
  auto& o = engine().CreateObject("spawner");
  o.AddComponent<Spawner>()->j = jp;
  RunFrames(3);
  // Created in frame 1's update; its first-active hook opens frame 2, before physics and update.
  EXPECT_TRUE(j.Has("b:create@1"));
  EXPECT_TRUE(j.Has("b:start@2"));
  EXPECT_FALSE(j.Has("b:update@1"));
  EXPECT_FALSE(j.Has("b:late@1"));
  EXPECT_LT(j.IndexOf("b:start@2"), j.IndexOf("b:update@2"));
  // Frame 2 holds the first whole physics step (1/60 s frames, 0.02 s steps).
  ASSERT_GE(j.IndexOf("b:physics@2"), 0);
  EXPECT_LT(j.IndexOf("b:start@2"), j.IndexOf("b:physics@2"));
}

TEST_F(FrameOrderTest, HooksRunInHierarchyOrderAndComponentOrder) {
  auto jp = std::make_shared<Journal>();
  Journal& j = *jp;
  auto& a = engine().CreateObject("a");
  auto& b = engine().CreateObject("b");
  auto& a1 = engine().CreateObject("a1", &a.GetTransform());
  AddRecorder(b, jp, "b");
  AddRecorder(a1, jp, "a1");
  AddRecorder(a, jp, "a-first");
  AddRecorder(a, jp, "a-second");
  j.lines.clear();
  RunFrames(1);
  std::vector<std::string> updates;
  for (auto& l : j.lines)
    if (l.find(":update@") != std::string::npos) updates.push_back(l.substr(0, l.find(':')));
  EXPECT_EQ(updates, (std::vector<std::string>{"a-first", "a-second", "a1", "b"}));
}

TEST_F(FrameOrderTest, PhasesOfOneFrameComeInTheDocumentedOrder) {
  auto jp = std::make_shared<Journal>();
  Journal& j = *jp;
  struct Probe : Recorder {
    Routine Loop() {
      for (;;) {
        co_await NextFrame();
        Note("routine");
        co_await EndOfFrame();
        Note("endofframe");
      }
    }
    void OnStart() override {
      Recorder::OnStart();
      StartRoutine(Loop());
    }
  };
  auto& o = engine().CreateObject("p");
  engine().BeginBuild();
  auto* p = o.AddComponent<Probe>();
  p->journal = jp;
  p->id = "p";
  engine().EndBuild();
  RunFrames(3);
  j.lines.clear();
  engine().SetFrameDuration(0.02);  // exactly one physics step a frame
  RunFrames(1);
  std::string f = "@" + std::to_string(engine().FrameCount());
  EXPECT_EQ(j.lines, (std::vector<std::string>{"p:physics" + f, "p:update" + f, "p:routine" + f, "p:late" + f,
                                               "p:endofframe" + f}));
}

TEST_F(FrameOrderTest, DisabledBeforeFirstFrameStartsAtFirstEnable) {
  auto jp = std::make_shared<Journal>();
  Journal& j = *jp;
  auto& o = engine().CreateObject("x");
  auto* r = AddRecorder(o, jp, "x");
  r->SetEnabled(false);
  RunFrames(2);
  EXPECT_FALSE(j.Has("x:start@1"));
  EXPECT_FALSE(j.Has("x:update@2"));
  r->SetEnabled(true);
  RunFrames(1);
  EXPECT_TRUE(j.Has("x:start@3"));
  EXPECT_TRUE(j.Has("x:update@3"));
}

TEST_F(FrameOrderTest, InactiveObjectGetsStartWhenActivated) {
  auto jp = std::make_shared<Journal>();
  Journal& j = *jp;
  auto& o = engine().CreateObject("x");
  o.SetActive(false);
  AddRecorder(o, jp, "x");
  RunFrames(2);
  EXPECT_TRUE(j.Has("x:create@0"));
  EXPECT_FALSE(j.Has("x:enable@0"));
  o.SetActive(true);
  EXPECT_TRUE(j.Has("x:enable@2"));
  RunFrames(1);
  EXPECT_TRUE(j.Has("x:start@3"));
}

TEST_F(FrameOrderTest, DestroyedObjectStopsAtOnceAndIsGoneAtEndOfFrame) {
  auto jp = std::make_shared<Journal>();
  Journal& j = *jp;
  auto& victim = engine().CreateObject("victim");
  AddRecorder(victim, jp, "v");
  struct Killer : Component {
    ObjectRef target;
    ObjectRef seenAfterDestroy;
    bool handleTrueInFrame = false;
    void OnUpdate() override {
      if (!target) return;
      GetEngine().Destroy(*target);
      handleTrueInFrame = static_cast<bool>(target);
      target.Reset();
    }
  };
  auto& killerObj = engine().CreateObject("killer");  // after the victim in hierarchy order
  auto* killer = killerObj.AddComponent<Killer>();
  killer->target = ObjectRef(&victim);
  ObjectRef handle(&victim);
  RunFrames(1);  // starts both; the victim updates, then the killer destroys it
  EXPECT_TRUE(killer->handleTrueInFrame);
  EXPECT_FALSE(handle);
  EXPECT_FALSE(j.Has("v:late@1"));  // no hooks from the destroy call on
  EXPECT_TRUE(j.Has("v:destroy@1"));
  EXPECT_EQ(engine().Find("victim"), nullptr);
  EXPECT_THROW(handle->Name(), MissingObjectError);
}

TEST_F(FrameOrderTest, ComponentThatDestroysItsObjectAtCreationNeverStarts) {
  struct SelfDestruct : Component {
    bool started = false;
    void OnCreate() override { GetEngine().Destroy(Object()); }
    void OnStart() override { started = true; }
  };
  auto& o = engine().CreateObject("s");
  auto* s = o.AddComponent<SelfDestruct>();
  bool started = false;
  // Peek before the end of the first frame removes it.
  struct Watch : Component {
    SelfDestruct* s;
    bool* started;
    void OnLateUpdate() override { *started = s->started; }
  };
  auto* w = engine().CreateObject("w").AddComponent<Watch>();
  w->s = s;
  w->started = &started;
  RunFrames(1);
  EXPECT_FALSE(started);
  EXPECT_EQ(engine().FindAnyByName("s"), nullptr);
}

TEST_F(FrameOrderTest, ErrorInOneHookDoesNotStopTheOthers) {
  struct Thrower : Component {
    void OnUpdate() override { throw std::runtime_error("boom"); }
  };
  struct Counter : Component {
    int n = 0;
    void OnUpdate() override { ++n; }
  };
  engine().CreateObject("bad").AddComponent<Thrower>();
  auto* c = engine().CreateObject("good").AddComponent<Counter>();
  RunFrames(3);
  EXPECT_EQ(c->n, 3);
  EXPECT_TRUE(HasLog("OnUpdate failed on 'bad': boom"));
}

TEST_F(FrameOrderTest, ARepeatedFailureIsLoggedOnceAndAgainWhenItChanges) {
  struct Thrower : Component {
    std::string why = "boom";
    int calls = 0;
    void OnUpdate() override {
      ++calls;
      throw std::runtime_error(why);
    }
  };
  auto* a = engine().CreateObject("bad").AddComponent<Thrower>();
  auto* b = engine().CreateObject("bad").AddComponent<Thrower>();
  size_t mark = Mark();
  RunFrames(5);
  EXPECT_EQ(a->calls, 5);
  EXPECT_EQ(CountLog("OnUpdate failed on 'bad': boom", mark), 2);  // once for each component
  a->why = "bang";
  RunFrames(3);
  EXPECT_EQ(CountLog("OnUpdate failed on 'bad': bang", mark), 1);
  EXPECT_EQ(CountLog("OnUpdate failed on 'bad': boom", mark), 2);
  // A new component in the same place is a new place: its failure is logged.
  engine().Destroy(b->Object());
  RunFrames(1);
  engine().CreateObject("bad").AddComponent<Thrower>();
  RunFrames(2);
  EXPECT_EQ(CountLog("OnUpdate failed on 'bad': boom", mark), 3);
}

TEST_F(FrameOrderTest, MissingReferenceFailsOnlyThatStep) {
  struct UsesRef : Component {
    Ref<Transform> target;
    int reached = 0;
    void OnUpdate() override {
      target->SetPosition({1, 2, 3});
      ++reached;
    }
  };
  auto* u = engine().CreateObject("user").AddComponent<UsesRef>();
  RunFrames(2);
  EXPECT_EQ(u->reached, 0);
  EXPECT_TRUE(HasLog("OnUpdate failed on 'user': missing object"));
  u->target = &engine().CreateObject("t").GetTransform();
  RunFrames(1);
  EXPECT_EQ(u->reached, 1);
}

TEST_F(FrameOrderTest, LookupByTypeFindsDerivedClasses) {
  struct Base : Component {};
  struct Derived : Base {};
  auto& o = engine().CreateObject("o");
  auto* d = o.AddComponent<Derived>();
  EXPECT_EQ(o.GetComponent<Base>(), d);
  EXPECT_EQ(engine().FindObjectOfType<Base>(), d);
}

TEST_F(FrameOrderTest, PathLookupMatchesNearestAncestorsAmongActiveObjects) {
  auto& bg = engine().CreateUIObject("Background");
  auto& panel = engine().CreateUIObject("PowerPanel", &bg.GetTransform());
  auto& add = engine().CreateUIObject("Add", &panel.GetTransform());
  auto& other = engine().CreateUIObject("Add");
  EXPECT_EQ(engine().Find("Background/PowerPanel/Add"), &add);
  EXPECT_EQ(engine().Find("PowerPanel/Add"), &add);
  EXPECT_EQ(engine().Find("/Add"), &other);
  EXPECT_EQ(engine().Find("Other/Add"), nullptr);
  panel.SetActive(false);
  EXPECT_EQ(engine().Find("PowerPanel/Add"), nullptr);
  EXPECT_EQ(bg.GetTransform().Find("PowerPanel/Add"), &add.GetTransform());  // relative lookups see inactive ones
  bg.SetTag("Menu");
  EXPECT_EQ(engine().FindWithTag("Menu"), &bg);
}

}  // namespace
