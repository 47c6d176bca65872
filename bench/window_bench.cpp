// Window frame time: the whole frame (the engine's step and the window's drawing; the screen
// buffer is read back only when read) at 1280 x 720 on SDL's offscreen driver with Mesa's
// software rasteriser, for the main menu, a running match on the ground and the view from
// the plane before the jump. Process CPU time counts the rasteriser's threads too.
//   taskset -c 0,1 build-bench/bench/lastcircle_bench --benchmark_filter=Window
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "KitCharacter.h"
#include "engine/modules/camera.h"
#include "match/PlaneController.h"
#include "render/window.h"
#include "shell/DataItem.h"
#include "shipped_game.h"

namespace {

// The shipped game in the main menu, drawn into a 1280 x 720 window; null with an error
// logged by the benchmark when no window can be had.
render::WindowModule* OpenWindow(bench::ShippedGame& game, benchmark::State& state) {
  if (!std::getenv("DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  std::string error;
  auto window = render::Window::Open({1280, 720, "bench"}, error);
  if (!window) {
    state.SkipWithError(error.c_str());
    return nullptr;
  }
  render::ViewOptions options;
  options.pace = false;
  return &game.engine().AddModule<render::WindowModule>(game.engine(), std::move(window), options);
}

void BM_WindowFrame_Menu(benchmark::State& state) {
  bench::ShippedGame game("window-menu");
  eng::Engine& engine = game.engine();
  render::WindowModule* view = OpenWindow(game, state);
  if (!view) return;
  bench::LeaveTitle(engine);
  if (!engine.Find("MainUI")) return state.SkipWithError("the main menu is not shown");
  for (auto _ : state) engine.Step();
}
BENCHMARK(BM_WindowFrame_Menu)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(3);

// The match in the window with `participants`; the first 15 other characters are brought
// before the player's camera, the rest stay where they spawned, spread over the zone.
void RunWindowMatch(benchmark::State& state, int participants) {
  content::Options options;
  options.participants = participants;
  bench::ShippedGame game("window-match", options);
  eng::Engine& engine = game.engine();
  render::WindowModule* view = OpenWindow(game, state);
  if (!view) return;
  if (!bench::StartMatch(engine)) return state.SkipWithError("the match did not start from the menu");
  engine.Find("PlaneDirector")->GetComponent<PlaneController>()->StartFreefall();
  // The descent at the largest time scale: the same fall in a hundredth of the drawn frames.
  engine.SetTimeScale(eng::kMaxTimeScale);
  for (int i = 0; i < 6000 && !(DataItem::Instance && DataItem::Instance->isGameStart); ++i) engine.Step();
  engine.SetTimeScale(1);
  if (!DataItem::Instance || !DataItem::Instance->isGameStart) return state.SkipWithError("the player never landed");
  engine.RunSeconds(2);
  // A fight on screen: every other character brought to 12..40 m in front of the player's
  // camera, where the enemies see the player and shoot. Everyone's health is topped up so
  // that the match stays as it is.
  eng::Transform& player = engine.FindWithTag("Player")->GetTransform();
  eng::Camera* camera = eng::Camera::Main(engine);
  eng::Vec3 ahead = camera ? camera->GetTransform().Forward() : eng::Vec3(0, 0, 1);
  ahead = glm::normalize(eng::Vec3(ahead.x, 0, ahead.z));
  eng::Vec3 side(ahead.z, 0, -ahead.x);
  std::vector<eng::Ref<kit::KitCharacter>> everyone;
  int placed = 0;
  for (kit::KitCharacter* c : engine.FindObjectsOfType<kit::KitCharacter>()) {
    everyone.emplace_back(c);
    if (&c->GetTransform() == &player || placed == content::kDefaultParticipants) continue;
    float across = static_cast<float>(placed % 5 - 2) * 6, along = 12 + static_cast<float>(placed / 5) * 12;
    c->GetTransform().SetPosition(player.Position() + ahead * along + side * across + eng::Vec3(0, 1, 0));
    ++placed;
  }
  engine.RunSeconds(1);
  for (auto _ : state) {
    engine.Step();
    for (auto& c : everyone)
      if (c) c->currentHealth = c->maxHealth;
  }
}

void BM_WindowFrame_Match(benchmark::State& state) { RunWindowMatch(state, content::kDefaultParticipants); }
BENCHMARK(BM_WindowFrame_Match)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(3);

// A hundred in the match, most of them far from the player.
void BM_WindowFrame_Match100(benchmark::State& state) { RunWindowMatch(state, 100); }
BENCHMARK(BM_WindowFrame_Match100)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(3);

void BM_WindowFrame_Plane(benchmark::State& state) {
  bench::ShippedGame game("window-plane");
  eng::Engine& engine = game.engine();
  render::WindowModule* view = OpenWindow(game, state);
  if (!view) return;
  if (!bench::StartMatch(engine)) return state.SkipWithError("the match did not start from the menu");
  engine.RunSeconds(2);
  // The flight is longer than a run of this benchmark: the camera stays on the plane.
  for (auto _ : state) engine.Step();
  if (DataItem::Instance && DataItem::Instance->isGameStart) state.SkipWithError("the player landed during the run");
}
BENCHMARK(BM_WindowFrame_Plane)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime()->MinTime(3);

}  // namespace
