// One headless frame of a running match: the player on the ground, 14 enemies and the
// companion alive and fighting, the zone shrinking, the maps, icons and compass updating,
// physics included. Health is topped up every frame so that nobody leaves the match. The
// driving variant has the player at the wheel of the car standing nearest the landing, full
// throttle with the wheel half turned, circling while the fight goes on. The scale variant
// runs the match with N participants (the player and N - 1 enemies, spread over the zone
// beyond the first 14), 2 s after the match started, to show how a frame grows with N.
#include <benchmark/benchmark.h>

#include <vector>

#include "KitAIMotor.h"
#include "KitMotor.h"
#include "engine/engine.h"
#include "shipped_game.h"
#include "match/CircleManager.h"
#include "match/PlaneController.h"
#include "shell/DataItem.h"
#include "vehicle/TriggerDrive.h"
#include "vehicle/VehicleController.h"

namespace {

void RunFull(benchmark::State& state, bool driving, int participants = content::kDefaultParticipants,
             double secondsAfterStart = 32) {
  {
    content::Options options;
    options.participants = participants;
    bench::ShippedGame game("full", options);
    eng::Engine& engine = game.engine();
    engine.LoadScene(2);
    engine.Step();
    engine.Find("PlaneDirector")->GetComponent<PlaneController>()->StartFreefall();
    // The descent, then the 30 s countdown: the zone is shrinking from here on.
    for (int i = 0; i < 6000 && !(DataItem::Instance && DataItem::Instance->isGameStart); ++i) engine.Step();
    engine.RunSeconds(secondsAfterStart);
    std::vector<eng::Ref<kit::KitCharacter>> everyone;
    for (kit::KitCharacter* c : engine.FindObjectsOfType<kit::KitCharacter>())
      if (!c->isDead) everyone.emplace_back(c);
    int enemies = 0;
    for (kit::KitAIMotor* ai : engine.FindObjectsOfType<kit::KitAIMotor>())
      enemies += !ai->isDead && ai->faction == kit::KitFaction::Enemy;
    CircleManager* zone = CircleManager::Instance.Get();
    // The player, the enemies and the companion; the zone shrinks after the 30 s countdown.
    const bool running = zone && (zone->can_move || secondsAfterStart < 30);
    if (static_cast<int>(everyone.size()) != participants + 1 || enemies != participants - 1 || !running) {
      state.SkipWithError("the match is not running with the player, every enemy and the companion");
      return;
    }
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
      for (auto& c : everyone) c->currentHealth = c->maxHealth;
      if (car) speed += car->displaySpeed;
    }
    if (car) state.counters["displaySpeed"] = speed / static_cast<double>(state.iterations());
    for (auto& c : everyone)
      if (!c || c->isDead) state.SkipWithError("a participant left the match");
    state.counters["bigR"] = zone->m_circleData.bigR;
  }
}

void BM_MatchFrame_Full(benchmark::State& state) { RunFull(state, false); }
BENCHMARK(BM_MatchFrame_Full)->Unit(benchmark::kMicrosecond);

void BM_MatchFrame_Full_Driving(benchmark::State& state) { RunFull(state, true); }
BENCHMARK(BM_MatchFrame_Full_Driving)->Unit(benchmark::kMicrosecond);

void BM_MatchFrame_Scale(benchmark::State& state) {
  RunFull(state, false, static_cast<int>(state.range(0)), 2);
  state.counters["participants"] = static_cast<double>(state.range(0));
}
// A fixed 10 s of play for every N, so each size is timed over the same stretch of the match.
BENCHMARK(BM_MatchFrame_Scale)->Arg(15)->Arg(30)->Arg(60)->Arg(120)->Arg(240)->Iterations(600)->Unit(benchmark::kMicrosecond);

}  // namespace
