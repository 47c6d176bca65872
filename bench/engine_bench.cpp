// The cost of one engine frame with many idle components, with many waiting routines, with
// every component ticking, with objects made and destroyed among many, and the cost of
// making and destroying many objects that each own a routine.
#include <benchmark/benchmark.h>

#include <deque>
#include <filesystem>
#include <unistd.h>

#include "engine/engine.h"

namespace {

struct Idle : eng::Component {};
struct Ticking : eng::Component {
  int ticks = 0;
  void OnUpdate() override { ++ticks; }
};
struct Waiter : eng::Component {
  eng::Routine Loop() {
    for (;;) co_await eng::NextFrame();
  }
  void OnStart() override { StartRoutine(Loop()); }
};

std::filesystem::path BenchData() {
  auto p = std::filesystem::temp_directory_path() / ("lastcircle-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(p);
  return p;
}

eng::EngineConfig Config() {
  eng::EngineConfig c;
  c.dataDir = BenchData();
  return c;
}

void BM_Frame_10kComponents(benchmark::State& state) {
  eng::Engine engine(Config());
  for (int i = 0; i < 10000; ++i) {
    auto& o = engine.CreateObject("o" + std::to_string(i));
    if (i % 100 == 0) o.AddComponent<Ticking>();
    else o.AddComponent<Idle>();
  }
  engine.RunFrames(2);
  for (auto _ : state) engine.Step();
}
BENCHMARK(BM_Frame_10kComponents)->Unit(benchmark::kMicrosecond);

void BM_Frame_1kRoutines(benchmark::State& state) {
  eng::Engine engine(Config());
  for (int i = 0; i < 1000; ++i) engine.CreateObject("w" + std::to_string(i)).AddComponent<Waiter>();
  engine.RunFrames(2);
  for (auto _ : state) engine.Step();
  state.counters["routines"] = static_cast<double>(engine.RoutineCount());
}
BENCHMARK(BM_Frame_1kRoutines)->Unit(benchmark::kMicrosecond);

void BM_Frame_10kTicking(benchmark::State& state) {
  eng::Engine engine(Config());
  for (int i = 0; i < 10000; ++i) engine.CreateObject("t" + std::to_string(i)).AddComponent<Ticking>();
  engine.RunFrames(2);
  for (auto _ : state) engine.Step();
}
BENCHMARK(BM_Frame_10kTicking)->Unit(benchmark::kMicrosecond);

// Among 10,000 objects (one in a hundred ticking, as above), each frame one new object with
// a ticking component and one destroyed, the oldest first.
void BM_Frame_Churn10k(benchmark::State& state) {
  eng::Engine engine(Config());
  std::deque<eng::ObjectRef> live;
  int made = 0;
  auto make = [&] {
    auto& o = engine.CreateObject("c" + std::to_string(made));
    if (made++ % 100 == 0) o.AddComponent<Ticking>();
    else o.AddComponent<Idle>();
    live.emplace_back(&o);
  };
  for (int i = 0; i < 10000; ++i) make();
  engine.RunFrames(2);
  for (auto _ : state) {
    engine.Destroy(*live.front().Get());
    live.pop_front();
    make();
    engine.Step();
  }
}
BENCHMARK(BM_Frame_Churn10k)->Unit(benchmark::kMicrosecond);

// 8,000 objects each running a routine and a repeating timed call, all destroyed, then the
// frame that removes them.
struct Owner : eng::Component {
  eng::Routine Loop() {
    for (;;) co_await eng::WaitSeconds(1);
  }
  void OnStart() override {
    StartRoutine(Loop());
    InvokeRepeating("Noop", 1, 1);
  }
};

void BM_Destroy8kWithRoutines(benchmark::State& state) {
  eng::Engine engine(Config());
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<eng::ObjectRef> objects;
    for (int i = 0; i < 8000; ++i) objects.emplace_back(&engine.CreateObject("r" + std::to_string(i)));
    for (auto& o : objects) o.Get()->AddComponent<Owner>();
    engine.Step();
    state.ResumeTiming();
    for (auto& o : objects) engine.Destroy(*o.Get());
    engine.Step();
  }
  state.counters["routines"] = static_cast<double>(engine.RoutineCount());
}
BENCHMARK(BM_Destroy8kWithRoutines)->Unit(benchmark::kMillisecond);

// The same 8,000 objects made, and started in one frame; their removal is not timed.
void BM_Create8kWithRoutines(benchmark::State& state) {
  eng::Engine engine(Config());
  std::vector<eng::ObjectRef> objects;
  objects.reserve(8000);
  for (auto _ : state) {
    objects.clear();
    for (int i = 0; i < 8000; ++i) {
      auto& o = engine.CreateObject("r" + std::to_string(i));
      o.AddComponent<Owner>();
      objects.emplace_back(&o);
    }
    engine.Step();
    state.PauseTiming();
    for (auto& o : objects) engine.Destroy(*o.Get());
    engine.Step();
    state.ResumeTiming();
  }
  state.counters["routines"] = static_cast<double>(engine.RoutineCount());
}
BENCHMARK(BM_Create8kWithRoutines)->Unit(benchmark::kMillisecond);

}  // namespace
