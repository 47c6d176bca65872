// One headless frame of the match scene during the descent: the plane gone, the character in
// free fall or under the canopy over the island, physics included. The descent is started
// again whenever the character lands.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "KitMotor.h"
#include "content.h"
#include "engine/engine.h"
#include "match/PlaneController.h"
#include "stub_host.h"

namespace {

class NullSink : public eng::LogSink {
 public:
  void Write(const eng::LogEntry&) override {}
};

// Loads the match and jumps; returns the player's motor once the fall has begun.
kit::KitMotor* StartDescent(eng::Engine& engine) {
  engine.LoadScene(2);
  engine.Step();
  auto* plane = engine.Find("PlaneDirector")->GetComponent<PlaneController>();
  plane->StartFreefall();
  engine.RunFrames(60);
  return engine.FindAnyByName("Player")->GetComponent<kit::KitMotor>();
}

void BM_MatchFrame_Descent(benchmark::State& state) {
  auto data = std::filesystem::temp_directory_path() / ("lastcircle-bench-descent-" + std::to_string(::getpid()));
  std::filesystem::remove_all(data);
  {
    eng::EngineConfig config;
    config.dataDir = data;
    config.assetFolders.push_back(LC_SHIPPED_ASSETS);
    eng::Engine engine(config);
    engine.GetLog().AddSink(std::make_shared<NullSink>());
    auto stub = std::make_shared<host::StubHost>(engine, host::StubHostConfig{});
    engine.SetCurrentActivity(stub);
    content::RegisterAll(engine, {});
    engine.LoadScene(1);
    engine.RunFrames(5);
    kit::KitMotor* motor = StartDescent(engine);
    int64_t airborne = 0;
    for (auto _ : state) {
      engine.Step();
      if (motor->isFreefall || motor->isParachute) {
        ++airborne;
        continue;
      }
      state.PauseTiming();
      motor = StartDescent(engine);
      state.ResumeTiming();
    }
    if (airborne == 0) state.SkipWithError("the character never fell");
    state.counters["airborne"] = benchmark::Counter(static_cast<double>(airborne) / state.iterations());
  }
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_MatchFrame_Descent)->Unit(benchmark::kMicrosecond);

}  // namespace
