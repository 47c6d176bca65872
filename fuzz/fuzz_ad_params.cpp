// The advert parameter asset: read as the resource cache reads it, then as the advert service does.
#include "engine/json.h"
#include "fuzz_support.h"
#include "tovik/AdParamScriptObject.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  std::string error;
  auto json = eng::ReadJson(fuzz::Text(data, size), "data asset 广告参数SO", error);
  if (!json) return 0;
  nlohmann::json copy = *json;  // the cache hands out copies
  auto so = Tovik::ADParam::AdParamScriptObject::FromJson(copy, error);
  if (so) {
    so->limitTime.ToDateTime();
    so->limitTime_treasure.ToDateTime();
  }
  return 0;
}
