// Loading the match scene: from the load request to the end of the match scene's first frame,
// with the game's content and the stub host, as the main menu starts a match.
#include <benchmark/benchmark.h>

#include "engine/engine.h"
#include "shipped_game.h"

namespace {

void BM_MatchLoad(benchmark::State& state) {
  {
    bench::ShippedGame game("match");
    eng::Engine& engine = game.engine();
    for (auto _ : state) {
      auto load = engine.LoadSceneAsync(2);
      while (!load->IsDone()) engine.Step();
      engine.Step();  // the match scene's first frame
      state.PauseTiming();
      engine.LoadScene(1);
      engine.RunFrames(2);
      state.ResumeTiming();
    }
    if (engine.ActiveSceneIndex() != 1) state.SkipWithError("the menu scene did not come back");
  }
}
BENCHMARK(BM_MatchLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
