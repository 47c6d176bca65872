// The cost of one engine frame with many idle components and with many waiting routines.
#include <benchmark/benchmark.h>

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

}  // namespace
