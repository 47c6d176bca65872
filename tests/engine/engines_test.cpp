// Several engines in one process, the seeded generator, the time scale's bounds and the
// catch around routine wait conditions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "fixture.h"

using namespace eng;

namespace {

class EnginesTest : public lc::test::EngineTest {};

struct Loud : Component {
  std::string line;
  void OnUpdate() override {
    if (!line.empty()) Log::Info(line);
  }
};

TEST_F(EnginesTest, HandlesAndLogLinesStayWithTheirOwnEngine) {
  SceneObject& a = engine().CreateObject("a");
  auto* loud = a.AddComponent<Loud>();
  ObjectRef refA(&a);
  Ref<Loud> loudRef(loud);
  {
    EngineConfig other = config;
    Engine b(other);
    auto bCapture = std::make_shared<CaptureSink>();
    b.GetLog().AddSink(bCapture);
    SceneObject& inB = b.CreateObject("b");
    ObjectRef refB(&inB);
    // Both resolve while both engines are alive, each in its own table.
    EXPECT_EQ(refA.Get(), &a);
    EXPECT_EQ(loudRef.Get(), loud);
    EXPECT_EQ(refB.Get(), &inB);
    // A's frame logs into A's log although B is newer.
    loud->line = "from engine a";
    engine().Step();
    EXPECT_TRUE(HasLog("from engine a"));
    EXPECT_FALSE(bCapture->Contains("from engine a"));
    EXPECT_EQ(Engine::Current(), &b);  // outside a frame: the newest engine
    // An object destroyed in B does not disturb A's handles.
    b.Destroy(inB);
    b.Step();
    EXPECT_FALSE(refB);
    EXPECT_EQ(refA.Get(), &a);
  }
  // With B gone, A is current again and its handles still resolve.
  EXPECT_EQ(Engine::Current(), &engine());
  EXPECT_EQ(refA.Get(), &a);
  engine().Destroy(a);
  RunFrames(1);
  EXPECT_FALSE(refA);
  EXPECT_FALSE(loudRef);
}

TEST_F(EnginesTest, EnginesDestroyedOutOfOrderLeaveNoDanglingCurrent) {
  auto first = std::make_unique<Engine>(config);
  auto second = std::make_unique<Engine>(config);
  first.reset();
  EXPECT_EQ(Engine::Current(), second.get());
  second.reset();
  EXPECT_EQ(Engine::Current(), &engine());
  Log::Info("still logged");
  EXPECT_TRUE(HasLog("still logged"));
}

int g_resets = 0;
const StaticReset kCountResets("the test counter", [] { ++g_resets; });

TEST_F(EnginesTest, EveryNewEngineResetsTheRegisteredStatics) {
  int before = g_resets;
  Restart();
  EXPECT_EQ(g_resets, before + 1);
  { Engine other(config); }
  EXPECT_EQ(g_resets, before + 2);
  ResetStatics();
  EXPECT_EQ(g_resets, before + 3);
}

// --- the seeded generator ---

// Movers spawned at random, drifting at random speeds; each lives a random time and may
// spawn a successor when it goes. The hash covers positions, counts and flags.
struct Mover : Component {
  Vec3 velocity{0};
  bool spawner = false;
  void OnCreate() override {
    Random& r = GetEngine().GetRandom();
    GetTransform().SetPosition({r.Range(-50.f, 50.f), r.Range(0.f, 10.f), r.Range(-50.f, 50.f)});
    velocity = {r.Range(-2.f, 2.f), 0, r.Range(-2.f, 2.f)};
    spawner = r.Range(0, 3) == 0;
    Invoke("Expire", r.Range(0.2f, 2.f));
  }
  void OnPhysicsStep() override { GetTransform().Translate(velocity * GetEngine().DeltaTime(), Space::World); }
  void Expire() {
    if (spawner) {
      for (int i = GetEngine().GetRandom().Range(1, 3); i > 0; --i) GetEngine().CreateObject("mover").AddComponent<Mover>();
    }
    GetEngine().Destroy(Object());
  }
  const OperationTable* Operations() const override {
    static const OperationTable t{Op("Expire", &Mover::Expire)};
    return &t;
  }
};

uint64_t HashRun(const EngineConfig& base, uint64_t seed) {
  EngineConfig c = base;
  c.seed = seed;
  Engine e(c);
  for (int i = 0; i < 40; ++i) e.CreateObject("mover").AddComponent<Mover>();
  e.RunSeconds(5);
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](const void* p, size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  size_t count = 0;
  e.ForEachObject([&](SceneObject& o) {
    ++count;
    Vec3 p = o.GetTransform().Position();
    mix(&p, sizeof p);
    bool flag = o.GetComponent<Mover>()->spawner;
    mix(&flag, sizeof flag);
  });
  mix(&count, sizeof count);
  uint64_t frames = e.FrameCount();
  mix(&frames, sizeof frames);
  return h;
}

TEST_F(EnginesTest, TheSameSeedReplaysTheSameRunAndAnotherSeedDoesNot) {
  uint64_t first = HashRun(config, 7);
  EXPECT_EQ(HashRun(config, 7), first);
  EXPECT_NE(HashRun(config, 8), first);
  EXPECT_EQ(engine().GetRandom().SeedValue(), Random::kDefaultSeed);
}

TEST(RandomTest, RangesStayInsideTheirBounds) {
  Random r(3);
  bool seenLow = false, seenHigh = false;
  for (int i = 0; i < 2000; ++i) {
    int v = r.Range(40, 60);
    ASSERT_GE(v, 40);
    ASSERT_LT(v, 60);
    seenLow |= v == 40;
    seenHigh |= v == 59;
    float f = r.Value();
    ASSERT_GE(f, 0.f);
    ASSERT_LE(f, 1.f);
  }
  EXPECT_TRUE(seenLow && seenHigh);
  EXPECT_EQ(r.Range(5, 5), 5);
  EXPECT_EQ(r.Range(5, 2), 5);
  // The full integer range does not overflow.
  int wide = r.Range(INT32_MIN, INT32_MAX);
  EXPECT_LT(wide, INT32_MAX);
}

// --- time scale and the bounded fixed-step loop ---

TEST_F(EnginesTest, HugeTimeScaleIsClampedAndAFrameRunsBoundedSteps) {
  struct Counter : Component {
    int steps = 0;
    void OnPhysicsStep() override { ++steps; }
  };
  auto* c = engine().CreateObject("c").AddComponent<Counter>();
  RunFrames(1);
  struct Case {
    float scale;
    float expected;
  };
  for (Case k : {Case{1e30f, kMaxTimeScale}, Case{INFINITY, kMaxTimeScale}, Case{NAN, 0.f}, Case{-3.f, 0.f}}) {
    SCOPED_TRACE(k.scale);
    size_t mark = Mark();
    engine().SetTimeScale(k.scale);
    EXPECT_EQ(engine().TimeScale(), k.expected);
    EXPECT_TRUE(HasLog("time scale must be a number from 0 to", mark));
  }
  // Set every frame (as the match state does), a bad scale is reported once, again when the
  // value changes, and again after a good one.
  size_t once = Mark();
  for (int i = 0; i < 300; ++i) engine().SetTimeScale(-1);
  EXPECT_EQ(CountLog("time scale must be a number from 0 to", once), 1);
  engine().SetTimeScale(-2);
  EXPECT_EQ(CountLog("time scale must be a number from 0 to", once), 2);
  engine().SetTimeScale(1);
  engine().SetTimeScale(-2);
  EXPECT_EQ(CountLog("time scale must be a number from 0 to", once), 3);
  // The largest scale on a tiny fixed step would ask for thousands of steps in one frame.
  engine().SetTimeScale(kMaxTimeScale);
  engine().SetFixedDeltaTime(1e-6);
  size_t mark = Mark();
  int before = c->steps;
  RunFrames(3);
  EXPECT_EQ(c->steps - before, 3 * kMaxPhysicsStepsPerFrame);
  EXPECT_EQ(CountLog("physics fell behind", mark), 1);  // once for the whole run of such frames
  // Game time still moved by the whole scaled delta.
  EXPECT_NEAR(engine().DeltaTime(), engine().FrameDuration() * kMaxTimeScale, 1e-3);
}

// --- catching everything ---

struct OddThrower : Component {
  int resumed = 0;
  Routine Waits() {
    co_await WaitUntil([this] {
      if (GetEngine().FrameCount() >= 3) throw 42;  // not a standard exception
      return false;
    });
    ++resumed;
  }
  Routine Fine() {
    co_await NextFrame();
    co_await NextFrame();
    co_await NextFrame();
    co_await NextFrame();
    ++resumed;
  }
};

TEST_F(EnginesTest, AWaitConditionThrowingAnythingEndsOnlyThatRoutine) {
  auto* t = engine().CreateObject("odd").AddComponent<OddThrower>();
  t->StartRoutine(t->Waits());
  t->StartRoutine(t->Fine());
  RunFrames(6);
  EXPECT_TRUE(HasLog("routine wait failed on 'odd'"));
  EXPECT_EQ(t->resumed, 1);
  EXPECT_EQ(engine().RoutineCount(), 0u);
}

}  // namespace

namespace {

struct BaseModule : EngineModule {};
struct FirstModule : BaseModule {};
struct SecondModule : BaseModule {};

}  // namespace

// GetModule remembers what it found: a lookup that found nothing finds a module added later,
// a base type finds the first module derived from it, and each engine keeps its own.
TEST_F(EnginesTest, ModuleLookupsFollowTheModulesAdded) {
  EXPECT_EQ(engine().GetModule<BaseModule>(), nullptr);
  auto& second = engine().AddModule<SecondModule>();
  EXPECT_EQ(engine().GetModule<BaseModule>(), &second);
  EXPECT_EQ(engine().GetModule<FirstModule>(), nullptr);
  auto& first = engine().AddModule<FirstModule>();
  EXPECT_EQ(engine().GetModule<FirstModule>(), &first);
  EXPECT_EQ(engine().GetModule<BaseModule>(), &second);
  EXPECT_EQ(engine().GetModule<const SecondModule>(), &second);
  EngineConfig other = config;
  Engine b(other);
  EXPECT_EQ(b.GetModule<BaseModule>(), nullptr);
  auto& inB = b.AddModule<FirstModule>();
  EXPECT_EQ(b.GetModule<BaseModule>(), &inB);
  EXPECT_EQ(engine().GetModule<BaseModule>(), &second);
}

namespace {

struct Ticks : Component {
  void OnUpdate() override {}
};
struct Steps : Component {
  void OnPhysicsStep() override {}
};
struct Plain : Component {};

}  // namespace

// An object's live hooks follow its components as they come and go, and as it goes.
TEST_F(EnginesTest, LiveHooksFollowTheComponentsNotBeingDestroyed) {
  SceneObject& o = engine().CreateObject("o");
  const uint32_t none = o.LiveHooks();
  auto* ticks = o.AddComponent<Ticks>();
  o.AddComponent<Plain>();
  auto* steps = o.AddComponent<Steps>();
  auto* again = o.AddComponent<Ticks>();
  EXPECT_EQ(o.LiveHooks(), none | kHookUpdate | kHookPhysicsStep);
  engine().Destroy(*ticks);  // another still ticks
  EXPECT_EQ(o.LiveHooks(), none | kHookUpdate | kHookPhysicsStep);
  engine().Destroy(*again);
  EXPECT_EQ(o.LiveHooks(), none | kHookPhysicsStep);
  engine().Step();  // the destroyed ones leave
  EXPECT_EQ(o.LiveHooks(), none | kHookPhysicsStep);
  o.AddComponent<Ticks>();
  EXPECT_EQ(o.LiveHooks(), none | kHookUpdate | kHookPhysicsStep);
  engine().Destroy(o);
  EXPECT_EQ(o.LiveHooks(), 0u);
  o.AddComponent<Ticks>();  // added while its object goes: being destroyed too
  EXPECT_EQ(o.LiveHooks(), 0u);
  EXPECT_TRUE(steps->IsDestroying());
}
