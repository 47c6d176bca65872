#include "AdParamScriptObject.h"

#include <array>

namespace Tovik::ADParam {

namespace {
constexpr std::array<const char*, 8> kPlatformNames = {"vivoApk",   "vivoRpk",   "oppoApk",   "oppoRpk",
                                                       "huaweiApk", "huaweiRpk", "xiaomiApk", "xiaomiRpk"};

struct AssetError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

template <class T>
T Field(const nlohmann::json& j, const char* key, T fallback) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return fallback;
  return it->get<T>();  // a wrong type throws json::type_error
}

std::vector<std::string> Ids(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) return {""};
  if (!it->is_array()) throw AssetError(std::string(key) + " is not a list");
  std::vector<std::string> out;
  for (const auto& v : *it) out.push_back(v.is_null() ? "" : v.get<std::string>());
  return out;
}

SerializableDateTime Date(const nlohmann::json& j, const char* key) {
  SerializableDateTime d;
  auto it = j.find(key);
  if (it == j.end() || it->is_null()) {
    eng::Log::Warning(std::string("广告参数SO: no ") + key + ", taken as 0001-01-01 00:00:00");
    return d;
  }
  if (!it->is_object()) throw AssetError(std::string(key) + " is not a date-time object");
  d.year = Field(*it, "year", 1);
  d.month = Field(*it, "month", 1);
  d.day = Field(*it, "day", 1);
  d.hour = Field(*it, "hour", 0);
  d.minute = Field(*it, "minute", 0);
  d.second = Field(*it, "second", 0);
  return d;
}

time_h_m Time(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_object()) throw AssetError(std::string("limitStrategy.") + key + " is missing");
  return {Field(*it, "hour", 0), Field(*it, "minute", 0)};
}

Platform ReadPlatform(const nlohmann::json& j) {
  auto it = j.find("platform");
  if (it == j.end() || it->is_null()) return Platform::vivoApk;
  if (it->is_string()) {
    for (size_t i = 0; i < kPlatformNames.size(); ++i)
      if (*it == kPlatformNames[i]) return static_cast<Platform>(i);
  } else if (it->is_number_integer()) {
    int64_t n = it->get<int64_t>();
    if (n >= 0 && n < static_cast<int64_t>(kPlatformNames.size())) return static_cast<Platform>(n);
  }
  throw AssetError("platform " + it->dump() + " is not a platform");
}
}  // namespace

const char* PlatformName(Platform p) {
  auto i = static_cast<size_t>(p);
  return i < kPlatformNames.size() ? kPlatformNames[i] : "unknown";
}

const char* NativeTypeName(NativeType t) {
  switch (t) {
    case NativeType::Other: return "Other";
    case NativeType::Pause: return "Pause";
    case NativeType::Result: return "Result";
  }
  return "unknown";
}

const AdParam* AdParamScriptObject::GetAdParam(int index) const {
  if (index < 0 || index >= static_cast<int>(adParams.size())) return nullptr;
  return &adParams[static_cast<size_t>(index)];
}

std::optional<AdParamScriptObject> AdParamScriptObject::FromJson(const nlohmann::json& j, std::string& error) {
  try {
    if (!j.is_object()) throw AssetError("not a JSON object");
    AdParamScriptObject so;
    so.BlackWhiteOpen = Field(j, "BlackWhiteOpen", true);
    so.HasTreasure = Field(j, "HasTreasure", true);
    so.LimitLocationOpen = Field(j, "LimitLocationOpen", false);
    so.LimitWorkingTimeOpen = Field(j, "LimitWorkingTimeOpen", false);
    so.limitTime = Date(j, "limitTime");
    so.limitTime_treasure = Date(j, "limitTime_treasure");
    auto strategy = j.find("limitStrategy");
    if (strategy == j.end() || !strategy->is_object()) throw AssetError("limitStrategy is missing");
    so.limitStrategy.start = Time(*strategy, "start");
    so.limitStrategy.end = Time(*strategy, "end");
    auto params = j.find("adParams");
    if (params == j.end() || !params->is_array() || params->empty() || !(*params)[0].is_object())
      throw AssetError("adParams has no element 0");
    so.adParams.clear();
    for (const auto& p : *params) {
      if (!p.is_object()) throw AssetError("an element of adParams is not an object");
      AdParam a;
      a.adName = Field<std::string>(p, "adName", "");
      a.platform = ReadPlatform(p);
      a.appID = Field<std::string>(p, "appID", "");
      if (auto s = p.find("startAllData"); s != p.end() && s->is_object()) {
        StartAllData d;
        d.YSCompany = Field(*s, "YSCompany", d.YSCompany);
        d.age = Field(*s, "age", d.age);
        d.company = Field<std::string>(*s, "company", "");
        d.accession = Field<std::string>(*s, "accession", "");
        a.startAllData = d;
      }
      a.BannerIDS = Ids(p, "BannerIDS");
      a.NativeIDS = Ids(p, "NativeIDS");
      a.RewardVideoIDS = Ids(p, "RewardVideoIDS");
      so.adParams.push_back(std::move(a));
    }
    return so;
  } catch (const std::exception& e) {
    error = e.what();
    return std::nullopt;
  }
}

std::shared_ptr<const AdParamScriptObject> AdParamScriptObject::Load(eng::Resources& resources) {
  std::optional<nlohmann::json> data = resources.LoadData(AssetName);
  if (!data) return nullptr;
  std::string error;
  std::optional<AdParamScriptObject> so = FromJson(*data, error);
  if (!so) {
    eng::Log::Error(std::string(AssetName) + " cannot be used: " + error);
    return nullptr;
  }
  return std::make_shared<const AdParamScriptObject>(std::move(*so));
}

}  // namespace Tovik::ADParam
