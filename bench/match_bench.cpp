// Loading the match scene: from the load request to the end of the match scene's first frame,
// with the game's content and the stub host, as the main menu starts a match.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "content.h"
#include "engine/engine.h"
#include "stub_host.h"

namespace {

class NullSink : public eng::LogSink {
 public:
  void Write(const eng::LogEntry&) override {}
};

void BM_MatchLoad(benchmark::State& state) {
  auto data = std::filesystem::temp_directory_path() / ("lastcircle-bench-match-" + std::to_string(::getpid()));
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
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_MatchLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
