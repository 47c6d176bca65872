// The weapon catalogue asset, read as the armory reads it.
#include "armory/WeaponItemSO.h"
#include "engine/json.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  std::string error;
  auto json = eng::ReadJson(fuzz::Text(data, size), "data asset WeaponItemSO", error);
  if (!json) return 0;
  nlohmann::json copy = *json;
  if (auto so = WeaponItemSO::FromJson(copy, error)) {
    for (const Weapon& w : so->weapons) BulletText(w.bulletType);
  }
  return 0;
}
