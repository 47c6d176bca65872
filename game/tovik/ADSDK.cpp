/*
 * Decides whether adverts may appear and passes the allowed requests on to Admanager. OnCreate
 * reads the parameter asset, settles which instance is live, copies the settings to it and starts
 * the location lookup; OnStart then begins the native and banner loops, which reschedule
 * themselves. Banner and Other native requests must pass LimitCheck, while Pause and Result
 * natives and rewarded videos do not. The switches and the platform are static and shared by all
 * instances, whereas identifiers and limit times belong to each instance.
 */
#include "ADSDK.h"

#include "tovik/Admanager.h"

namespace Tovik::ADParam {

namespace {
// Entry i of a list, or the empty identifier when the list has none there.
const std::string& IdAt(const std::vector<std::string>& ids, int32_t i) {
  // Static, so that the returned reference stays valid after the call.
  static const std::string empty;
  return i >= 0 && i < static_cast<int32_t>(ids.size()) ? ids[static_cast<size_t>(i)] : empty;
}
}  // namespace

eng::DateTime ADSDK::Now() {
  if (eng::Engine* e = eng::Engine::Current()) return e->Clock().Now();
  return eng::LocalClock{}.Now();
}

int64_t ADSDK::ToUnixEpochDate(const eng::DateTime& time) { return eng::UnixSeconds(time); }

const eng::StaticReset kResetAdverts("the advert service", [] { ADSDK::ResetStatics(); });

// Resets the static state only. GetParamData later overwrites the switches and the platform from
// the asset, but not the two loop times.
void ADSDK::ResetStatics() {
  Instance.Reset();
  isMiniGame = true;
  LoopNativeTime = 20;
  LoopBannerTime = 20;
  platform = Platform::vivoApk;
  BlackWhiteOpen = true;
  HasTreasure = true;
  LimitLocationOpen = false;
  LimitWorkingTimeOpen = false;
  isAdInit = false;
  isLimitLocation = false;
}

// ---------------- creation and start ----------------

void ADSDK::OnCreate() {
  // Both dates start as the current time, which the limit checks count as already reached, until
  // GetParamData reads the real ones.
  limitTime = limitTime_treasure = Now();
  bool isParamInit = false;
  ParamInit(isParamInit);
  // An asset already assigned to the component is used as it is; the resources are searched only
  // without one.
  if (!isParamInit) adParamScriptObject = AdParamScriptObject::Load(GetEngine().GetResources());
  if (!adParamScriptObject) {
    eng::Log::Error("广告参数SO没找到");
    return;
  }
  // Runs before the choice of the live instance, so that even a surplus copy has fresh values to
  // hand over in SetParamData.
  GetParamData();
  if (Instance && Instance.Get() != this) {
    GetEngine().Destroy(Object());
  } else {
    // Instance must be set before SetParamData and the lookup below, which both dereference it.
    Instance = this;
    GetEngine().DontDestroyOnLoad(Object());
  }
  SetParamData();
  // The lookup belongs to the live service: this copy may be going away at the end of the frame.
  Instance->CheckLimitLocalition();
}

void ADSDK::OnStart() {
  // Must come before the test below, because it sets isMiniGame.
  GetDevices();
  if (isMiniGame || platform == Platform::huaweiRpk) return;
  LoopNative();
  LoopBanner();
}

void ADSDK::GetDevices() {
  isMiniGame = false;
  isNative = true;
  eng::Log::Info("现在是ANDROID");
}

void ADSDK::ParamInit(bool& isParamInit) {
  isParamInit = adParamScriptObject != nullptr;
  if (!isParamInit) eng::Log::Warning("广告参数为空，请检查ADSDK");
}

void ADSDK::GetParamData() {
  const AdParamScriptObject& so = *adParamScriptObject;
  const AdParam& p = so.adParams.front();  // the loader refuses an asset without element 0
  eng::Log::Info("获取广告参数，当前广告参数为：" + p.adName + "，当前平台为：" + PlatformName(p.platform));
  BlackWhiteOpen = so.BlackWhiteOpen;
  HasTreasure = so.HasTreasure;
  LimitLocationOpen = so.LimitLocationOpen;
  LimitWorkingTimeOpen = so.LimitWorkingTimeOpen;
  limitTime = so.limitTime.ToDateTime();
  limitTime_treasure = so.limitTime_treasure.ToDateTime();
  platform = p.platform;
  appID = p.appID;
  BannerIDS = p.BannerIDS;
  NativeIDS = p.NativeIDS;
  RewardVideoIDS = p.RewardVideoIDS;
  limit_start = so.limitStrategy.start;
  limit_end = so.limitStrategy.end;
}

void ADSDK::SetParamData() {
  eng::Log::Info("设置参数");
  ADSDK& live = *Instance;
  // The live instance already holds its own values. For a surplus copy only the instance fields
  // are copied, since GetParamData has written the static ones for everybody.
  if (&live == this) return;
  live.appID = appID;
  live.limitTime = limitTime;
  live.limitTime_treasure = limitTime_treasure;
  live.BannerIDS = BannerIDS;
  live.NativeIDS = NativeIDS;
  live.RewardVideoIDS = RewardVideoIDS;
  live.limit_start = limit_start;
  live.limit_end = limit_end;
}

// ---------------- requests ----------------

void ADSDK::Reward(std::function<void()> action) {
  // The action has three possible fates: dropped in a mini game, run at once without a video when
  // not native, or handed to adManager. A caller is not told when it is dropped.
  if (isMiniGame) return;
  if (!isNative) {
    if (action) action();
    return;
  }
  if (!adManager) {
    eng::Log::Error("ADSDK.adManager is not set: rewarded video not requested");
    return;
  }
  adManager->WatchVideo(std::move(action));
}

void ADSDK::ShowBannerAd() {
  const std::string& id = IdAt(BannerIDS, 0);
  eng::Log::Info("调用banner - 当前BannerID===" + id);
  // LimitCheck returns true when the advert may be shown.
  if (!LimitCheck(false)) {
    eng::Log::Info("不显示banner - 被屏蔽 - 当前BannerID===" + id);
    return;
  }
  eng::Log::Info("显示banner - 当前BannerID===" + id);
  if (isMiniGame || !isNative) return;
  if (auto* m = GetComponent<Admanager>()) m->showBannerAD();
  else eng::Log::Error("ADSDK: no Admanager on '" + Object().Name() + "'");
}

void ADSDK::ShowNativeAd(NativeType t) {
  ++lastNativeIndex;
  // Wraps the rotation: with three identifiers, index 2 advances to 3 and becomes 0. With an empty
  // list the index is 0 and IdAt supplies the empty identifier.
  if (lastNativeIndex < 0 || lastNativeIndex >= static_cast<int32_t>(NativeIDS.size())) lastNativeIndex = 0;
  const std::string& id = IdAt(NativeIDS, lastNativeIndex);
  eng::Log::Info(std::string("调用原生") + NativeTypeName(t) + "调用原生 - 当前NativeID===" + id);
  if (t == NativeType::Pause || t == NativeType::Result) {
    if (isMiniGame) return;  // these two placements skip the display limits
  } else if (t != NativeType::Other) {
    return;
  } else if (!LimitCheck(false)) {
    eng::Log::Info("不显示原生 - 被屏蔽 - 当前NativeID===" + id);
    return;
  } else {
    eng::Log::Info("显示原生Other调用原生 - 当前NativeID===" + id);
  }
  if (!isNative) return;
  if (auto* m = GetComponent<Admanager>()) m->showNativeAD();
  else eng::Log::Error("ADSDK: no Admanager on '" + Object().Name() + "'");
}

void ADSDK::LoopNative() {
  if (lastNativeIndex < 0 || lastNativeIndex >= static_cast<int32_t>(NativeIDS.size())) lastNativeIndex = 0;
  ShowNativeAd(NativeType::Other);
  // Rescheduled whether or not the limits let this request through, so adverts start to appear by
  // themselves once a limit ends.
  Invoke("LoopNative", LoopNativeTime);
}

void ADSDK::LoopBanner() {
  if (lastBannerIndex < 0 || lastBannerIndex >= static_cast<int32_t>(BannerIDS.size())) lastBannerIndex = 0;
  ShowBannerAd();
  Invoke("LoopBanner", LoopBannerTime);
}

// ---------------- display limits ----------------

bool ADSDK::IsLimitLocation() {
  if (!LimitLocationOpen) return false;
  // Until a lookup has succeeded the location counts as limited, so a failed request keeps these
  // adverts hidden while the switch is on.
  if (isAdInit) return isLimitLocation;
  eng::Log::Info("当前地区被屏蔽原因 ： 广告初始化失败");
  return true;
}

bool ADSDK::IsWorkingDay() {
  int day = Now().DayOfWeek();
  return day >= 1 && day <= 5;
}

// Tests the time of day against a window that must lie within one day. For 9:30 to 18:30, 9:00 is
// already inside, 18:30 is still inside and 18:31 is outside. A start hour later than the end
// hour, such as 22 to 6, matches no time at all.
bool ADSDK::InsideWindow() const {
  eng::DateTime now = Now();
  if (now.hour < limit_start.hour) return false;  // the start minute is not used
  if (now.hour < limit_end.hour) return true;
  return now.hour == limit_end.hour && now.minute <= limit_end.minute;
}

bool ADSDK::IsWorkingHour() const { return LimitWorkingTimeOpen && IsWorkingHourNoSwitch(); }

bool ADSDK::IsWorkingHourNoSwitch() const { return InsideWindow() && IsWorkingDay(); }

// Compared in whole seconds, and the limit is over from the very second it names.
bool ADSDK::IsLimitOver() const { return ToUnixEpochDate(limitTime) <= ToUnixEpochDate(Now()); }

bool ADSDK::IsLimitOver_treasure() const { return ToUnixEpochDate(limitTime_treasure) <= ToUnixEpochDate(Now()); }

// True means allowed. The tests run in a fixed order (master switch, location, working hours,
// date) and the first one that refuses logs its reason. isTreasure only selects which of the two
// dates is compared.
bool ADSDK::LimitCheck(bool isTreasure) {
  if (!BlackWhiteOpen) {
    eng::Log::Info("屏蔽原因 : 当前为白包");
    return false;
  }
  if (IsLimitLocation()) {
    eng::Log::Info("屏蔽原因 : 当前地区被屏蔽");
    return false;
  }
  if (IsWorkingHour()) {
    eng::Log::Info("屏蔽原因 : 当前工作时间被屏蔽");
    return false;
  }
  if (isTreasure) {
    if (IsLimitOver_treasure()) return true;
    eng::Log::Info("宝箱屏蔽原因 : 当前时间未到");
    return false;
  }
  if (IsLimitOver()) return true;
  eng::Log::Info("屏蔽原因 : 当前时间未到");
  return false;
}

bool ADSDK::CanOpenTreasure() {
  if (!HasTreasure || !LimitCheck(false)) return false;
  eng::Log::Info("打开宝箱");
  return true;
}

bool ADSDK::CheckLimitLocalition() {
  // The request finishes later, so the value returned is the state before this lookup. A failed
  // lookup leaves both flags false, and another call then tries again.
  if (!isAdInit && !isLimitLocation) StartRoutine(GetLocationAndCheckLimit(ipLookupHost + LookupPath));
  return isLimitLocation;
}

// The address is taken by value because the routine outlives the caller's temporary string once it
// suspends.
eng::Routine ADSDK::GetLocationAndCheckLimit(std::string jsonUrl) {
  std::shared_ptr<eng::HttpRequest> request = GetEngine().Http().Get(jsonUrl);
  co_await eng::WaitFor(request);
  const eng::HttpResult& result = request->Result();
  if (result.networkError || result.HttpError()) {
    eng::Log::Error(result.error);
    // Leaving isAdInit false is what makes IsLimitLocation go on reporting a limit.
    co_return;
  }
  isAdInit = true;
  // The flag is only raised here; a body without a listed city leaves it as it was.
  if (NamesBlockedCity(result.body)) isLimitLocation = true;
}

bool ADSDK::NamesBlockedCity(std::string_view body) {
  for (const char* city : limitLocation)
    if (body.find(city) != std::string_view::npos) return true;
  return false;
}

}  // namespace Tovik::ADParam
