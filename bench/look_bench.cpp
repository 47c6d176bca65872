// Posing: the CPU cost of the window's posing pass for 15 characters in view (walking,
// aiming and firing), without drawing.
//   taskset -c 0 build-bench/bench/lastcircle_bench --benchmark_filter=Pose
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "KitAIMotor.h"
#include "KitBodyLook.h"
#include "engine/engine.h"
#include "engine/modules/camera.h"
#include "engine/modules/skeleton.h"

namespace {

// Times eng::PoseVisible alone: the scene is built once, outside the timed loop, and the loop then
// poses the same standing scene over and over under a rising frame number. Move is called only
// after two frames have run, and two more frames follow it before the view is put together. The
// last pass has to report all 15 characters posed, or the run ends in an error instead of a time
// for a smaller crowd.
void BM_PoseCharacters(benchmark::State& state) {
  eng::Engine engine;
  engine.BeginBuild();
  std::vector<kit::KitAIMotor*> bodies;
  for (int i = 0; i < 15; ++i) {
    auto& o = engine.CreateObject("Character" + std::to_string(i));
    float a = 0.1f * static_cast<float>(i) - 0.7f;
    // An arc along z, staggered in depth: a runs from -0.7 to 0.7. Character 7 has a = 0 and i % 3
    // = 1, so it stands at x 0, z 8 + 12 + 6 = 26.
    o.GetTransform().SetPosition({12 * std::sin(a), 0, 8 + 12 * std::cos(a) + static_cast<float>(i % 3) * 6});
    bodies.push_back(o.AddComponent<kit::KitAIMotor>());
    o.AddComponent<kit::KitBodyLook>()->outfit = i % 5 ? kit::EnemyOutfit() : kit::CompanionOutfit();
  }
  auto& cam = engine.CreateObject("Camera");
  cam.GetTransform().SetPosition({0, 2, -4});
  auto* camera = cam.AddComponent<eng::Camera>();
  engine.EndBuild();
  engine.RunFrames(2);
  for (size_t i = 0; i < bodies.size(); ++i) bodies[i]->Move({i % 2 ? 1.0f : 0.0f, 0, 1}, 0.5f + 0.1f * i);
  engine.RunFrames(2);
  eng::FrameView view{engine.FrameCount(), 1.0 / 60, 1.0 / 60, 0,
                      engine.Renderers(), engine.Widgets(), engine.Cameras(), engine.Canvases()};
  int posed = 0;
  for (auto _ : state) {
    ++view.frame;
    posed = eng::PoseVisible(view, *camera);
    benchmark::DoNotOptimize(posed);
  }
  if (posed != 15) state.SkipWithError(("posed " + std::to_string(posed) + " of 15").c_str());
  state.counters["posed"] = posed;
}
BENCHMARK(BM_PoseCharacters)->Unit(benchmark::kMicrosecond);

}  // namespace
