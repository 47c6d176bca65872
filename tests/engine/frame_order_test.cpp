// The frame order and lifecycle rules written at the top of engine.h.
#include <gtest/gtest.h>

#include "fixture.h"

using namespace eng;

namespace {

// Records every hook into a shared journal as "name:hook@frame".
struct Journal {
  std::vector<std::string> lines;
  bool Has(const std::string& s) const { return std::find(lines.begin(), lines.end(), s) != lines.end(); }
  // Gives the position of the first match, or -1 when the line is absent. Since -1 is less than
  // any real position, an order check with a missing earlier line would still pass, so tests
  // confirm that line with Has or ASSERT_GE before comparing.
  long IndexOf(const std::string& s) const {
    auto it = std::find(lines.begin(), lines.end(), s);
    return it == lines.end() ? -1 : it - lines.begin();
  }
};

// Note uses the journal without checking it, so journal and id must be set before the first hook
// runs. AddRecorder takes care of that; code that adds a Recorder directly needs its own build
// batch.
struct Recorder : Component {
  std::shared_ptr<Journal> journal;  // shared: the engine outlives the test body
  std::string id;
  // The frame number is read when the hook runs: id "b" starting in frame 2 gives "b:start@2".
  // Hooks that run before the first frame carry @0, and those that run between frames carry the
  // number of the frame just finished.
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

// The creation hook is held back until EndBuild and runs inside that call, so its line carries the
// frame in which AddRecorder was called.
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
    // Inside this struct j means this shared pointer, not the test's reference of the same name.
    // It is set after AddComponent, which is early enough because it is first read in OnUpdate.
    std::shared_ptr<Journal> j;
    // The test runs three frames, so without this flag a new "late" object would appear in each of
    // them and several recorders would write under the id "b".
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
  // Update and late update of frame 1 both pass the newcomer by: a component that has not started
  // gets neither, even though it was created before the late updates ran.
  EXPECT_FALSE(j.Has("b:update@1"));
  EXPECT_FALSE(j.Has("b:late@1"));
  EXPECT_LT(j.IndexOf("b:start@2"), j.IndexOf("b:update@2"));
  // Frame 2 holds the first whole physics step (1/60 s frames, 0.02 s steps).
  ASSERT_GE(j.IndexOf("b:physics@2"), 0);
  // One frame gathers about 0.0167 s, short of a 0.02 s step; two gather about 0.0333 s, enough
  // for one step. That is why frame 2 is the first in which start and physics can be compared.
  EXPECT_LT(j.IndexOf("b:start@2"), j.IndexOf("b:physics@2"));
}

// The recorders are added in the order b, a1, a-first, a-second, unlike the expected order, so the
// test would fail if hooks simply ran in the order the components were added.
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
  // Drops the lines written while the components were being added, leaving those of the one frame
  // run next.
  j.lines.clear();
  RunFrames(1);
  std::vector<std::string> updates;
  // Keeps the id in front of the first colon, so "a-first:update@1" becomes "a-first". Ids must
  // therefore contain no colon themselves.
  for (auto& l : j.lines)
    if (l.find(":update@") != std::string::npos) updates.push_back(l.substr(0, l.find(':')));
  // Depth first: a's own components in the order they were added, then its child a1, then the next
  // root b, although b was created before a1.
  EXPECT_EQ(updates, (std::vector<std::string>{"a-first", "a-second", "a1", "b"}));
}

// Probes for every step of one frame. Each writes one line into a shared list.
using Steps = std::vector<std::string>;

// Writes into the same list as the component probes, so the order of module calls relative to
// component hooks can be read straight from it.
struct ProbeModule : EngineModule {
  std::shared_ptr<Steps> steps;
  explicit ProbeModule(std::shared_ptr<Steps> s) : steps(std::move(s)) {}
  void PhysicsStep(float) override { steps->push_back("module physics step"); }
  void Render(const FrameView&) override { steps->push_back("module render"); }
  void BeforeRemove(SceneObject& o) override { steps->push_back("module before removing " + o.Name()); }
};

// The engine's scripted transport, telling when the frame waits for a transfer and when
// finished transfers are handed over.
struct ProbeTransport : ScriptedTransport {
  std::shared_ptr<Steps> steps;
  // Not owned. It must be set before the first frame that waits for a transfer, because
  // WaitFinished reads the time through it unchecked.
  Engine* engine = nullptr;
  double unscaledTimeAtWait = -1;
  explicit ProbeTransport(std::shared_ptr<Steps> s) : steps(std::move(s)) {}
  // The time is read on entry. If it equals the value from before the frame, the frame's 0.04 s
  // had not yet been added when the wait began.
  bool WaitFinished(uint64_t id, double seconds) override {
    steps->push_back("wait for transfer");
    unscaledTimeAtWait = engine->UnscaledTime();
    return ScriptedTransport::WaitFinished(id, seconds);
  }
  // A call that hands over nothing leaves no line, so "transfer finished" marks the place where an
  // answer really arrived.
  std::vector<HttpFinished> TakeFinished(uint64_t frame) override {
    auto finished = ScriptedTransport::TakeFinished(frame);
    if (!finished.empty()) steps->push_back("transfer finished");
    return finished;
  }
};

// Records what is already in place when a component starts: the touch count shows that input was
// applied, and the stored time shows that the clock had moved on.
struct Starter : Component {
  std::shared_ptr<Steps> steps;
  std::string id;
  // Stays at -1 if OnStart did not run, which cannot be mistaken for a real time.
  double unscaledTime = -1;
  void OnStart() override {
    unscaledTime = GetEngine().UnscaledTime();
    steps->push_back(id + " start, touches " + std::to_string(GetEngine().GetInput().TouchCount()));
  }
};

// Needs no build batch, unlike AddRecorder: the fields are first read in OnStart, which comes in a
// later step than AddComponent, so setting them afterwards is early enough.
Starter* AddStarter(SceneObject& o, std::shared_ptr<Steps> steps, std::string id) {
  auto* s = o.AddComponent<Starter>();
  s->steps = std::move(steps);
  s->id = std::move(id);
  return s;
}

struct FrameProbe : Component {
  std::shared_ptr<Steps> steps;
  // Must be set before AwaitAnswer is started, since the routine waits on this very request.
  std::shared_ptr<HttpRequest> request;
  void OnPhysicsStep() override { steps->push_back("physics-step hook"); }
  void OnUpdate() override { steps->push_back("per-frame hook"); }
  void OnLateUpdate() override { steps->push_back("after-all-updates hook"); }
  void FromHost() {
    steps->push_back("host message");
    AddStarter(Object(), steps, "second");  // made active by a message: starts in the same frame
  }
  void Timed() { steps->push_back("timed call"); }
  // The inbox message and Invoke reach these methods by the strings given here, so a renamed entry
  // must be changed at the callers too. The table is static, so one copy serves all probes and the
  // returned pointer stays valid.
  const OperationTable* Operations() const override {
    static const OperationTable t{Op("FromHost", &FrameProbe::FromHost), Op("Timed", &FrameProbe::Timed)};
    return &t;
  }
  // Has no end of its own. Each round leaves two lines, one from the routine step and one from the
  // end of the frame, so a single frame shows both resume points.
  Routine EveryFrame() {
    for (;;) {
      co_await NextFrame();
      steps->push_back("routine resumed");
      co_await EndOfFrame();
      steps->push_back("end-of-frame routine");
    }
  }
  // The body goes into the line, so the scripted "answer" must have come through the request
  // before the routine went on.
  Routine AwaitAnswer() {
    co_await WaitFor(request);
    steps->push_back("routine after transfer: " + request->Result().body);
  }
};

struct Pressed : Component {
  std::shared_ptr<Steps> steps;
  void OnPointerDown(PointerEventData&) override { steps->push_back("pointer down"); }
};

// Has a late-update hook only so that a wrong call would show: the scene load destroys this object
// before late updates, and the expected list has no such line.
struct Victim : Component {
  std::shared_ptr<Steps> steps;
  void OnLateUpdate() override { steps->push_back("victim after-all-updates hook"); }
  void OnDisable() override { steps->push_back("victim disable"); }
  void OnDestroy() override { steps->push_back("victim destroy"); }
};

struct NewcomerMarker : Component {
  std::shared_ptr<Steps> steps;
  // Uses steps during creation, though the builder assigns it only after AddComponent returns.
  // This works because a scene's creation hooks wait until its builder has finished.
  void OnCreate() override { steps->push_back("new scene's component created"); }
};

// One frame in which every step has something to do: an HTTP transfer from the frame before,
// a component waiting to start, two physics steps, a host message, routines, a timed call, a
// scene load, a press and an object destroyed by the load.
TEST_F(FrameOrderTest, EveryStepOfOneFrameComesInTheDocumentedOrder) {
  auto steps = std::make_shared<Steps>();
  engine().SetFrameDuration(0.04);  // two physics steps of 0.02 s a frame
  auto transport = std::make_unique<ProbeTransport>(steps);
  // Keeps access to the probe after its ownership moves to the engine; the reference holds only as
  // long as the engine keeps this transport.
  ProbeTransport& http = *transport;
  http.engine = &engine();
  engine().SetHttpTransport(std::move(transport));
  engine().AddModule<ProbeModule>(steps);

  // The builders capture the shared pointer by value, so the list stays alive for as long as the
  // engine holds them, even past the test body.
  engine().RegisterScene(0, "Old", [steps](Engine& e) { e.CreateObject("victim").AddComponent<Victim>()->steps = steps; });
  engine().RegisterScene(1, "New", [steps](Engine& e) {
    steps->push_back("new scene built");
    // Creation hooks run once the whole scene is built.
    e.CreateObject("newcomer").AddComponent<NewcomerMarker>()->steps = steps;
  });
  ASSERT_TRUE(engine().LoadScene(0));

  // The probes live on objects that survive the load.
  auto& probeObject = engine().CreateObject("probe");
  engine().DontDestroyOnLoad(probeObject);
  auto* probe = probeObject.AddComponent<FrameProbe>();
  probe->steps = steps;
  auto& canvas = engine().CreateUIObject("Canvas");
  canvas.AddComponent<Canvas>();
  engine().DontDestroyOnLoad(canvas);
  auto& button = engine().CreateUIObject("button", &canvas.GetTransform());
  button.AddComponent<Image>();
  button.AddComponent<Pressed>()->steps = steps;
  RunFrames(2);
  // Started one frame early so that the loop has come round to waiting for the next frame. The
  // measured frame then shows one whole round.
  probe->StartRoutine(probe->EveryFrame());
  RunFrames(1);

  // Between frames, as the host and the player would: all of it is for the next frame.
  AddStarter(engine().CreateObject("first", &probeObject.GetTransform()), steps, "first");
  // Scripted before the request is made, so that the reply is ready when the transport is asked
  // for it.
  http.Answer("http://probe.test/", {false, "", 200, "answer"});
  probe->request = engine().Http().Get("http://probe.test/");
  probe->StartRoutine(probe->AwaitAnswer());
  // The number the coming Step will carry; the host message is stamped with it so that it is
  // delivered in the measured frame.
  const uint64_t next = engine().FrameCount() + 1;
  engine().Inbox().Post({"probe", "FromHost", {}, next});
  // A delay of 0 still does not call at once: the call waits for the timed-call step of the next
  // frame, after the routines.
  probe->Invoke("Timed", 0);
  auto load = engine().LoadSceneAsync(1);
  // Aimed at the middle of the button, so that the press lands on the object carrying Pressed. It
  // is also the one touch that both starters count.
  engine().GetInput().TouchDown(0, static_cast<RectTransform&>(button.GetTransform()).ScreenCenter());
  const double before = engine().UnscaledTime();
  // Cleared last, so that lines from the warm-up frames and the preparations above do not mix with
  // the measured frame.
  steps->clear();

  engine().Step();

  EXPECT_EQ(*steps, (Steps{
                        "wait for transfer",                   // 0
                        "first start, touches 1",              // 1 and 2: input applied, then the first starts
                        "physics-step hook",                   // 3: each step's hooks, then the modules
                        "module physics step",
                        "physics-step hook",
                        "module physics step",
                        "host message",                        // 4
                        "second start, touches 1",             // 5
                        "per-frame hook",                      // 6
                        "transfer finished",                   // 7: HTTP, routines, timed calls
                        "routine resumed",
                        "routine after transfer: answer",
                        "timed call",
                        "new scene built",                     // 8: the old scene's objects go, the new is built
                        "new scene's component created",
                        "after-all-updates hook",              // 9: none for the victim, destroyed in step 8
                        "pointer down",                        // 10
                        "module render",                       // 11
                        "end-of-frame routine",                // 12
                        "module before removing victim",       // 13
                        "victim disable",
                        "victim destroy",
                    }));
  EXPECT_DOUBLE_EQ(http.unscaledTimeAtWait, before);  // the wait comes before time advances
  auto* first = probeObject.GetTransform().Find("first")->Object().GetComponent<Starter>();
  // Together with the check above it brackets the moment time advances: after the wait for
  // transfers and before the first starts.
  EXPECT_DOUBLE_EQ(first->unscaledTime, before + 0.04);
  EXPECT_TRUE(load->IsDone());
  EXPECT_EQ(engine().ActiveSceneName(), "New");
  EXPECT_EQ(engine().FindAnyByName("victim"), nullptr);
  EXPECT_NE(engine().FindAnyByName("probe"), nullptr);
}

TEST_F(FrameOrderTest, DisabledBeforeFirstFrameStartsAtFirstEnable) {
  auto jp = std::make_shared<Journal>();
  Journal& j = *jp;
  auto& o = engine().CreateObject("x");
  auto* r = AddRecorder(o, jp, "x");
  // Disabled after creation but before any frame, so the component has been created while its
  // start is still owed.
  r->SetEnabled(false);
  RunFrames(2);
  EXPECT_FALSE(j.Has("x:start@1"));
  EXPECT_FALSE(j.Has("x:update@2"));
  r->SetEnabled(true);
  RunFrames(1);
  // Two frames passed while it was disabled, so the first frame after enabling is number 3, and
  // start and update both fall in it.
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
  // Creation does not depend on the object being active, but enabling does: both would have come
  // at frame 0, and only the first did.
  EXPECT_TRUE(j.Has("x:create@0"));
  EXPECT_FALSE(j.Has("x:enable@0"));
  o.SetActive(true);
  // SetActive calls the enable hook at once, between frames, so the count is still 2. Start waits
  // for the next frame to open and gets 3.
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
      // Reset below empties the handle, so later updates stop here and the object is destroyed
      // once.
      if (!target) return;
      GetEngine().Destroy(*target);
      // Read right after Destroy: the handle still resolves, because the object is only marked and
      // stays in memory until the end of the frame.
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
  // Using a handle whose object is gone throws instead of following a stale pointer.
  EXPECT_THROW(handle->Name(), MissingObjectError);
}

TEST_F(FrameOrderTest, ComponentThatDestroysItsObjectAtCreationNeverStarts) {
  struct SelfDestruct : Component {
    bool started = false;
    void OnCreate() override { GetEngine().Destroy(Object()); }
    void OnStart() override { started = true; }
  };
  auto& o = engine().CreateObject("s");
  // Outside a batch the creation hook runs inside AddComponent, so the object is already being
  // destroyed when this returns. The pointer remains usable until the end of the next frame.
  auto* s = o.AddComponent<SelfDestruct>();
  bool started = false;
  // Peek before the end of the first frame removes it.
  struct Watch : Component {
    SelfDestruct* s;
    bool* started;
    // Late update comes after the starts and before the removal, so the flag is final and the
    // component can still be read. Reading it after RunFrames would touch a removed component.
    void OnLateUpdate() override { *started = s->started; }
  };
  auto* w = engine().CreateObject("w").AddComponent<Watch>();
  w->s = s;
  w->started = &started;
  RunFrames(1);
  EXPECT_FALSE(started);
  EXPECT_EQ(engine().FindAnyByName("s"), nullptr);
}

TEST_F(FrameOrderTest, DestroyedInsideItsBuildBatchGetsNeitherCreationNorDestructionHook) {
  auto jp = std::make_shared<Journal>();
  Journal& j = *jp;
  auto& keep = engine().CreateObject("keep");
  auto& gone = engine().CreateObject("gone");
  engine().BeginBuild();
  auto* alone = keep.AddComponent<Recorder>();  // destroyed on its own, its object stays
  alone->journal = jp;
  alone->id = "alone";
  auto* withObject = gone.AddComponent<Recorder>();  // destroyed with its object
  withObject->journal = jp;
  withObject->id = "object";
  // Both destroy calls come before EndBuild, while the creation hooks are still pending. Being
  // destroyed cancels creation, and a component that was not created gets no destruction hook
  // either.
  engine().Destroy(*alone);
  engine().Destroy(gone);
  engine().EndBuild();
  RunFrames(1);
  EXPECT_EQ(j.lines, std::vector<std::string>{});
  EXPECT_EQ(keep.GetComponent<Recorder>(), nullptr);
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
  // "bad" was created first and throws ahead of "good" in each of the three frames, so a full
  // count of 3 shows that the error is caught around the single hook.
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
  // Both objects have the same name and message, so two lines from ten failures show that repeats
  // are tracked by component and not by log text.
  EXPECT_EQ(CountLog("OnUpdate failed on 'bad': boom", mark), 2);  // once for each component
  a->why = "bang";
  RunFrames(3);
  EXPECT_EQ(CountLog("OnUpdate failed on 'bad': bang", mark), 1);
  // The second component went on failing with "boom" through these three frames as well, and its
  // unchanged message added nothing.
  EXPECT_EQ(CountLog("OnUpdate failed on 'bad': boom", mark), 2);
  // A new component in the same place is a new place: its failure is logged.
  engine().Destroy(b->Object());
  RunFrames(1);
  engine().CreateObject("bad").AddComponent<Thrower>();
  RunFrames(2);
  // The two earlier lines plus one from the new component. The first one now fails with "bang" and
  // does not count here.
  EXPECT_EQ(CountLog("OnUpdate failed on 'bad': boom", mark), 3);
}

TEST_F(FrameOrderTest, MissingReferenceFailsOnlyThatStep) {
  struct UsesRef : Component {
    Ref<Transform> target;
    int reached = 0;
    void OnUpdate() override {
      // The reference is empty at first, so the arrow throws and the line after it is skipped. The
      // component stays enabled and is called again next frame, which is how it recovers once
      // target is set.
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
  // A lookup by base class returns the derived component itself, both on one object and across the
  // engine.
  EXPECT_EQ(o.GetComponent<Base>(), d);
  EXPECT_EQ(engine().FindObjectOfType<Base>(), d);
}

TEST_F(FrameOrderTest, PathLookupMatchesNearestAncestorsAmongActiveObjects) {
  auto& bg = engine().CreateUIObject("Background");
  auto& panel = engine().CreateUIObject("PowerPanel", &bg.GetTransform());
  auto& add = engine().CreateUIObject("Add", &panel.GetTransform());
  auto& other = engine().CreateUIObject("Add");
  EXPECT_EQ(engine().Find("Background/PowerPanel/Add"), &add);
  // A path may begin anywhere in the tree as long as the parents directly above match. A leading
  // slash ties it to a root, so "/Add" skips the nested object and finds the other one.
  EXPECT_EQ(engine().Find("PowerPanel/Add"), &add);
  EXPECT_EQ(engine().Find("/Add"), &other);
  EXPECT_EQ(engine().Find("Other/Add"), nullptr);
  panel.SetActive(false);
  // Only the panel was switched off; Add is hidden from the search because an ancestor is
  // inactive.
  EXPECT_EQ(engine().Find("PowerPanel/Add"), nullptr);
  EXPECT_EQ(bg.GetTransform().Find("PowerPanel/Add"), &add.GetTransform());  // relative lookups see inactive ones
  bg.SetTag("Menu");
  EXPECT_EQ(engine().FindWithTag("Menu"), &bg);
}

}  // namespace
