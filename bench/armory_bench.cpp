// Entering the armory with a large weapon catalogue: the scene built around the catalogue,
// loaded, and its first frame run (cards, models, toggles, attachment panels).
#include <benchmark/benchmark.h>

#include "armory/WeaponItemSO.h"
#include "armory_layout.h"
#include "engine/engine.h"
#include "shipped_game.h"

namespace {

std::shared_ptr<const WeaponItemSO> Catalogue(int64_t entries) {
  WeaponItemSO so;
  for (int64_t i = 0; i < entries; ++i) {
    Weapon w(static_cast<int32_t>(1000 + i), "枪" + std::to_string(i), static_cast<WeaponType>(i % 7), "说明");
    Equippment slot;
    slot.equippments_obj.push_back({EquipType::sight_2x});
    w.equippments = {slot, slot};
    so.weapons.push_back(std::move(w));
  }
  return std::make_shared<const WeaponItemSO>(std::move(so));
}

void BM_EnterArmory(benchmark::State& state) {
  bench::ShippedGame game("armory");
  eng::Engine& engine = game.engine();
  auto catalogue = Catalogue(state.range(0));
  engine.RegisterScene(3, "Armory", [catalogue](eng::Engine& e) { content::BuildArmory(e, catalogue); });
  for (auto _ : state) {
    engine.LoadScene(3);
    engine.Step();
    state.PauseTiming();
    engine.LoadScene(1);  // leave again, so each entry builds afresh
    engine.RunFrames(2);
    state.ResumeTiming();
  }
  state.counters["entries"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_EnterArmory)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
