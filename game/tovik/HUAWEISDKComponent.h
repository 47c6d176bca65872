/*
 * Ties the HUAWEI requests to their event numbers and callback slots on top of
 * ChannelSDKComponent. An answer reaches a slot in two ways: as a JSON message through
 * HandlerCallBack, or as a bare code through the small callback methods. HUAWEICommon takes an
 * event number alone, for requests that need no callback.
 */
#pragma once
// The HUAWEI channel: message ids 300 to 399.
#include "tovik/ChannelSDKComponent.h"

namespace Tovik {

class HUAWEISDKComponent : public ChannelSDKComponent {
 public:
  // HandlerCallBack repeats some of these values as plain case labels, so a number changed here
  // must be changed there too.
  static constexpr int32_t EVENT_INITAD = 1;
  static constexpr int32_t EVENT_INITGAMECENTER = 2;
  static constexpr int32_t EVENT_ADBANNER = 3;
  static constexpr int32_t EVENT_ADINSERT = 4;
  static constexpr int32_t EVENT_ADVIDEO = 5;
  static constexpr int32_t EVENT_ADKAIPING = 6;
  static constexpr int32_t EVENT_HWLOGIN = 7;
  static constexpr int32_t EVENT_ADINSERTVIDEO = 8;

  SDKCallback ADInitCallback;
  SDKCallback GameCenterCallback;
  SDKCallback ADVideoCallback;
  SDKCallback ADInsterVideoCallback;
  SDKCallback HWLoginCallback;

  HUAWEISDKComponent() : ChannelSDKComponent(300, "PLATFORM_HUAWEI") {}

  void HUAWEICommon(int eventid);
  void HUAWEIADInit(const std::optional<std::string>& strJson, SDKCallback callback);
  void HUAWEIGameCenterInit(const std::optional<std::string>& str, SDKCallback callback);
  void HUAWEILogin(const std::optional<std::string>& str, SDKCallback callback);
  void HUAWEIADVideoPlay(const std::optional<std::string>& str, SDKCallback callback);
  void HUAWEIADInsterVideoPlay(const std::optional<std::string>& str, SDKCallback callback);

  void HandlerCallBack(int eventId, const nlohmann::json& message) override;

  // These five run a slot directly from a code, without passing through HandlerCallBack or its
  // event numbers.
  void HUAWEIADInitCallback(int code) { RunCallback(ADInitCallback, code); }
  void HUAWEIGameCenterCallback(int code) { RunCallback(GameCenterCallback, code); }
  void HUAWEIADVideoCallback(int code) { RunCallback(ADVideoCallback, code); }
  void HUAWEIADInsterVideoCallback(int code) { RunCallback(ADInsterVideoCallback, code); }
  void HUAWEILoginCallback(int code) { RunCallback(HWLoginCallback, code); }
};

}  // namespace Tovik
