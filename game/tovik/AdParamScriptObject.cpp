/*
 * Turns the advert parameter JSON into a typed record and separates two kinds of fault. A single
 * unusable value is reported through Reject and replaced by its default, while a missing essential
 * part throws AssetError, which FromJson turns into nullopt plus a reason. Load fetches the JSON,
 * runs FromJson and hands the result out as a shared read-only object. The readers in the unnamed
 * namespace take a key for the lookup and, where records can repeat, a full path for the message.
 */
#include "AdParamScriptObject.h"

#include <array>

#include "engine/json.h"

namespace Tovik::ADParam {

namespace {
// Indexed by the numeric value of Platform, so the order here must match the enum. ReadPlatform
// also takes its upper bound for numeric values from this size, at present 0 to 7.
constexpr std::array<const char*, 8> kPlatformNames = {"vivoApk",   "vivoRpk",   "oppoApk",   "oppoRpk",
                                                       "huaweiApk", "huaweiRpk", "xiaomiApk", "xiaomiRpk"};

// Marks a fault that makes the whole asset unusable. It has to derive from std::exception, because
// that is what FromJson catches.
struct AssetError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A field that cannot be used: an error naming the asset, the field and the value, once for as
// long as it stays the same; the field keeps its default.
void Reject(const std::string& field, const nlohmann::json& value, const std::string& why, const std::string& fallback) {
  const std::string text = std::string(AdParamScriptObject::AssetName) + ": " + field + " " + eng::JsonSnippet(value) +
                           " " + why + "; using " + fallback;
  // The first argument leaves out the value, so it identifies the field alone. Callers therefore
  // pass a full path such as adParams[1].appID, or two elements would share one entry.
  eng::Log::ErrorOnce(AdParamScriptObject::AssetName + (" " + field), text);
}

// Treats an explicit null like an absent key, so both give the default without a Reject. The
// pointer leads into j and is good only while j lives unchanged.
const nlohmann::json* Find(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  return it == j.end() || it->is_null() ? nullptr : &*it;
}

bool Flag(const nlohmann::json& j, const char* key, bool fallback) {
  const nlohmann::json* v = Find(j, key);
  if (!v) return fallback;
  // Strict on purpose of type: 1 or "true" is rejected and gives the fallback, not true.
  if (v->is_boolean()) return v->get<bool>();
  Reject(key, *v, "is not true or false", fallback ? "true" : "false");
  return fallback;
}

std::string Text(const nlohmann::json& j, const char* key, const std::string& path, std::string fallback) {
  const nlohmann::json* v = Find(j, key);
  if (!v) return fallback;
  if (v->is_string()) return v->get<std::string>();
  Reject(path, *v, "is not a text", "\"" + fallback + "\"");
  return fallback;
}

int32_t Number(const nlohmann::json& j, const char* key, const std::string& path, int32_t fallback, int32_t min,
               int32_t max) {
  const nlohmann::json* v = Find(j, key);
  if (!v) return fallback;
  // Both bounds are 32-bit, so a value inside them loses nothing in the cast.
  if (auto n = eng::JsonInteger(*v, min, max)) return static_cast<int32_t>(*n);
  Reject(path, *v, "is not a whole number from " + std::to_string(min) + " to " + std::to_string(max),
         std::to_string(fallback));
  return fallback;
}

// Keeps every entry at its position, putting "" where one is unusable: ["a", null, 5] gives ["a",
// "", ""], and only the 5 is logged. An empty list stays empty, whereas a missing one gives a
// single "", so callers can't assume that element 0 exists.
std::vector<std::string> Ids(const nlohmann::json& j, const char* key, const std::string& path) {
  const nlohmann::json* list = Find(j, key);
  if (!list) return {""};
  if (!list->is_array()) {
    Reject(path, *list, "is not a list", "[\"\"]");
    return {""};
  }
  std::vector<std::string> out;
  for (size_t i = 0; i < list->size(); ++i) {
    const nlohmann::json& v = (*list)[i];
    if (v.is_string()) out.push_back(v.get<std::string>());
    else if (v.is_null()) out.push_back("");
    else {
      Reject(path + "[" + std::to_string(i) + "]", v, "is not a text", "\"\"");
      out.push_back("");
    }
  }
  return out;
}

// Each part is read separately: a month of 13 alone becomes 1 and the other parts stay. Only a
// missing value, a wrong type or an impossible day resets the whole date.
SerializableDateTime Date(const nlohmann::json& j, const char* key) {
  SerializableDateTime d;
  const nlohmann::json* v = Find(j, key);
  if (!v) {
    eng::Log::Warning(std::string("广告参数SO: no ") + key + ", taken as 0001-01-01 00:00:00");
    return d;
  }
  if (!v->is_object()) {
    Reject(key, *v, "is not a date-time object", "0001-01-01 00:00:00");
    return d;
  }
  const std::string k = key;
  d.year = Number(*v, "year", k + ".year", 1, 1, 9999);
  d.month = Number(*v, "month", k + ".month", 1, 1, 12);
  d.day = Number(*v, "day", k + ".day", 1, 1, 31);
  d.hour = Number(*v, "hour", k + ".hour", 0, 0, 23);
  d.minute = Number(*v, "minute", k + ".minute", 0, 0, 59);
  d.second = Number(*v, "second", k + ".second", 0, 0, 59);
  // The range checks above let 30 February through. For 2023-02-30 10:00 the day 30 exceeds 28, so
  // the date and its time are both dropped for 0001-01-01 00:00:00. The year and month are already
  // within range here, as DaysInMonth needs.
  if (d.day > eng::DaysInMonth(d.year, d.month)) {
    Reject(k, *v, "is not a date", "0001-01-01 00:00:00");
    return SerializableDateTime();
  }
  return d;
}

// Stricter than the other readers: an absent, null or non-object value throws and so fails the
// whole asset. Inside the object the defaults apply again, so {"hour": 7} gives 7:00.
time_h_m Time(const nlohmann::json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_object()) throw AssetError(std::string("limitStrategy.") + key + " is missing");
  const std::string k = std::string("limitStrategy.") + key;
  return {Number(*it, "hour", k + ".hour", 0, 0, 23), Number(*it, "minute", k + ".minute", 0, 0, 59)};
}

Platform ReadPlatform(const nlohmann::json& j, const std::string& path) {
  const nlohmann::json* v = Find(j, "platform");
  if (!v) return Platform::vivoApk;
  if (v->is_string()) {
    // Names must match exactly, including case. A text that matches none leaves the loop and ends
    // at the Reject below, as does a number outside the table.
    for (size_t i = 0; i < kPlatformNames.size(); ++i)
      if (*v == kPlatformNames[i]) return static_cast<Platform>(i);
  } else if (auto n = eng::JsonInteger(*v, 0, static_cast<int64_t>(kPlatformNames.size()) - 1)) {
    return static_cast<Platform>(*n);
  }
  Reject(path, *v, "is not a platform", "vivoApk");
  return Platform::vivoApk;
}
}  // namespace

const char* PlatformName(Platform p) {
  // A negative value turns into a huge size_t, so the one comparison below covers both ends.
  auto i = static_cast<size_t>(p);
  return i < kPlatformNames.size() ? kPlatformNames[i] : "unknown";
}

const char* NativeTypeName(NativeType t) {
  switch (t) {
    case NativeType::Other: return "Other";
    case NativeType::Pause: return "Pause";
    case NativeType::Result: return "Result";
  }
  // Reached when the number is no enumerator, which a cast can produce. With no default case
  // above, compilers can warn when a new enumerator is not handled.
  return "unknown";
}

// The pointer leads into adParams, so it lasts only as long as this object and its unchanged list.
const AdParam* AdParamScriptObject::GetAdParam(int index) const {
  if (index < 0 || index >= static_cast<int>(adParams.size())) return nullptr;
  return &adParams[static_cast<size_t>(index)];
}

std::optional<AdParamScriptObject> AdParamScriptObject::FromJson(const nlohmann::json& j, std::string& error) {
  // The try covers the whole reading, so an exception from the JSON library also ends as a reason
  // in error. On success error is left untouched.
  try {
    if (!j.is_object()) throw AssetError("not a JSON object");
    AdParamScriptObject so;
    so.BlackWhiteOpen = Flag(j, "BlackWhiteOpen", true);
    so.HasTreasure = Flag(j, "HasTreasure", true);
    so.LimitLocationOpen = Flag(j, "LimitLocationOpen", false);
    so.LimitWorkingTimeOpen = Flag(j, "LimitWorkingTimeOpen", false);
    so.limitTime = Date(j, "limitTime");
    so.limitTime_treasure = Date(j, "limitTime_treasure");
    auto strategy = j.find("limitStrategy");
    if (strategy == j.end() || !strategy->is_object()) throw AssetError("limitStrategy is missing");
    so.limitStrategy.start = Time(*strategy, "start");
    so.limitStrategy.end = Time(*strategy, "end");
    auto params = j.find("adParams");
    // Only element 0 must be an object; a later one that isn't is skipped in the loop.
    if (params == j.end() || !params->is_array() || params->empty() || !(*params)[0].is_object())
      throw AssetError("adParams has no element 0");
    // A new object starts with one blank AdParam; without this the first parsed record would land
    // at index 1.
    so.adParams.clear();
    for (size_t i = 0; i < params->size(); ++i) {
      const nlohmann::json& p = (*params)[i];
      const std::string at = "adParams[" + std::to_string(i) + "]";
      if (!p.is_object()) {
        Reject(at, p, "is not an object", "nothing (skipped)");
        // Skipping moves later records down: with an object, a 5 and an object, GetAdParam(1)
        // returns the third element, while messages about it still say adParams[2].
        continue;
      }
      AdParam a;
      a.adName = Text(p, "adName", at + ".adName", "");
      a.platform = ReadPlatform(p, at + ".platform");
      a.appID = Text(p, "appID", at + ".appID", "");
      // An absent or non-object value leaves the optional empty, without a log line. When the
      // object is there, a missing YSCompany or age keeps the default of StartAllData, such as age
      // 12.
      if (auto s = p.find("startAllData"); s != p.end() && s->is_object()) {
        StartAllData d;
        d.YSCompany = Text(*s, "YSCompany", at + ".startAllData.YSCompany", d.YSCompany);
        d.age = Number(*s, "age", at + ".startAllData.age", d.age, 0, 99);
        d.company = Text(*s, "company", at + ".startAllData.company", "");
        d.accession = Text(*s, "accession", at + ".startAllData.accession", "");
        a.startAllData = d;
      }
      a.BannerIDS = Ids(p, "BannerIDS", at + ".BannerIDS");
      a.NativeIDS = Ids(p, "NativeIDS", at + ".NativeIDS");
      a.RewardVideoIDS = Ids(p, "RewardVideoIDS", at + ".RewardVideoIDS");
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
