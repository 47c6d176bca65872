// Routines, timed calls and clocks.
#include <gtest/gtest.h>

#include "fixture.h"

using namespace eng;

namespace {

// Drives an engine frame by frame and checks when coroutines, calls delayed by name and the clocks
// take effect. Small helper components do the recording: one logs texts with their frame number,
// others count calls, loop turns or physics steps, and the tests compare these with frames counted
// by hand. A frame lasts 1/60 s, so 0.5 s is 30 frames. The later tests end the work of some
// owners and check that the work of the others goes on.
class RoutineTest : public lc::test::EngineTest {};

struct Steps : Component {
  std::vector<std::string> log;
  // Stamps the text with the current frame, as in "next@2", so one comparison checks both order
  // and timing. The count is 0 until the first frame has run.
  void Note(const std::string& s) { log.push_back(s + "@" + std::to_string(GetEngine().FrameCount())); }
  // NextFrame resumes in the following frame, EndOfFrame later in the same one: started at frame
  // 1, this logs begin@1, next@2 and eof@2.
  Routine Frames() {
    Note("begin");
    co_await NextFrame();
    Note("next");
    co_await EndOfFrame();
    Note("eof");
  }
  Routine Seconds(double s) {
    co_await WaitSeconds(s);
    Note("seconds");
  }
  Routine RealSeconds(double s) {
    co_await WaitRealSeconds(s);
    Note("real");
  }
  bool flag = false;
  int checks = 0;
  Routine Until() {
    // The condition reads flag through the component at each check, so a test can flip it between
    // frames; checks tells how often it was polled.
    co_await WaitUntil([this] {
      ++checks;
      return flag;
    });
    Note("until");
  }
  Routine Child() {
    Note("child-begin");
    co_await NextFrame();
    Note("child-end");
  }
  // The child runs inside this routine's wait, and no frame is lost when it ends: child-end and
  // parent-after carry the same frame number.
  Routine Parent() {
    co_await Child();
    Note("parent-after");
  }
  // Ends without suspending once, the case of a child that is finished before its parent has to
  // wait.
  Routine Immediate() { co_return; }
  Routine ParentOfImmediate() {
    co_await Immediate();
    Note("after-immediate");
  }
  // The wait comes first so that the exception leaves a routine resumed by the frame loop, not the
  // StartRoutine call itself.
  Routine Throws() {
    co_await NextFrame();
    throw std::runtime_error("routine broke");
  }
  // Must be set before Async is started, since the routine reads it on its first step.
  std::shared_ptr<AsyncOperation> op;
  Routine Async() {
    co_await WaitFor(op);
    Note("async");
  }
};

struct ManualOp : AsyncOperation {
  bool done = false;
  bool IsDone() const override { return done; }
};

TEST_F(RoutineTest, StartRunsAtOnceAndWaitsResumeInLaterFrames) {
  auto* s = engine().CreateObject("s").AddComponent<Steps>();
  RunFrames(1);
  s->StartRoutine(s->Frames());
  EXPECT_EQ(s->log, (std::vector<std::string>{"begin@1"}));
  RunFrames(1);
  EXPECT_EQ(s->log, (std::vector<std::string>{"begin@1", "next@2", "eof@2"}));
}

TEST_F(RoutineTest, WaitUntilChecksAtOnceThenOnceAFrame) {
  auto* s = engine().CreateObject("s").AddComponent<Steps>();
  s->flag = true;
  s->StartRoutine(s->Until());
  EXPECT_EQ(s->log.size(), 1u);  // satisfied at once: no frame needed
  s->log.clear();
  s->flag = false;
  // Cleared because the first routine has polled already. The second one checks once on starting
  // and once in each of three frames, which makes 4.
  s->checks = 0;
  s->StartRoutine(s->Until());
  EXPECT_EQ(s->checks, 1);
  RunFrames(3);
  EXPECT_EQ(s->checks, 4);
  s->flag = true;
  RunFrames(1);
  EXPECT_EQ(s->log, (std::vector<std::string>{"until@4"}));
}

TEST_F(RoutineTest, ScaledSecondsStopWhileTimeScaleIsZeroRealSecondsDoNot) {
  auto* s = engine().CreateObject("s").AddComponent<Steps>();
  s->StartRoutine(s->Seconds(0.5));
  s->StartRoutine(s->RealSeconds(0.5));
  // Set before any frame runs, so the scaled wait still has its whole 0.5 s left after these 60
  // frames. It needs 30 more at scale 1 and ends at frame 90, while the real wait ended at frame
  // 30.
  engine().SetTimeScale(0);
  RunSeconds(1.0);
  EXPECT_EQ(s->log, (std::vector<std::string>{"real@30"}));
  engine().SetTimeScale(1);
  RunFrames(29);
  EXPECT_EQ(s->log.size(), 1u);
  RunFrames(1);
  EXPECT_EQ(s->log.back(), "seconds@90");
}

TEST_F(RoutineTest, AwaitingARoutineRunsItAndWaitsForItsEnd) {
  auto* s = engine().CreateObject("s").AddComponent<Steps>();
  s->StartRoutine(s->Parent());
  EXPECT_EQ(s->log, (std::vector<std::string>{"child-begin@0"}));
  RunFrames(2);
  EXPECT_EQ(s->log, (std::vector<std::string>{"child-begin@0", "child-end@1", "parent-after@1"}));
  s->log.clear();
  // Starts after two frames, and the entry is stamped 2 as well: awaiting a child that ends at
  // once costs no frame.
  s->StartRoutine(s->ParentOfImmediate());
  EXPECT_EQ(s->log, (std::vector<std::string>{"after-immediate@2"}));
}

TEST_F(RoutineTest, DeactivatingTheOwnerEndsItsRoutinesWithoutResuming) {
  auto& o = engine().CreateObject("s");
  auto* s = o.AddComponent<Steps>();
  s->StartRoutine(s->Frames());
  o.SetActive(false);
  // Activating the object again does not revive the routine: the log stays at begin@0 and the
  // engine counts no routine.
  o.SetActive(true);
  RunFrames(3);
  EXPECT_EQ(s->log, (std::vector<std::string>{"begin@0"}));
  EXPECT_EQ(engine().RoutineCount(), 0u);
  // Disabling the component alone keeps them going.
  s->StartRoutine(s->Frames());
  // This run began at frame 3, so resuming as usual in frame 4 ends it with eof@4 although the
  // component is disabled.
  s->SetEnabled(false);
  RunFrames(1);
  EXPECT_EQ(s->log.back(), "eof@4");
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefusedWithAnError) {
  auto& o = engine().CreateObject("s");
  auto* s = o.AddComponent<Steps>();
  o.SetActive(false);
  // Calling Frames() only creates the routine; its body first runs when it is started. A refused
  // start therefore leaves the log empty, without even "begin".
  EXPECT_FALSE(s->StartRoutine(s->Frames()));
  EXPECT_TRUE(s->log.empty());
  EXPECT_TRUE(HasLog("Routine couldn't be started because the object 's' is inactive"));
}

TEST_F(RoutineTest, ErrorInARoutineIsLoggedAndEndsOnlyThatRoutine) {
  auto* s = engine().CreateObject("s").AddComponent<Steps>();
  s->StartRoutine(s->Throws());
  // Due after about 6 frames, well past the throw in frame 1, so its single log entry shows that
  // the failure did not reach another routine of the same component.
  s->StartRoutine(s->Seconds(0.1));
  RunFrames(10);
  EXPECT_TRUE(HasLog("routine failed on 's': routine broke"));
  EXPECT_EQ(s->log.size(), 1u);
}

TEST_F(RoutineTest, AsyncOperationResumesAfterItIsDone) {
  auto* s = engine().CreateObject("s").AddComponent<Steps>();
  auto op = std::make_shared<ManualOp>();
  s->op = op;
  s->StartRoutine(s->Async());
  RunFrames(2);
  EXPECT_TRUE(s->log.empty());
  // Nothing notifies the routine of this change; it is picked up in the next frame, hence async@3.
  op->done = true;
  RunFrames(1);
  EXPECT_EQ(s->log, (std::vector<std::string>{"async@3"}));
}

struct Timed : Component {
  int ticks = 0;
  int last = 0;
  std::string text;
  void Tick() { ++ticks; }
  void Set(int v) { last = v; }
  void Say(const std::string& t) { text = t; }
  // Gives the names that Invoke and SendMessage use for these methods. The table is static and so
  // shared by all instances, and Looper inherits it, which is how "Tick" works there too.
  const OperationTable* Operations() const override {
    static const OperationTable table{Op("Tick", &Timed::Tick), Op("Set", &Timed::Set), Op("Say", &Timed::Say)};
    return &table;
  }
};

TEST_F(RoutineTest, TimedCallsRunInScaledTimeAndSurviveDeactivation) {
  auto& o = engine().CreateObject("t");
  auto* t = o.AddComponent<Timed>();
  // 0.5 s is 30 frames: no call after 29, one after 30, and then nothing is pending, as this call
  // does not repeat.
  t->Invoke("Tick", 0.5f);
  o.SetActive(false);  // a timed call keeps running while its owner is inactive
  RunFrames(29);
  EXPECT_EQ(t->ticks, 0);
  EXPECT_TRUE(t->IsInvoking("Tick"));
  RunFrames(1);
  EXPECT_EQ(t->ticks, 1);
  EXPECT_FALSE(t->IsInvoking());
}

TEST_F(RoutineTest, RepeatingTimedCallEndsWithCancelOrDestruction) {
  auto& o = engine().CreateObject("t");
  auto* t = o.AddComponent<Timed>();
  t->InvokeRepeating("Tick", 0.1f, 0.1f);
  RunSeconds(1.0);
  // Calls at 0.1 s and every 0.1 s after it make about 10 in a second; the tolerance leaves room
  // for how these times fall on frames.
  EXPECT_NEAR(t->ticks, 10, 1);
  t->CancelInvoke("Tick");
  int before = t->ticks;
  RunSeconds(0.5);
  EXPECT_EQ(t->ticks, before);
  t->InvokeRepeating("Tick", 0, 0.1f);
  // Destroyed while a repeating call is pending. The component must not be read from here on, so
  // the test only runs on and looks for the object by name.
  engine().Destroy(o);
  RunSeconds(0.5);
  EXPECT_EQ(engine().FindAnyByName("t"), nullptr);
}

// Among many owners, ending one owner's routines and timed calls (by destroying it,
// deactivating it, cancelling or stopping) leaves every other owner's running.
struct Looper : Timed {
  int frames = 0;
  RoutineId loop;
  // Has no end of its own, so frames stands still only if the routine was ended from outside.
  Routine Loop() {
    for (;;) {
      co_await NextFrame();
      ++frames;
    }
  }
};

TEST_F(RoutineTest, EndingOneOwnersWorkLeavesTheOthersRunning) {
  std::vector<Looper*> loopers;
  std::vector<SceneObject*> objects;
  for (int i = 0; i < 40; ++i) {
    auto& o = engine().CreateObject("l" + std::to_string(i));
    auto* l = o.AddComponent<Looper>();
    l->loop = l->StartRoutine(l->Loop());
    l->InvokeRepeating("Tick", 0.1f, 0.1f);
    loopers.push_back(l);
    objects.push_back(&o);
  }
  RunSeconds(0.5);
  // 0: destroyed, 1: deactivated (routine ends, calls go on), 2: calls cancelled,
  // 3: routine stopped by id, 4: untouched.
  for (int i = 0; i < 40; ++i) {
    switch (i % 5) {
      case 0: engine().Destroy(*objects[i]); break;
      case 1: objects[i]->SetActive(false); break;
      case 2: loopers[i]->CancelInvoke(); break;
      case 3: loopers[i]->StopRoutine(loopers[i]->loop); break;
      default: break;
    }
  }
  RunFrames(1);
  // Entries of destroyed owners stay {0, 0}, because their pointers must no longer be followed.
  std::vector<std::pair<int, int>> before(40);
  for (int i = 0; i < 40; ++i)
    if (i % 5) before[i] = {loopers[i]->frames, loopers[i]->ticks};
  RunSeconds(0.5);
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE("owner " + std::to_string(i));
    // Living owners have both counters checked, to show that ending one kind of work spares the
    // other. With 8 owners to a group, only groups 2 and 4 keep their loops, which gives the 16
    // routines counted at the end.
    switch (i % 5) {
      case 0: EXPECT_EQ(engine().FindAnyByName("l" + std::to_string(i)), nullptr); break;
      case 1:
        EXPECT_EQ(loopers[i]->frames, before[i].first);
        EXPECT_GT(loopers[i]->ticks, before[i].second);
        break;
      case 2:
        EXPECT_GT(loopers[i]->frames, before[i].first);
        EXPECT_EQ(loopers[i]->ticks, before[i].second);
        EXPECT_FALSE(loopers[i]->IsInvoking());
        break;
      case 3:
        EXPECT_EQ(loopers[i]->frames, before[i].first);
        EXPECT_GT(loopers[i]->ticks, before[i].second);
        break;
      default:
        EXPECT_GT(loopers[i]->frames, before[i].first);
        EXPECT_GT(loopers[i]->ticks, before[i].second);
        EXPECT_TRUE(loopers[i]->IsInvoking("Tick"));
    }
  }
  // The untouched ones' routines and the stopped-by-id owners' calls are all that is left.
  EXPECT_EQ(engine().RoutineCount(), 16u);
}

// Ended work leaves its slots to new owners: an old routine's id stops nothing of theirs,
// and the old owners' calls, cancelled but not yet cleared away, are not theirs.
TEST_F(RoutineTest, NewOwnersInFreedSlotsShareNothingWithTheOld) {
  std::vector<RoutineId> oldIds;
  for (int i = 0; i < 8; ++i) {
    auto& o = engine().CreateObject("old" + std::to_string(i));
    auto* l = o.AddComponent<Looper>();
    oldIds.push_back(l->StartRoutine(l->Loop()));
    l->InvokeRepeating("Tick", 0.1f, 0.1f);
    // Destroyed right after starting, with the routine and the repeating call both still pending.
    engine().Destroy(o);
  }
  RunFrames(1);
  std::vector<Looper*> fresh;
  for (int i = 0; i < 8; ++i) {
    auto* l = engine().CreateObject("new" + std::to_string(i)).AddComponent<Looper>();
    // Asked before the new owner schedules anything: a call left by an old owner and taken for its
    // own would show here.
    EXPECT_FALSE(l->IsInvoking());
    l->loop = l->StartRoutine(l->Loop());
    l->InvokeRepeating("Tick", 0.1f, 0.1f);
    fresh.push_back(l);
  }
  // These ids belong to routines that are gone. If one matched a new routine, that loop would stop
  // here and its frames could not pass 20 in the 30 frames that follow.
  for (RoutineId id : oldIds) engine().StopRoutine(id);
  RunSeconds(0.5);
  for (Looper* l : fresh) {
    EXPECT_GT(l->frames, 20);
    EXPECT_GT(l->ticks, 3);
    EXPECT_TRUE(l->IsInvoking("Tick"));
  }
  EXPECT_EQ(engine().RoutineCount(), 8u);
  // Cancelling ends only calls and stopping ends only the routine, so the count falls from 8 to 7,
  // not 6. Owner 4, between the two, must keep its call.
  fresh[3]->CancelInvoke();
  fresh[5]->StopRoutine(fresh[5]->loop);
  RunFrames(2);
  EXPECT_FALSE(fresh[3]->IsInvoking());
  EXPECT_TRUE(fresh[4]->IsInvoking());
  EXPECT_EQ(engine().RoutineCount(), 7u);
}

TEST_F(RoutineTest, UnknownOperationAndBadArgumentAreLogged) {
  auto& o = engine().CreateObject("t");
  auto* t = o.AddComponent<Timed>();
  // The argument is converted to what the operation takes: the text "-14" arrives as the integer
  // -14, and below the number 5 arrives as the text "5".
  EXPECT_TRUE(engine().SendMessage(o, "Set", std::string("-14")));
  EXPECT_EQ(t->last, -14);
  EXPECT_TRUE(engine().SendMessage(o, "Say", 5));
  EXPECT_EQ(t->text, "5");
  engine().SendMessage(o, "Set", std::string("abc"));
  EXPECT_TRUE(HasLog("Set wants an integer, got \"abc\""));
  EXPECT_FALSE(engine().SendMessage(o, "Nope"));
  EXPECT_TRUE(HasLog("SendMessage Nope has no receiver on 't'"));
  t->Invoke("Missing", 0);
  RunFrames(1);
  EXPECT_TRUE(HasLog("operation Missing not found on t"));
}

TEST_F(RoutineTest, ClocksAndTheFixedStep) {
  struct Steps2 : Component {
    int steps = 0;
    float seenDelta = 0;
    void OnPhysicsStep() override {
      ++steps;
      // Within a physics step DeltaTime is the fixed 0.02 s, not the 1/60 s of the frame, hence
      // about 50 steps in one second.
      seenDelta = GetEngine().DeltaTime();
    }
  };
  auto* p = engine().CreateObject("p").AddComponent<Steps2>();
  RunSeconds(1.0);
  EXPECT_NEAR(p->steps, 50, 1);
  EXPECT_FLOAT_EQ(p->seenDelta, 0.02f);
  EXPECT_NEAR(engine().Time(), 1.0, 1e-6);
  // At scale 0 the steps, Time and DeltaTime all stand still, while UnscaledTime goes on from 1 to
  // 2 seconds.
  engine().SetTimeScale(0);
  int before = p->steps;
  RunSeconds(1.0);
  EXPECT_EQ(p->steps, before);
  EXPECT_NEAR(engine().Time(), 1.0, 1e-6);
  EXPECT_NEAR(engine().UnscaledTime(), 2.0, 1e-6);
  EXPECT_FLOAT_EQ(engine().DeltaTime(), 0.0f);
  // A long frame is cut to the largest frame duration.
  engine().SetTimeScale(1);
  engine().SetFrameDuration(2.0);
  RunFrames(1);
  EXPECT_NEAR(engine().DeltaTime(), engine().MaximumDeltaTime(), 1e-6);
}

}  // namespace
