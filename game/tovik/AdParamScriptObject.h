#pragma once
// The advert parameter asset "广告参数SO" and the records inside it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace Tovik::ADParam {

enum class Platform : int32_t {
  vivoApk = 0,
  vivoRpk = 1,
  oppoApk = 2,
  oppoRpk = 3,
  huaweiApk = 4,
  huaweiRpk = 5,
  xiaomiApk = 6,
  xiaomiRpk = 7
};
const char* PlatformName(Platform p);

// Where a native advert is placed: any screen, the pause screen, the result screen.
enum class NativeType : int32_t { Other = 0, Pause = 1, Result = 2 };
const char* NativeTypeName(NativeType t);

struct StartAllData {
  std::string YSCompany = "云川科技有限公司";
  int32_t age = 12;
  std::string company;    // rights-holder line of the advice page
  std::string accession;  // registration line of the advice page
};

struct SerializableDateTime {
  int32_t year = 1, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  SerializableDateTime() = default;
  explicit SerializableDateTime(const eng::DateTime& t)
      : year(t.year), month(t.month), day(t.day), hour(t.hour), minute(t.minute), second(t.second) {}
  // A local date-time (no zone).
  eng::DateTime ToDateTime() const { return {year, month, day, hour, minute, second}; }
};

struct time_h_m {
  int32_t hour = 0, minute = 0;
  time_h_m() = default;
  time_h_m(int32_t h, int32_t m) : hour(h), minute(m) {}
};

struct LimitStrategy {
  time_h_m start{7, 0};
  time_h_m end{19, 0};
};

struct AdParam {
  std::string adName;
  Platform platform = Platform::vivoApk;
  std::string appID;
  std::optional<StartAllData> startAllData;
  std::vector<std::string> BannerIDS{""};
  std::vector<std::string> NativeIDS{""};
  std::vector<std::string> RewardVideoIDS{""};
};

class AdParamScriptObject {
 public:
  static constexpr const char* AssetName = "广告参数SO";

  bool BlackWhiteOpen = true;
  bool HasTreasure = true;
  bool LimitLocationOpen = false;
  bool LimitWorkingTimeOpen = false;
  SerializableDateTime limitTime;
  SerializableDateTime limitTime_treasure;
  LimitStrategy limitStrategy;
  std::vector<AdParam> adParams{AdParam{}};

  // Null when index is out of range.
  const AdParam* GetAdParam(int index) const;

  // Reads the asset's JSON (keys are the field names). An asset without element 0 of
  // adParams or without limitStrategy cannot serve: nullopt, with the reason in `error`.
  static std::optional<AdParamScriptObject> FromJson(const nlohmann::json& j, std::string& error);
  // Loads "广告参数SO" from the engine's data assets; null (the reason logged) when it is
  // missing or cannot serve.
  static std::shared_ptr<const AdParamScriptObject> Load(eng::Resources& resources);
};

}  // namespace Tovik::ADParam
