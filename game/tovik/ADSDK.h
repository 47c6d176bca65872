#pragma once
// The advert service every screen calls through ADSDK::Instance: banners, native adverts by
// placement and rewarded videos, the display limits they pass, and the two advert loops.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "tovik/AdParamScriptObject.h"

namespace Tovik::ADParam {

class Admanager;

class ADSDK : public eng::Component {
 public:
  static inline eng::Ref<ADSDK> Instance;
  static inline bool isMiniGame = true;
  static inline float LoopNativeTime = 20;
  static inline float LoopBannerTime = 20;

  // Display-limit switches and outcome, copied from the asset; they hold for the process.
  static inline Platform platform = Platform::vivoApk;
  static inline bool BlackWhiteOpen = true;
  static inline bool HasTreasure = true;
  static inline bool LimitLocationOpen = false;
  static inline bool LimitWorkingTimeOpen = false;
  static inline bool isAdInit = false;

  // scheme://host[:port] of the IP lookup; a deployment setting.
  static inline std::string ipLookupHost;
  static constexpr const char* LookupPath = "/getIp";

  bool isNative = false;
  eng::Ref<Admanager> adManager;
  bool m_loadRewardVideoAdSuccess = false;
  int32_t lastBannerIndex = -1;
  int32_t lastNativeIndex = -1;
  int32_t lastRewardIndex = -1;

  eng::DateTime limitTime;
  eng::DateTime limitTime_treasure;
  time_h_m limit_start;
  time_h_m limit_end;
  std::shared_ptr<const AdParamScriptObject> adParamScriptObject;
  std::string appID;
  std::vector<std::string> BannerIDS{""};
  std::vector<std::string> NativeIDS{""};
  std::vector<std::string> RewardVideoIDS{""};

  void OnCreate() override;
  void OnStart() override;

  virtual void GetDevices();
  virtual void Login() {}
  virtual void CreateVideoAD() {}
  // Plays a rewarded video and runs action once it has been watched; no display limit applies.
  virtual void Reward(std::function<void()> action);
  virtual void ShowBannerAd();
  virtual void ShowNativeAd(NativeType _nativeType);
  virtual bool CanOpenTreasure();

  void LoopBanner();
  void LoopNative();

  // --- display limits ---
  static bool IsLimitLocation();
  static void IsLimitLocation(bool value) { isLimitLocation = value; }
  static bool IsWorkingDay();
  // Whether an IP-lookup answer names one of the blocked cities.
  static bool NamesBlockedCity(std::string_view body);
  bool IsWorkingHour() const;
  bool IsWorkingHourNoSwitch() const;
  bool IsLimitOver() const;
  bool IsLimitOver_treasure() const;
  bool LimitCheck(bool isTreasure);

  // Back to the process-start values of the static members (a fresh start in one process).
  static void ResetStatics();

  const eng::OperationTable* Operations() const override {
    static const eng::OperationTable t{eng::Op("LoopBanner", &ADSDK::LoopBanner),
                                       eng::Op("LoopNative", &ADSDK::LoopNative)};
    return &t;
  }

 private:
  static inline const std::array<const char*, 6> limitLocation = {"北京市", "东莞市", "深圳市",
                                                                   "上海市", "厦门市", "广州市"};
  static inline bool isLimitLocation = false;

  static eng::DateTime Now();
  static int64_t ToUnixEpochDate(const eng::DateTime& time);
  bool InsideWindow() const;
  bool CheckLimitLocalition();
  eng::Routine GetLocationAndCheckLimit(std::string jsonUrl);
  void ParamInit(bool& isParamInit);
  void GetParamData();
  void SetParamData();
};

}  // namespace Tovik::ADParam
