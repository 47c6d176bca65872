// A headless start as the tour makes it: a fresh data folder, the stub host, the shipped
// content with its default switch and IP-lookup hosts, from the first frame until the title
// screen of the main menu shows. Wall time, since what it guards against is a frame waiting on
// the network (a name lookup), which costs no CPU.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "content.h"
#include "engine/engine.h"
#include "stub_host.h"

namespace {

class NullSink : public eng::LogSink {
 public:
  void Write(const eng::LogEntry&) override {}
};

void BM_TourToMenu(benchmark::State& state) {
  const auto data = std::filesystem::temp_directory_path() / ("lastcircle-bench-boot-" + std::to_string(::getpid()));
  uint64_t frames = 0;
  double slowest = 0;  // ms: one stalled start among many is the fault this looks for
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::filesystem::remove_all(data);
    eng::EngineConfig config;
    config.dataDir = data;
    config.assetFolders.push_back(LC_SHIPPED_ASSETS);
    eng::Engine engine(config);
    engine.GetLog().AddSink(std::make_shared<NullSink>());
    auto stub = std::make_shared<host::StubHost>(engine, host::StubHostConfig{});
    engine.SetCurrentActivity(stub);
    content::RegisterAll(engine, {});
    engine.LoadScene(0);
    while (!(engine.ActiveSceneIndex() == 1 && engine.Find("StartUI")) && engine.FrameCount() < 3000) engine.Step();
    if (engine.ActiveSceneIndex() != 1) state.SkipWithError("the main menu never showed");
    frames = engine.FrameCount();
    slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    engine.SetCurrentActivity(nullptr);
  }
  std::filesystem::remove_all(data);
  state.counters["frames"] = static_cast<double>(frames);
  state.counters["slowest_ms"] = slowest;
}
BENCHMARK(BM_TourToMenu)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(100);

}  // namespace
