// One headless frame of the whole match scene after the landing: physics, the kit, the
// match's controllers and cameras, and whatever the scene holds besides (cars, the fight).
// The player cannot die here. On foot the player stands on the landing flat; driving, the
// player is at the wheel of the car standing nearest, full throttle with the wheel turned,
// so it drives in circles.
#include <benchmark/benchmark.h>

#include "KitMotor.h"
#include "engine/engine.h"
#include "shipped_game.h"
#include "match/PlaneController.h"
#include "vehicle/TriggerDrive.h"
#include "vehicle/VehicleController.h"

namespace {

// The match loaded, the jump taken and the canopy down: the player stands on the island.
kit::KitMotor* Land(eng::Engine& engine) {
  engine.LoadScene(2);
  engine.Step();
  engine.Find("PlaneDirector")->GetComponent<PlaneController>()->StartFreefall();
  auto* motor = engine.FindAnyByName("Player")->GetComponent<kit::KitMotor>();
  for (int i = 0; i < 60 * 120 && (motor->isFreefall || motor->isParachute || !motor->isGrounded); ++i) engine.Step();
  engine.RunFrames(60);
  return motor;
}

void RunMatch(benchmark::State& state, bool driving) {
  {
    bench::ShippedGame game("frame");
    eng::Engine& engine = game.engine();
    kit::KitMotor* motor = Land(engine);
    if (!motor->isGrounded) {
      state.SkipWithError("the player never landed");
      return;
    }
    // The enemies and the zone would end the match within minutes of frames; the player
    // stays in it so that every frame measured is a match frame.
    motor->maxHealth = motor->currentHealth = 1e9f;
    VehicleController* car = nullptr;
    if (driving) {
      eng::SceneObject* volume = engine.Find("Car_1/DriveVolume");
      if (!volume) {
        state.SkipWithError("no car in the match");
        return;
      }
      volume->GetComponent<TriggerDrive>()->StartDrive();
      car = volume->GetTransform().Parent()->Object().GetComponent<VehicleController>();
      engine.GetInput().SetAxis("Vertical", 1);
      engine.GetInput().SetAxis("Horizontal", 0.5f);
      engine.RunFrames(120);
    }
    double speed = 0;
    for (auto _ : state) {
      engine.Step();
      if (car) speed += car->displaySpeed;
    }
    if (car) state.counters["displaySpeed"] = speed / static_cast<double>(state.iterations());
    // A player shot dead on foot would turn the rest of the run into the result screen's.
    state.counters["playerAlive"] = motor->isDead ? 0 : 1;
  }
}

void BM_MatchFrame_Landed(benchmark::State& state) { RunMatch(state, false); }
BENCHMARK(BM_MatchFrame_Landed)->Unit(benchmark::kMicrosecond);

void BM_MatchFrame_Driving(benchmark::State& state) { RunMatch(state, true); }
BENCHMARK(BM_MatchFrame_Driving)->Unit(benchmark::kMicrosecond);

}  // namespace
