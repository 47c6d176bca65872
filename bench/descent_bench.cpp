// One headless frame of the match scene during the descent: the plane gone, the character in
// free fall or under the canopy over the island, physics included. The descent is started
// again whenever the character lands.
#include <benchmark/benchmark.h>

#include "KitMotor.h"
#include "engine/engine.h"
#include "shipped_game.h"
#include "match/PlaneController.h"

namespace {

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
  {
    bench::ShippedGame game("descent");
    eng::Engine& engine = game.engine();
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
}
BENCHMARK(BM_MatchFrame_Descent)->Unit(benchmark::kMicrosecond);

}  // namespace
