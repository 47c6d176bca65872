/*
 * Translates advert requests into numbered requests to the one channel component that
 * PlatformMessage::mChannel selects. Banner, native and more-game requests expect no answer, while
 * WatchVideo passes a callback that runs the caller's action on result code 1. The channel is read
 * anew at each call, so it must be set before the first one. A channel without a case is passed
 * over silently; Ohayoo has one for rewarded videos only.
 */
#include "Admanager.h"

#include "tovik/GameEntry.h"
#include "tovik/PlatformMessage.h"

namespace Tovik::ADParam {

namespace {
// The channel component, or null with the error logged: a missing framework costs the
// advert, never the caller's step.
template <class T>
T* Channel(const eng::Ref<T>& ref, const char* property) {
  T* c = ref.Get();
  if (!c) eng::Log::Error(std::string("GameEntry.") + property + " is not set: advert not requested");
  return c;
}
}  // namespace

void Admanager::OnStart() {
  // The button is optional. It is hidden first and shown again for OPPO, so the scene's own
  // setting doesn't matter; a channel set after this step doesn't change it.
  if (eng::Transform* more = moreBtn.Get()) {
    more->Object().SetActive(false);
    if (PlatformMessage::mChannel == PlatformMessage::PLATFORM_OPPO) more->Object().SetActive(true);
  }
}

void Admanager::showBannerAD() {
  eng::Log::Info("NORRA_ANDROID banner");
  switch (PlatformMessage::mChannel) {
    case PlatformMessage::PLATFORM_OPPO:
      if (!top)
        if (auto* c = Channel(GameEntry::OPPOSDK, "OPPOSDK")) c->OPPOCommon(3);
      break;
    case PlatformMessage::PLATFORM_VIVO:
      if (auto* c = Channel(GameEntry::VIVOSDK, "VIVOSDK")) c->VIVOCommon(3);
      break;
    case PlatformMessage::PLATFORM_HUAWEI:
      if (auto* c = Channel(GameEntry::HUAWEISDK, "HUAWEISDK")) c->HUAWEICommon(3);
      break;
    case PlatformMessage::PLATFORM_XiaoMi:
      if (auto* c = Channel(GameEntry::XiaoMiSDK, "XiaoMiSDK")) c->XiaoMiCommon(3);
      break;
    default: break;
  }
}

void Admanager::showNativeAD() {
  eng::Log::Info("NORRA_ANDROID 原生");
  switch (PlatformMessage::mChannel) {
    case PlatformMessage::PLATFORM_OPPO:
      if (!top)
        if (auto* c = Channel(GameEntry::OPPOSDK, "OPPOSDK")) c->OPPOCommon(4);
      break;
    case PlatformMessage::PLATFORM_VIVO:
      // VIVO takes event 10 for native adverts where the other three channels take 4, so these
      // cases can't be merged into one number.
      if (auto* c = Channel(GameEntry::VIVOSDK, "VIVOSDK")) c->VIVOCommon(10);
      break;
    case PlatformMessage::PLATFORM_HUAWEI:
      if (auto* c = Channel(GameEntry::HUAWEISDK, "HUAWEISDK")) c->HUAWEICommon(4);
      break;
    case PlatformMessage::PLATFORM_XiaoMi:
      if (auto* c = Channel(GameEntry::XiaoMiSDK, "XiaoMiSDK")) c->XiaoMiCommon(4);
      break;
    default: break;
  }
}

void Admanager::WatchVideo(std::function<void()> action) {
  eng::Log::Info("观看视频");
  // Holds its own copy of action, because the host's answer can come long after this call has
  // returned. Any code other than 1 drops the action without a word, and so does a missing channel
  // component, since the callback is then not passed on.
  SDKCallback callback = [action](int code) {
    if (code == 1) videoReward(action);
  };
  switch (PlatformMessage::mChannel) {
    case PlatformMessage::PLATFORM_OPPO:
      if (auto* c = Channel(GameEntry::OPPOSDK, "OPPOSDK")) c->OPPOADVideoPlay(std::nullopt, callback);
      break;
    case PlatformMessage::PLATFORM_VIVO:
      if (auto* c = Channel(GameEntry::VIVOSDK, "VIVOSDK")) c->VIVOADVideoPlay(std::nullopt, callback);
      break;
    case PlatformMessage::PLATFORM_HUAWEI:
      if (auto* c = Channel(GameEntry::HUAWEISDK, "HUAWEISDK")) c->HUAWEIADVideoPlay(std::nullopt, callback);
      break;
    case PlatformMessage::PLATFORM_Ohayoo:
      // The host answers rewarded videos on every channel, Ohayoo included.
      if (auto* c = Channel(GameEntry::OhayooSDK, "OhayooSDK")) c->OhayooADVideoPlay(std::nullopt, callback);
      break;
    case PlatformMessage::PLATFORM_XiaoMi:
      if (auto* c = Channel(GameEntry::XiaoMiSDK, "XiaoMiSDK")) c->XiaoMiADVideoPlay(std::nullopt, callback);
      break;
    default: break;
  }
}

void Admanager::videoReward(const std::function<void()>& action) {
  eng::Log::Info("激励视频");
  // Calling an empty std::function would throw, so a request without an action is accepted and
  // does nothing.
  if (action) action();
}

void Admanager::moregame() {
  // Matches OnStart, which shows the button on OPPO alone.
  if (PlatformMessage::mChannel != PlatformMessage::PLATFORM_OPPO) return;
  if (auto* c = Channel(GameEntry::OPPOSDK, "OPPOSDK")) c->OPPOCommon(12);
}

// Counts 0, 1, 2 and back to 0: from 2 the sum 3 exceeds 2 and gives 0.
void Admanager::touchGame() { touchNum = touchNum + 1 > 2 ? 0 : touchNum + 1; }

}  // namespace Tovik::ADParam
